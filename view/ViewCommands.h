// The application's own command ids: the view's commands and the one nothing handles.
#pragma once

#include "platform/base/WinTypes.h"

enum : UINT {
    ID_PLAY_ALL = 32771,
    ID_ZOOM_IN_HORIZ = 32784,
    ID_ZOOM_OUT_HORIZ = 32785,
    ID_ZOOM_IN_VERT = 32786,
    ID_ZOOM_OUT_VERT = 32787,
    ID_JUMP_TO_SELECTION = 32788,  // no handler: always shown disabled
    ID_PLAY_SELECTION = 32789,
    ID_FORWARD_INCH = 32790,
    ID_FORWARD_SCREEN = 32791,
    ID_BACK_SCREEN = 32792,
    ID_BACK_INCH = 32793,
    ID_STOP_PLAYING = 32800,
    ID_DENOISE_CONFIGURE = 32801,
    ID_DENOISE_LEARN_NOISE = 32802,
};
