// Dialog template 141, the settings dialog, and the identifiers of its controls.
#pragma once

#include "platform/framework/Resources.h"

// The values have to agree with the controls of template 141, because the run code finds each
// control by number alone.
enum : UINT {
    IDD_DENOISE_SETTINGS = 141,

    // Enabled only during a run, when it takes the focus from the Cancel button, which is disabled
    // for that time.
    IDC_STOP = 3,
    IDC_ENTROPY_SPIN = 1029,
    IDC_ENERGY_THRESHOLD = 1043,
    IDC_ENTROPY = 1044,
    IDC_ENTROPY_RATIO = 1045,
    IDC_BELL_REACH = 1046,
    IDC_TIME_SHIFT = 1047,
    IDC_FREQ_SHIFTS = 1049,
    IDC_ENERGY_THRESHOLD_SPIN = 1055,
    IDC_ENTROPY_RATIO_SPIN = 1056,
    IDC_BELL_REACH_SPIN = 1057,
    IDC_INPUT_PATH = 1059,
    IDC_COHERENT_PATH = 1060,
    IDC_DENOISE_ALL = 1062,
    IDC_NOISE_PATH = 1063,
    IDC_TIME_SHIFT_SPIN = 1064,
    IDC_EXTENSION = 1067,
    IDC_HOP_SIZE = 1068,
    IDC_WINDOWS = 1069,
    IDC_CURRENT = 1070,
    // Its enabled state also depends on a selection longer than zero frames, so the run code sets
    // it apart from its two control lists.
    IDC_DENOISE_SELECTION = 1071,
    IDC_DEFAULT1 = 1072,
    IDC_DEFAULT2 = 1073,
    IDC_SEL_START = 1074,
    IDC_SEL_LENGTH = 1075,
    IDC_WINDOW_WIDTH = 1076,
    IDC_REMEMBER_SETTINGS = 1077,
    IDC_NOISE_CHOICE = 1078,
    IDC_NOISE_ADAPTIVE = 1079,
    IDC_NOISE_FORGET = 1080,
    IDC_SELECT_COHERENT = 57671,
    IDC_SELECT_NOISE = 57672,
};

// The tables that hold template 141, for AfxRegisterResources.
const ResourceTables& DenoiseDialogResources();
