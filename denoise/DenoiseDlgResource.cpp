// Template 141 in dialog units, in template (tab) order, inside a margin of 6 to 7 units.
#include "DenoiseDlgResource.h"

namespace {

using D = DialogItem;
// Describes the settings dialog as constant tables: the rows of kItems form the one entry of
// kDialogs, which kTables holds and DenoiseDialogResources hands out for registration. The control
// ids tie each row to the exchange and handlers of CDenoiseDlg. Row order matters beyond tabbing,
// because a spin finds its edit by position in the table.
constexpr UINT kNone = 0xFFFF;
constexpr DWORD kButton = WS_TABSTOP;
// ES_AUTOHSCROLL lets the text grow beyond the visible box; without it typing would stop at the
// right edge.
constexpr DWORD kEdit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kSunken = SS_LEFT | SS_SUNKEN;
// No WS_TABSTOP, so Tab passes over these fields. They still take part in the data exchange, which
// fills them and reads them back on a store.
constexpr DWORD kReadOnly = ES_READONLY | ES_AUTOHSCROLL;
// UDS_AUTOBUDDY pairs a spin with the control created just before it, so each spin row has to
// follow its edit directly. Without UDS_SETBUDDYINT the spin leaves the edit's text alone; the
// fractional spins need that, as they would otherwise write 25 where OnVScroll writes 0.25.
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
// The integer spins write their buddy without digit grouping: a time shift shown as "1,024"
// would not read back as an integer.
constexpr DWORD kIntegerSpin = kSpin | UDS_SETBUDDYINT | UDS_NOTHOUSANDS;

// A row gives kind, id, text, left, top, width, height, style and, where needed, extended style.
// The time shift edit starts at 192 and is 50 wide, so its spin starts at 242. Rows with kNone
// share that id and cannot be looked up singly; a control the code reads or changes needs its own.
// The lowest group ends at 283 + 30 = 313 within a dialog height of 320, so a row added below it
// needs a taller dialog.
constexpr DialogItem kItems[] = {
    {D::PushButton, IDC_SELECT_COHERENT, "Select...", 213, 59, 34, 20, kButton, WS_EX_STATICEDGE},
    {D::PushButton, IDC_SELECT_NOISE, "Select...", 213, 83, 34, 20, kButton, WS_EX_STATICEDGE},
    {D::PushButton, IDC_DEFAULT1, "Default 1", 117, 121, 50, 14, kButton},
    {D::PushButton, IDC_DEFAULT2, "Default 2", 192, 121, 50, 14, kButton},
    {D::Edit, IDC_BELL_REACH, "", 192, 141, 50, 12, kEdit},
    {D::UpDown, IDC_BELL_REACH_SPIN, nullptr, 242, 141, 9, 12, kIntegerSpin},
    {D::Edit, IDC_ENERGY_THRESHOLD, "", 192, 156, 50, 12, kEdit},
    {D::UpDown, IDC_ENERGY_THRESHOLD_SPIN, nullptr, 242, 156, 9, 12, kSpin},
    {D::Edit, IDC_ENTROPY, "", 192, 171, 50, 12, kEdit},
    {D::UpDown, IDC_ENTROPY_SPIN, nullptr, 242, 171, 9, 12, kSpin},
    {D::Edit, IDC_ENTROPY_RATIO, "", 192, 186, 50, 12, kEdit},
    {D::UpDown, IDC_ENTROPY_RATIO_SPIN, nullptr, 242, 186, 9, 12, kSpin},
    {D::Edit, IDC_TIME_SHIFT, "", 192, 201, 50, 12, kEdit},
    {D::UpDown, IDC_TIME_SHIFT_SPIN, nullptr, 242, 201, 9, 12, kIntegerSpin},
    {D::Edit, IDC_FREQ_SHIFTS, "", 117, 226, 125, 25, kEdit | ES_MULTILINE},
    {D::PushButton, IDC_DENOISE_ALL, "Denoise all", 95, 265, 68, 15, kButton | BS_DEFPUSHBUTTON},
    {D::PushButton, IDC_DENOISE_SELECTION, "Denoise selection", 177, 265, 68, 15, kButton},
    {D::PushButton, IDC_REMEMBER_SETTINGS, "Remember settings", 13, 265, 68, 15, kButton},
    {D::PushButton, IDCANCEL, "Done", 17, 236, 80, 15, kButton},
    {D::PushButton, IDC_STOP, "Stop", 17, 219, 80, 15, kButton | WS_DISABLED, WS_EX_CLIENTEDGE},
    {D::Static, kNone, "Width:", 17, 126, 25, 8, kLabel},
    {D::Static, kNone, "Energy threshold:", 118, 156, 60, 8, kLabel},
    {D::Static, kNone, "Entropy:", 118, 171, 60, 8, kLabel},
    {D::Static, kNone, "Entropy ratio:", 118, 186, 60, 8, kLabel},
    {D::Static, kNone, "Frequency shifts:", 117, 216, 54, 8, kLabel},
    {D::Static, kNone, "File name:", 12, 18, 35, 8, kLabel},
    {D::Static, IDC_INPUT_PATH, "untitled", 57, 17, 190, 11, kSunken},
    {D::Static, kNone, "Start:", 57, 33, 18, 8, kLabel},
    {D::Static, kNone, "Length:", 156, 33, 25, 8, kLabel},
    {D::Static, kNone, "Coherent file:", 12, 59, 43, 8, kLabel},
    {D::Static, IDC_COHERENT_PATH, "[none]", 57, 59, 154, 20, kSunken},
    {D::Static, kNone, "Noise file:", 12, 83, 43, 8, kLabel},
    {D::Static, IDC_NOISE_PATH, "[none]", 57, 83, 154, 20, kSunken},
    {D::GroupBox, kNone, "Input file", 7, 7, 245, 40, 0},
    {D::Static, kNone, "Selection:", 12, 33, 35, 8, kLabel},
    {D::GroupBox, kNone, "Output files", 7, 47, 245, 61, 0},
    {D::GroupBox, kNone, "Signal window", 7, 111, 95, 60, 0},
    {D::Static, kNone, "Extension:", 17, 141, 35, 8, kLabel},
    {D::Static, IDC_EXTENSION, "3/2", 57, 141, 40, 10, kSunken},
    {D::Static, kNone, "Hop size:", 17, 156, 30, 8, kLabel},
    {D::Static, IDC_HOP_SIZE, "1/2", 57, 156, 40, 10, kSunken},
    {D::GroupBox, kNone, "Parameters", 112, 111, 140, 145, 0},
    {D::Static, kNone, "Log2 of bell reach:", 118, 141, 60, 8, kLabel},
    {D::Static, kNone, "Time shift:", 117, 201, 60, 8, kLabel},
    {D::GroupBox, kNone, "Progress info", 7, 176, 95, 80, 0},
    {D::Static, kNone, "Windows:", 17, 191, 35, 8, kLabel},
    {D::Static, IDC_WINDOWS, "0", 57, 191, 40, 10, kSunken},
    {D::Static, kNone, "Current:", 17, 206, 35, 8, kLabel},
    {D::Static, IDC_CURRENT, "0", 57, 206, 40, 10, kSunken},
    {D::Edit, IDC_SEL_START, "", 82, 31, 61, 12, kReadOnly, WS_EX_STATICEDGE},
    {D::Edit, IDC_SEL_LENGTH, "", 186, 31, 61, 12, kReadOnly, WS_EX_STATICEDGE},
    {D::Edit, IDC_WINDOW_WIDTH, "", 57, 124, 40, 12, kReadOnly, WS_EX_STATICEDGE},
    // What the last run did: finished or stopped, and the frames it wrote.
    {D::Static, IDC_RUN_STATUS, "", 12, 257, 235, 8, kLabel},
    // Below the run buttons: which noise a run uses, set by Denoise > Learn Noise from Selection.
    {D::GroupBox, kNone, "Noise", 7, 283, 245, 30, 0},
    {D::Static, IDC_NOISE_CHOICE, "estimated from the recording", 13, 296, 150, 10, kSunken},
    {D::PushButton, IDC_NOISE_ADAPTIVE, "Follow", 167, 294, 38, 14, kButton},
    {D::PushButton, IDC_NOISE_FORGET, "Estimate", 209, 294, 38, 14, kButton},
};

// A tool-window caption without system menu or close box.
constexpr DialogResource kDialogs[] = {
    {IDD_DENOISE_SETTINGS, 259, 320, "Quellwave Settings", "MS Sans Serif", 8, DS_MODALFRAME | WS_POPUP | WS_CAPTION,
     WS_EX_TOOLWINDOW, kItems},
};

// The tables are positional: the dialogs are the seventh member, and the six before them stay
// empty because this module registers nothing else.
constexpr ResourceTables kTables{{}, {}, {}, {}, {}, {}, kDialogs};

}  // namespace

// The reference stays valid for the whole run, since the tables are constants at namespace scope.
// The caller owns nothing and has nothing to release.
const ResourceTables& DenoiseDialogResources() { return kTables; }
