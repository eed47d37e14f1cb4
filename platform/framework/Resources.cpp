// Lookup of the registered resource tables, and the framework's own strings.
#include "platform/framework/AfxImpl.h"

#include "platform/base/DataExchangeText.h"

#include <vector>

namespace {

// A local static is built on the first call, so tables can be registered during static
// initialization, whatever the order of the source files.
std::vector<ResourceTables>& Registry()
{
    static std::vector<ResourceTables> tables;
    return tables;
}

// member picks which span of ResourceTables to search, and T its element type. Registrations are
// walked from newest to oldest: if two hold id 100, the later one is found. The result points into
// the registered array, not into the registry's vector, so it stays valid when further tables are
// added.
template <class T, class Member> const T* FindIn(Member member, UINT nID)
{
    auto& reg = Registry();
    for (auto it = reg.rbegin(); it != reg.rend(); ++it)
        for (const T& r : (*it).*member)
            if (r.nID == nID) return &r;
    return nullptr;
}

// Texts with %1 are returned with the mark still in place, for the caller to fill. In command
// texts the part before the line break is the status bar prompt and the part after it the tool
// tip.
struct FrameworkString {
    UINT nID;
    const char* text;
};

// Worded as the framework words them.
constexpr FrameworkString kFrameworkStrings[] = {
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {AFX_IDS_UNTITLED, "Untitled"},
    {AFX_IDS_ALLFILTER, "All Files (*.*)"},
    {AFX_IDP_INVALID_FILENAME, "Invalid filename."},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document."},
    {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "Failed to create empty document."},
    {AFX_IDP_FILE_TOO_LARGE, "The file is too large to open."},
    {AFX_IDP_FAILED_TO_START_PRINT, "Could not start print job."},
    {AFX_IDP_INTERNAL_FAILURE, "Internal application error."},
    {AFX_IDP_COMMAND_FAILURE, "Command failed."},
    {AFX_IDP_FAILED_MEMORY_ALLOC, "Insufficient memory to perform operation."},
    {AFX_IDP_PARSE_INT, kMsgParseInt},
    {AFX_IDP_PARSE_REAL, kMsgParseReal},
    {AFX_IDP_PARSE_INT_RANGE, kMsgParseIntRange},
    {AFX_IDP_PARSE_REAL_RANGE, kMsgParseRealRange},
    {AFX_IDP_PARSE_STRING_SIZE, kMsgParseStringSize},
    {AFX_IDP_FAILED_INVALID_FORMAT, "Unexpected file format."},
    {AFX_IDP_FAILED_INVALID_PATH,
     "%1\nCannot find this file.\nPlease verify that the correct path and file name are given."},
    {AFX_IDP_FAILED_DISK_FULL, "Destination disk drive is full."},
    {AFX_IDP_FAILED_ACCESS_READ, "Unable to read from %1, it is opened by someone else."},
    {AFX_IDP_FAILED_ACCESS_WRITE, "Unable to write to %1, it is read-only or opened by someone else."},
    {AFX_IDP_FAILED_IO_ERROR_READ, "An unexpected error occurred while reading %1."},
    {AFX_IDP_FAILED_IO_ERROR_WRITE, "An unexpected error occurred while writing %1."},
    {AFX_IDP_FAILED_NOT_A_FILE, "%1 is not a regular file (a folder, a pipe or a device), so it cannot be opened."},
    {AFX_IDS_INDICATOR_EXT, "EXT"},
    {AFX_IDS_INDICATOR_CAPS, "CAP"},
    {AFX_IDS_INDICATOR_NUM, "NUM"},
    {AFX_IDS_INDICATOR_SCRL, "SCRL"},
    {AFX_IDS_INDICATOR_OVR, "OVR"},
    {AFX_IDS_INDICATOR_REC, "REC"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_FILE_MRU_FILE2, "Open this document"},
    {ID_FILE_MRU_FILE3, "Open this document"},
    {ID_FILE_MRU_FILE4, "Open this document"},
    {ID_WINDOW_NEW, "Open another window for the active document\nNew Window"},
    {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
    {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_TILE_VERT, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
};

}  // namespace

// Searches the framework's table alone and returns nullptr for an unknown id, which lets
// AfxLoadString tell a missing string from an empty one.
const char* AfxFrameworkString(UINT nID)
{
    for (const auto& s : kFrameworkStrings)
        if (s.nID == nID) return s.text;
    return nullptr;
}

// Copies the spans but not the arrays behind them.
void AfxRegisterResources(const ResourceTables& tables) { Registry().push_back(tables); }
// The framework's strings are not in the registry, so AfxLoadString still finds them after this.
void AfxResetResources() { Registry().clear(); }

// Registered tables are asked before the framework's, so a program can replace a standard text
// such as "Ready" by registering its own string under AFX_IDS_IDLEMESSAGE.
BOOL AfxLoadString(UINT nID, CString& out)
{
    if (const auto* s = FindIn<StringResource>(&ResourceTables::strings, nID)) {
        out = s->text;
        return TRUE;
    }
    if (const char* s = AfxFrameworkString(nID)) {
        out = s;
        return TRUE;
    }
    // Cleared so that a caller who ignores the result doesn't go on with the text out held before.
    out.clear();
    return FALSE;
}

// A missing id and an empty string look the same here; use the overload with the BOOL result where
// the difference matters.
CString AfxLoadString(UINT nID)
{
    CString s;
    AfxLoadString(nID, s);
    return s;
}

// This and the three lookups below return nullptr for an unknown id; unlike strings, they have no
// framework table to fall back on.
const MenuResource* AfxFindMenu(UINT nID) { return FindIn<MenuResource>(&ResourceTables::menus, nID); }
const AccelResource* AfxFindAccelerators(UINT nID) { return FindIn<AccelResource>(&ResourceTables::accelerators, nID); }
const ToolBarResource* AfxFindToolBar(UINT nID) { return FindIn<ToolBarResource>(&ResourceTables::toolBars, nID); }
const DialogResource* AfxFindDialog(UINT nID) { return FindIn<DialogResource>(&ResourceTables::dialogs, nID); }

// The factory runs on each call and its picture is not kept here, so code that draws often should
// hold on to the image. An entry without a factory counts as missing.
QImage AfxLoadBitmap(UINT nID)
{
    const auto* b = FindIn<BitmapResource>(&ResourceTables::bitmaps, nID);
    return b && b->make ? b->make() : QImage();
}

// Icons have a table of their own, so an icon and a bitmap may share an id.
QImage AfxLoadIcon(UINT nID)
{
    const auto* b = FindIn<IconResource>(&ResourceTables::icons, nID);
    return b && b->make ? b->make() : QImage();
}
