/*
 * Holds the application's resources as constant tables and hands them out through one accessor.
 * The tables meet through their ids: a command id links a menu item, an accelerator key and a tool
 * bar button to the prompt in kStrings. A new command therefore needs its id in several tables,
 * and a new button also needs a picture at the matching place in the strip. Pictures are kept as
 * functions rather than images, so the tables stay compile-time constants and the drawing waits
 * until a function is called.
 */
#include "AppResources.h"

#include "Pictures.h"
#include "PositionRules.h"
#include "Resource.h"
#include "view/ViewCommands.h"
#include "wave/WaveDeskDoc.h"

#include "platform/framework/AfxRes.h"

namespace {

constexpr const char* kAppName = "WaveDesk";  // the main window's title and the message boxes' caption
constexpr const char* kOpenRecentPrompt = "Open this document";

// Each command's prompt: the status bar text, then after "\n" the tool tip.
constexpr StringResource kStrings[] = {
    {IDR_MAINFRAME, kAppName},
    {IDR_WAVEDTYPE, "\nWaveD\nWaveD\nWaveD Files (*.wav)\n.WAV\nWaveDesk.Document\nWaveD Document"},
    {AFX_IDS_APP_TITLE, kAppName},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {IDS_NOT_A_WAVE_FILE, "This file cannot be loaded. Maybe not a .WAV file."},
    {IDS_NOTHING_TO_SAVE, "This document holds no recording, so there is nothing to save."},
    {IDS_SAVE_AS_OWN_FILE, "A recording cannot be saved as a copy over its own file. Choose another name."},

    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},

    // The position bar's boxes, which have pictures, not texts, beside them.
    {IDC_POS_START, "Start of the selection\nSelection start"},
    {IDC_POS_END, "First frame after the selection\nSelection end"},
    {IDC_POS_LENGTH, "Length of the selection\nSelection length"},
    {IDC_POS_WIDTH, "Signal window width in frames; the spin doubles or halves it\nSignal window width"},

    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_FILE_MRU_FILE1, kOpenRecentPrompt},
    {ID_FILE_MRU_FILE2, kOpenRecentPrompt},
    {ID_FILE_MRU_FILE3, kOpenRecentPrompt},
    {ID_FILE_MRU_FILE4, kOpenRecentPrompt},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},

    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},

    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},

    {ID_WINDOW_NEW, "Open another window for the active document\nNew Window"},
    {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},

    {ID_PLAY_ALL, "Play whole wave\nPlay all"},
    {ID_PLAY_SELECTION, "Play selected wave segment\nPlay selection"},
    {ID_STOP_PLAYING, "Stop audio output\nStop playing"},
    {ID_BACK_SCREEN, "Rewind by one screen width\nBack 1 screen"},
    {ID_BACK_INCH, "Rewind by one screen inch\nBack 1 screen inch"},
    {ID_FORWARD_INCH, "Forward wave by one screen inch\nForward 1 screen inch"},
    {ID_FORWARD_SCREEN, "Forward wave by one screen width\nForward 1 screen"},
    {ID_ZOOM_IN_HORIZ, "Magnify along time axis\nZoom in horiz."},
    {ID_ZOOM_OUT_HORIZ, "Shrink along time axis\nZoom out horiz."},
    {ID_ZOOM_IN_VERT, "Magnify along amplitude axis\nZoom in vert."},
    {ID_ZOOM_OUT_VERT, "Shrink along amplitude axis\nZoom out vert."},
    {ID_JUMP_TO_SELECTION, "Cue up selection start"},
    {ID_DENOISE_CONFIGURE, "Show configuration interface for the denoising agorithm\nConfigure and run denoising"},
    {ID_DENOISE_LEARN_NOISE, "Take the selected frames (a pause, the room before the take) as the noise of the "
                             "runs\nLearn noise from selection"},
};

using M = MenuEntry;
// Menus are flat lists read in order: a Popup entry opens a submenu, the entries after it belong
// to that submenu, and an EndPopup closes it. An entry put after the EndPopup would land outside
// the submenu.
constexpr M kSeparator{M::Separator};
// Popups and ends must pair up: kMainMenu has three of each, kDocumentMenu six.
constexpr M kEndPopup{M::EndPopup};

