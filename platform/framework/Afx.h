// The whole framework layer.
#pragma once

#include "platform/framework/AfxRes.h"
#include "platform/framework/AfxTypes.h"
#include "platform/framework/App.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/DocView.h"
#include "platform/framework/FileDialog.h"
#include "platform/framework/Frame.h"
#include "platform/framework/Gdi.h"
#include "platform/framework/Panes.h"
#include "platform/framework/Profile.h"
#include "platform/framework/Resources.h"
#include "platform/framework/ScrollBar.h"
#include "platform/framework/Wnd.h"
