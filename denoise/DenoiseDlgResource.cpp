// Template 141 in dialog units, in template (tab) order.
#include "DenoiseDlgResource.h"

namespace {

using D = DialogItem;
constexpr UINT kNone = 0xFFFF;
constexpr DWORD kButton = WS_TABSTOP;
constexpr DWORD kEdit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kSunken = SS_LEFT | SS_SUNKEN;
constexpr DWORD kReadOnly = ES_READONLY | ES_AUTOHSCROLL;
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
// The integer spins write their buddy without digit grouping: a time shift shown as "1,024"
// would not read back as an integer.
constexpr DWORD kIntegerSpin = kSpin | UDS_SETBUDDYINT | UDS_NOTHOUSANDS;

constexpr DialogItem kItems[] = {
    {D::PushButton, IDC_SELECT_COHERENT, "Select...", 207, 52, 34, 20, kButton, WS_EX_STATICEDGE},
    {D::PushButton, IDC_SELECT_NOISE, "Select...", 207, 76, 34, 20, kButton, WS_EX_STATICEDGE},
    {D::PushButton, IDC_DEFAULT1, "Default 1", 111, 114, 50, 14, kButton},
    {D::PushButton, IDC_DEFAULT2, "Default 2", 186, 114, 50, 14, kButton},
    {D::Edit, IDC_BELL_REACH, "", 186, 134, 50, 12, kEdit},
    {D::UpDown, IDC_BELL_REACH_SPIN, nullptr, 236, 134, 9, 12, kIntegerSpin},
    {D::Edit, IDC_ENERGY_THRESHOLD, "", 186, 149, 50, 12, kEdit},
    {D::UpDown, IDC_ENERGY_THRESHOLD_SPIN, nullptr, 236, 149, 9, 12, kSpin},
    {D::Edit, IDC_ENTROPY, "", 186, 164, 50, 12, kEdit},
    {D::UpDown, IDC_ENTROPY_SPIN, nullptr, 236, 164, 9, 12, kSpin},
    {D::Edit, IDC_ENTROPY_RATIO, "", 186, 179, 50, 12, kEdit},
    {D::UpDown, IDC_ENTROPY_RATIO_SPIN, nullptr, 236, 179, 9, 12, kSpin},
    {D::Edit, IDC_TIME_SHIFT, "", 186, 194, 50, 12, kEdit},
    {D::UpDown, IDC_TIME_SHIFT_SPIN, nullptr, 236, 194, 9, 12, kIntegerSpin},
    {D::Edit, IDC_FREQ_SHIFTS, "", 111, 219, 125, 25, kEdit | ES_MULTILINE},
    {D::PushButton, IDC_DENOISE_ALL, "Denoise all", 89, 258, 68, 15, kButton | BS_DEFPUSHBUTTON},
    {D::PushButton, IDC_DENOISE_SELECTION, "Denoise selection", 171, 258, 68, 15, kButton},
    {D::PushButton, IDC_REMEMBER_SETTINGS, "Remember settings", 7, 258, 68, 15, kButton},
    {D::PushButton, IDCANCEL, "Done", 11, 229, 80, 15, kButton},
    {D::PushButton, IDC_STOP, "Stop", 11, 212, 80, 15, kButton | WS_DISABLED, WS_EX_CLIENTEDGE},
    {D::Static, kNone, "Width:", 11, 119, 25, 8, kLabel},
    {D::Static, kNone, "Energy threshold:", 112, 149, 60, 8, kLabel},
    {D::Static, kNone, "Entropy:", 112, 164, 27, 8, kLabel},
    {D::Static, kNone, "Entropy ratio:", 112, 179, 42, 8, kLabel},
    {D::Static, kNone, "Frequency shifts:", 111, 209, 54, 8, kLabel},
    {D::Static, kNone, "File name:", 6, 11, 35, 8, kLabel},
    {D::Static, IDC_INPUT_PATH, "untitled", 51, 10, 190, 11, kSunken},
    {D::Static, kNone, "Start:", 51, 26, 18, 8, kLabel},
    {D::Static, kNone, "Length:", 150, 26, 25, 8, kLabel},
    {D::Static, kNone, "Coherent file:", 6, 52, 43, 8, kLabel},
    {D::Static, IDC_COHERENT_PATH, "[none]", 51, 52, 154, 20, kSunken},
    {D::Static, kNone, "Noise file:", 6, 76, 43, 8, kLabel},
    {D::Static, IDC_NOISE_PATH, "[none]", 51, 76, 154, 20, kSunken},
    {D::GroupBox, kNone, "Input file", 1, 0, 245, 40, 0},
    {D::Static, kNone, "Selection:", 6, 26, 35, 8, kLabel},
    {D::GroupBox, kNone, "Output files", 1, 40, 245, 61, 0},
    {D::GroupBox, kNone, "Signal window", 1, 104, 95, 60, 0},
    {D::Static, kNone, "Extension:", 11, 134, 35, 8, kLabel},
    {D::Static, IDC_EXTENSION, "3/2", 51, 134, 40, 10, kSunken},
    {D::Static, kNone, "Hop size:", 11, 149, 30, 8, kLabel},
    {D::Static, IDC_HOP_SIZE, "1/2", 51, 149, 40, 10, kSunken},
    {D::GroupBox, kNone, "Parameters", 106, 104, 140, 145, 0},
    {D::Static, kNone, "Log2 of bell reach:", 112, 134, 60, 8, kLabel},
    {D::Static, kNone, "Time shift:", 111, 194, 42, 8, kLabel},
    {D::GroupBox, kNone, "Progress info", 1, 169, 95, 80, 0},
    {D::Static, kNone, "Windows:", 11, 184, 35, 8, kLabel},
    {D::Static, IDC_WINDOWS, "0", 51, 184, 40, 10, kSunken},
    {D::Static, kNone, "Current:", 11, 199, 35, 8, kLabel},
    {D::Static, IDC_CURRENT, "0", 51, 199, 40, 10, kSunken},
    {D::Edit, IDC_SEL_START, "", 76, 24, 61, 12, kReadOnly, WS_EX_STATICEDGE},
    {D::Edit, IDC_SEL_LENGTH, "", 180, 24, 61, 12, kReadOnly, WS_EX_STATICEDGE},
    {D::Edit, IDC_WINDOW_WIDTH, "", 51, 117, 40, 12, kReadOnly, WS_EX_STATICEDGE},
    // What the last run did: finished or stopped, and the frames it wrote.
    {D::Static, IDC_RUN_STATUS, "", 6, 250, 235, 8, kLabel},
    // Below the run buttons: which noise a run uses, set by Denoise > Learn Noise from Selection.
    {D::GroupBox, kNone, "Noise", 1, 276, 245, 24, 0},
    {D::Static, IDC_NOISE_CHOICE, "estimated from the recording", 7, 286, 150, 10, kSunken},
    {D::PushButton, IDC_NOISE_ADAPTIVE, "Follow", 161, 284, 38, 13, kButton},
    {D::PushButton, IDC_NOISE_FORGET, "Estimate", 203, 284, 38, 13, kButton},
};

// A tool-window caption without system menu or close box.
constexpr DialogResource kDialogs[] = {
    {IDD_DENOISE_SETTINGS, 247, 302, "Quellwave Settings", "MS Sans Serif", 8, DS_MODALFRAME | WS_POPUP | WS_CAPTION,
     WS_EX_TOOLWINDOW, kItems},
};

constexpr ResourceTables kTables{{}, {}, {}, {}, {}, {}, kDialogs};

}  // namespace

const ResourceTables& DenoiseDialogResources()
{
    return kTables;
}
