/*
 * Builds a small application from constant tables, with command handlers that write their names
 * into one shared log. The CTestApp constructor replaces the registered resources with these
 * tables, so it has to run before InitInstance, which makes the document template and the main
 * frame. The frame then creates its status bar, toolbar and dialog bar in OnCreate, looking them
 * up by the ids used in the tables. The log outlives each application object, so a test has to
 * clear it before counting calls.
 */
#include "TestFrame.h"

#include <QDir>
#include <QFile>

CommandLog& Log()
{
    static CommandLog log;
    return log;
}

namespace {

// The document string is a list of fields split by newlines. The first, the window title, is
// empty; the second, "WaveD", is the base for untitled names; the fourth and fifth are the file
// filter and its extension. In a command string the status bar prompt comes before the newline and
// the tooltip after it.
constexpr StringResource kStrings[] = {
    {AFX_IDS_APP_TITLE, "WaveDesk"},
    {IDR_TEST_MAIN, "WaveDesk"},
    {IDR_TEST_DOC, "\nWaveD\nWaveD\nWaveD Files (*.wav)\n.WAV\nWaveDesk.Document\nWaveD Document"},
    {ID_TEST_VIEWCMD, "View command\nView"},
};

constexpr MenuEntry kMainMenu[] = {
    {MenuEntry::Popup, 0, "&File"},
    {MenuEntry::Item, ID_FILE_NEW, "&New"},
    {MenuEntry::Item, ID_FILE_MRU_FILE1, "Recent File"},
    {MenuEntry::EndPopup},
};

// Shift+Insert is bound to a command that no message map here handles, to show that a bound key
// counts as translated even then.
constexpr AccelEntry kAccel[] = {
    {FVIRTKEY | FCONTROL, 'V', ID_TEST_VIEWCMD},
    {FVIRTKEY | FCONTROL, 'G', ID_TEST_GREYED},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_TEST_NOBODY},
};

// The separator takes an index too, so the buttons are 0, 2 and 3.
constexpr UINT kButtons[] = {ID_TEST_VIEWCMD, ID_SEPARATOR, ID_TEST_NOBODY, ID_TEST_GREYED};
QImage Strip()
{
    // Three buttons of 16 pixels make 48; the separator has no picture.
    QImage img(48, 15, QImage::Format_RGB32);
    img.fill(qRgb(192, 192, 192));
    return img;
}
constexpr ToolBarResource kToolBars[] = {{IDR_TEST_MAIN, 16, 15, kButtons, Strip}};

// UDS_AUTOBUDDY pairs the up-down control with the control before it, so the edit box has to stay
// first.
constexpr DialogItem kBarItems[] = {
    {DialogItem::Edit, 1040, "", 2, 1, 36, 12, WS_BORDER | ES_READONLY},
    {DialogItem::UpDown, 1041, nullptr, 28, 1, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT},
};
constexpr DialogResource kBars[] = {{136, 60, 19, nullptr, "MS Sans Serif", 8, WS_CHILD, 0, kBarItems}};

constexpr MenuResource kMenus[] = {{IDR_TEST_MAIN, kMainMenu}};
constexpr AccelResource kAccels[] = {{IDR_TEST_MAIN, kAccel}};

}  // namespace

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
    ON_COMMAND(ID_TEST_DOCCMD, OnDocCmd)
    ON_COMMAND(ID_TEST_SHARED, OnShared)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
    ON_COMMAND(ID_TEST_VIEWCMD, OnViewCmd)
    ON_COMMAND(ID_TEST_GREYED, OnGreyed)
    ON_UPDATE_COMMAND_UI(ID_TEST_GREYED, OnUpdateGreyed)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CTestChild, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CTestMainFrame, CMDIFrameWnd)
    ON_COMMAND(ID_TEST_FRAMECMD, OnFrameCmd)
    ON_COMMAND(ID_TEST_SHARED, OnShared)
END_MESSAGE_MAP()

int CTestMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    // The base class goes first, since the bars need a created frame. Returning -1 makes the
    // creation of the window fail.
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4)) return -1;
    if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(IDR_TEST_MAIN)) return -1;
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    if (!m_wndBar.Create(this, 136, CBRS_BOTTOM, 136)) return -1;
    return 0;
}

BOOL CTestMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Noted before the base class sees it, so the entry doesn't depend on how the notification is
    // handled. wParam is the id of the control.
    m_notified.push_back(UINT(wParam));
    return CMDIFrameWnd::OnNotify(wParam, lParam, pResult);
}

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_TEST_APPCMD, OnAppCmd)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

CTestApp::CTestApp()
{
    // Each test constructs a new application in the same process, so the tables of the one before
    // are dropped first.
    AfxResetResources();
    AfxRegisterResources({kStrings, kMenus, kAccels, kToolBars, {}, {}, kBars});
}

BOOL CTestApp::InitInstance()
{
    LoadStdProfileSettings(4);
    m_pTemplate = new CMultiDocTemplate(IDR_TEST_DOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestChild),
                                        RUNTIME_CLASS(CTestView));
    AddDocTemplate(m_pTemplate);
    auto* frame = new CTestMainFrame;
    // m_pMainWnd is set only after this succeeds, so a failed start leaves no main window to tear
    // down.
    if (!frame->LoadFrame(IDR_TEST_MAIN)) return FALSE;
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

CString MakeTempFile(const char* name)
{
    QString path = QDir::temp().filePath(QString::fromUtf8(name));
    QFile f(path);
    // WriteOnly empties an existing file, so repeated calls with one name reuse the same path.
    f.open(QIODevice::WriteOnly);
    f.write("RIFF");
    return path.toStdString();
}
