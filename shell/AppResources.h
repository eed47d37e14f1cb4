// The application's resources: strings, menus 128 and 129, accelerators 128, tool bar 128, the
// pictures, and dialogs 100 and 136, registered with the layer at start-up.
#pragma once

#include "platform/framework/Resources.h"

// The tables, for AfxRegisterResources.
const ResourceTables& AppResourceTables();