// Items both menus share.
constexpr M kFileNew{M::Item, ID_FILE_NEW, "&New\tCtrl+N"};
// The text after the tab is a label and binds no key. The key itself comes from kAccelerators, so
// a changed shortcut has to be changed in both places.
constexpr M kFileOpen{M::Item, ID_FILE_OPEN, "&Open...\tCtrl+O"};
// The mnemonic is R, as the document menu's File popup gives P to Print. That popup uses N, O, C,
// S, A, L, E, T, P, V, R and X once each, so a new item there needs another letter.
constexpr M kFilePrintSetup{M::Item, ID_FILE_PRINT_SETUP, "P&rint Setup..."};
constexpr M kRecentFiles{M::Item, ID_FILE_MRU_FILE1, "Recent File"};  // greyed until the list has entries
constexpr M kFileExit{M::Item, ID_APP_EXIT, "E&xit"};
constexpr M kViewToolBar{M::Item, ID_VIEW_TOOLBAR, "&Toolbar"};
constexpr M kViewStatusBar{M::Item, ID_VIEW_STATUS_BAR, "&Status Bar"};
constexpr M kFilePopup{M::Popup, 0, "&File"};
constexpr M kViewPopup{M::Popup, 0, "&View"};
constexpr M kHelpPopup{M::Popup, 0, "&Help"};

// Menu 128: the main window while no document window is open.
constexpr MenuEntry kMainMenu[] = {
    kFilePopup,      kFileNew,   kFileOpen,    kSeparator,
    kFilePrintSetup, kSeparator, kRecentFiles, kSeparator,
    kFileExit,       kEndPopup,  kViewPopup,   kViewToolBar,
    kViewStatusBar,  kEndPopup,  kHelpPopup,   {M::Item, ID_APP_ABOUT, "&About Quellwave..."},
    kEndPopup,
};

