#include "platform/framework/Afx.h"