// Menu 129: document windows.
constexpr MenuEntry kDocumentMenu[] = {
    kFilePopup,
    kFileNew,
    kFileOpen,
    {M::Item, ID_FILE_CLOSE, "&Close"},
    {M::Item, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {M::Item, ID_FILE_SAVE_AS, "Save &As..."},
    kSeparator,
    {M::Item, ID_PLAY_ALL, "P&lay all"},
    {M::Item, ID_PLAY_SELECTION, "Play s&election"},
    {M::Item, ID_STOP_PLAYING, "S&top playing"},
    kSeparator,
    {M::Item, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {M::Item, ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    kFilePrintSetup,
    kSeparator,
    kRecentFiles,
    kSeparator,
    kFileExit,
    kEndPopup,
    {M::Popup, 0, "&Edit"},
    {M::Item, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    kSeparator,
    {M::Item, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {M::Item, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {M::Item, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    kEndPopup,
    kViewPopup,
    kViewToolBar,
    kViewStatusBar,
    kSeparator,
    {M::Item, ID_BACK_SCREEN, "Back one screen"},
    {M::Item, ID_BACK_INCH, "Back one inch"},
    {M::Item, ID_FORWARD_INCH, "Forward one inch"},
    {M::Item, ID_FORWARD_SCREEN, "Forward one screen"},
    kSeparator,
    {M::Item, ID_ZOOM_IN_HORIZ, "Zoom in horizontally"},
    {M::Item, ID_ZOOM_OUT_HORIZ, "Zoom out horizontally"},
    {M::Item, ID_ZOOM_IN_VERT, "Zoom in vertically"},
    {M::Item, ID_ZOOM_OUT_VERT, "Zoom out vertically"},
    kSeparator,
    {M::Item, ID_JUMP_TO_SELECTION, "Jump to selection"},
    kEndPopup,
    {M::Popup, 0, "&Window"},
    {M::Item, ID_WINDOW_NEW, "&New Window"},
    {M::Item, ID_WINDOW_CASCADE, "&Cascade"},
    {M::Item, ID_WINDOW_TILE_HORZ, "&Tile"},
    {M::Item, ID_WINDOW_ARRANGE, "&Arrange Icons"},
    kEndPopup,
    {M::Popup, 0, "&Denoise"},
    {M::Item, ID_DENOISE_CONFIGURE, "&Configure..."},
    {M::Item, ID_DENOISE_LEARN_NOISE, "&Learn Noise from Selection"},
    kEndPopup,
    kHelpPopup,
    {M::Item, ID_APP_ABOUT, "&About Quellwave.."},
    kEndPopup,
};

constexpr MenuResource kMenus[] = {
    {IDR_MAINFRAME, kMainMenu},
    {IDR_WAVEDTYPE, kDocumentMenu},
};

// With FVIRTKEY the key field is a virtual-key code, not a character, and the code of a letter key
// is its capital letter, so 'N' means the N key whatever the Caps Lock state. Undo, Cut, Copy and
// Paste have two rows each: Ctrl+Z and Alt+Backspace both send ID_EDIT_UNDO.
constexpr AccelEntry kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},   {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},  {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},  {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},   {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},  {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE}, {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {FVIRTKEY, VK_F6, ID_NEXT_PANE},           {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},
};

// The document menu has no table of its own, so the shortcuts its labels name, such as Ctrl+S,
// stand in the main frame's table.
constexpr AccelResource kAcceleratorTables[] = {
    {IDR_MAINFRAME, kAccelerators},
};

// Buttons take the pictures of ToolBarStrip in order, and ID_SEPARATOR takes none. The list has
// twenty commands for the twenty grids in kToolBarGrids. ID_EDIT_CUT is at index 4 here, but one
// separator precedes it, so it gets picture 3. A button added in the middle needs its grid at the
// same place, or the buttons after it show the wrong pictures.
constexpr UINT kToolBarButtons[] = {
    ID_FILE_NEW,   ID_FILE_OPEN,         ID_FILE_SAVE,      ID_SEPARATOR,    ID_EDIT_CUT,      ID_EDIT_COPY,
    ID_EDIT_PASTE, ID_SEPARATOR,         ID_FILE_PRINT,     ID_APP_ABOUT,    ID_SEPARATOR,     ID_BACK_SCREEN,
    ID_BACK_INCH,  ID_PLAY_SELECTION,    ID_PLAY_ALL,       ID_STOP_PLAYING, ID_FORWARD_INCH,  ID_FORWARD_SCREEN,
    ID_SEPARATOR,  ID_ZOOM_IN_HORIZ,     ID_ZOOM_OUT_HORIZ, ID_ZOOM_IN_VERT, ID_ZOOM_OUT_VERT, ID_SEPARATOR,
    ID_SEPARATOR,  ID_DENOISE_CONFIGURE,
};

// The width and height are those of one button picture, not of the strip, which is
// kToolBarPictures times as wide.
constexpr ToolBarResource kToolBars[] = {
    {IDR_MAINFRAME, kToolBarPictureWidth, kToolBarPictureHeight, kToolBarButtons, &ToolBarStrip},
};

// PositionBarPicture needs an index, so each row wraps it in a lambda without captures, which can
// stand as a plain function pointer. The numbers are places in kPositionGrids, so reordering the
// grids means changing them here too.
constexpr BitmapResource kBitmaps[] = {
    {IDB_POS_START, [] { return PositionBarPicture(0); }},
    {IDB_POS_END, [] { return PositionBarPicture(1); }},
    {IDB_POS_LENGTH, [] { return PositionBarPicture(2); }},
    {IDB_POS_WIDTH, [] { return PositionBarPicture(3); }},
};

// ApplicationIcon has two overloads, and the type of the table's field picks the one without a
// parameter, which draws at 32 pixels.
constexpr IconResource kIcons[] = {
    {IDR_MAINFRAME, &ApplicationIcon},
    {IDR_WAVEDTYPE, &DocumentIcon},
};

using D = DialogItem;

// Dialog 100: the About box.
constexpr DialogItem kAboutItems[] = {
    {D::Icon, 0xFFFF, nullptr, 11, 10, 20, 20, 0, 0, IDR_MAINFRAME},
    {D::Static, 0xFFFF, "Quellwave " WAVEDESK_VERSION, 40, 10, 150, 8, 0},
    {D::Static, 0xFFFF, "Audio denoising demo for Linux", 40, 22, 190, 8, 0},
    {D::Static, 0xFFFF, "Splits a recording into its coherent part and its noise.", 11, 38, 222, 8, 0},
    {D::Static, 0xFFFF, "Built on Qt 6 Widgets for its windows, menus and dialogs.", 11, 47, 222, 8, 0},
    {D::Static, 0xFFFF, "Plays sound through SDL2.", 11, 56, 222, 8, 0},
    {D::Static, 0xFFFF, "Fast transforms by FFTW 3 (fftw.org), single precision.", 11, 65, 222, 8, 0},
    {D::Static, 0xFFFF, "Free software under the GNU GPL, version 3 or later.", 11, 74, 166, 8, 0},
    {D::PushButton, IDOK, "OK", 186, 76, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
    {D::EtchedFrame, 0xFFFF, nullptr, 4, 4, 235, 89, 0},
};

// Dialog 136: the position bar, in creation order.
constexpr DWORD kReadOnlyBox = WS_BORDER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP;
// Six of the bar's seven spins use this style and, being disabled, take no clicks. The width spin
// leaves it out, and CMainFrame::OnNotify handles its steps.
constexpr DWORD kInertSpin = WS_DISABLED | UDS_ARROWKEYS;
// Wide enough for any int in seconds at one frame a second ("-2147483648.000000"), with room for
// fonts whose digits are wider than their average character; each box pushes what follows it right.
constexpr int kPositionBoxWidth = 84;
// Order matters: UDS_AUTOBUDDY ties a spin to the control before it, so the width spin must
// directly follow its box, and UDS_SETBUDDYINT lets it write its number there. The x positions are
// plain numbers that already allow for kPositionBoxWidth: the start box runs from 54 to 54 + 84 =
// 138 and its first spin begins at 139. A wider box means moving what lies to its right by hand
// and widening the dialog. The width spin sits within its box, as 465 + 10 equals 439 + 36.
constexpr DialogItem kPositionBarItems[] = {
    {D::CheckBox, IDC_POS_UNITS, kUnitLabelFrames, 2, 2, 37, 11, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP},
    {D::Edit, IDC_POS_START, "", 54, 1, kPositionBoxWidth, 12, kReadOnlyBox},
    {D::UpDown, 1025, nullptr, 139, 1, 17, 12, kInertSpin | UDS_HORZ | UDS_AUTOBUDDY | UDS_SETBUDDYINT},
    {D::UpDown, 1026, nullptr, 157, 1, 9, 12, kInertSpin | UDS_AUTOBUDDY | UDS_SETBUDDYINT},
    {D::Edit, IDC_POS_END, "", 182, 1, kPositionBoxWidth, 12, kReadOnlyBox},
    {D::UpDown, 1027, nullptr, 266, 1, 17, 12, kInertSpin | UDS_HORZ},
    {D::UpDown, 1028, nullptr, 284, 1, 10, 12, kInertSpin},
    {D::Edit, IDC_POS_LENGTH, "", 309, 1, kPositionBoxWidth, 12, kReadOnlyBox},
    {D::UpDown, 1030, nullptr, 394, 1, 17, 12, kInertSpin | UDS_HORZ},
    {D::UpDown, 1031, nullptr, 412, 1, 10, 12, kInertSpin},
    {D::Edit, IDC_POS_WIDTH, "", 439, 1, 36, 12, kReadOnlyBox},
    {D::UpDown, IDC_POS_WIDTH_SPIN, nullptr, 465, 1, 10, 12,
     UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS},
    {D::Picture, 0xFFFF, nullptr, 427, 2, 12, 18, 0, 0, IDB_POS_WIDTH},
    {D::Picture, 4, nullptr, 297, 2, 11, 10, 0, 0, IDB_POS_LENGTH},
    {D::Picture, 0xFFFF, nullptr, 170, 2, 12, 18, 0, 0, IDB_POS_END},
    {D::Picture, 0xFFFF, nullptr, 42, 2, 11, 10, 0, 0, IDB_POS_START},
};

// Positions and sizes are in dialog units, which scale with the font named here, so another font
// resizes the whole dialog. The About box's frame leaves 4 units on each side: 4 + 235 + 4 = 243
// across and 4 + 89 + 4 = 97 down.
constexpr DialogResource kDialogs[] = {
    {IDD_ABOUTBOX, 243, 97, "About Quellwave...", "MS Sans Serif", 8, DS_MODALFRAME | WS_POPUP | WS_CAPTION,
     WS_EX_TOOLWINDOW, kAboutItems},
    {IDD_POSITION_BAR, 477, 19, "", "MS Sans Serif", 8, WS_CHILD, 0, kPositionBarItems},
};

constexpr ResourceTables kTables{kStrings, kMenus, kAcceleratorTables, kToolBars, kBitmaps, kIcons, kDialogs};

}  // namespace

// The reference points to a constant built at compile time, so it stays valid for the whole run
// and can be taken at any point of start-up.
const ResourceTables& AppResourceTables() { return kTables; }
