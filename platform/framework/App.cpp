// The application object, its profile and recent-file list, start-up and the message loop.
#include "platform/framework/AfxImpl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Runs a program around one application object, which registers itself in g_pApp when constructed
// so that free functions such as message boxes and the pump can reach it. AfxWinMain needs that
// object to exist already; it creates the QApplication, passes the arguments on, and calls
// InitInstance and then Run or the early-exit path, both of which end in ExitInstance, where
// settings are saved. Profile reads work on a cached CIniFile, while writes go through to the file
// at once, and the recent-file list is stored through those same calls. Opening a document asks
// the registered templates for the best match.
CWinApp* g_pApp = nullptr;

}  // namespace

CWinApp* AfxGetApp() { return g_pApp; }
CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

CString AfxGetExeBaseName()
{
    char buf[4096];
    // readlink adds no terminating zero, so the string is built from the returned length; a failed
    // call falls back to "app".
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    CString path = n > 0 ? CString(buf, size_t(n)) : CString("app");
    size_t slash = path.rfind('/');
    CString base = slash == CString::npos ? path : path.substr(slash + 1);
    size_t dot = base.rfind('.');
    // Only the last extension is cut, so "tool.bin.exe" gives "tool.bin"; a name whose only dot
    // comes first, like ".tool", stays whole.
    return dot == CString::npos || dot == 0 ? base : base.substr(0, dot);
}

CString AfxProfilePath(const CString& exeBaseName)
{
    CString dir;
    // A relative XDG_CONFIG_HOME is ignored as if unset, and without a usable HOME the profile
    // lands in the current directory.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        dir = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        dir = CString(h) + "/.config";
    else
        dir = ".";
    return dir + "/" + exeBaseName + ".INI";
}

// Recent files.

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nSize(nSize),
      m_nMaxDisplayLength(nMaxDispLen), m_names(size_t(std::max(nSize, 0)))
{}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    // The size check also protects the end() - 1 below, which would be invalid on an empty vector.
    if (!lpszPathName || !*lpszPathName || m_nSize <= 0) return;
    // By bytes, not through QString, so that a name that is not UTF-8 is kept as it is.
    CString path = std::filesystem::absolute(lpszPathName).lexically_normal().string();
    // With [a, b, c, d], adding c rotates it to the front, giving [c, a, b, d]. Adding e finds
    // nothing, so d is rotated to the front and then overwritten, giving [e, a, b, c]. The
    // vector's length never changes.
    auto it = std::find(m_names.begin(), m_names.end(), path);
    if (it == m_names.end()) it = m_names.end() - 1;
    // Shift down to make room at the top; the entry found (or the last) drops out.
    std::rotate(m_names.begin(), it, it + 1);
    m_names.front() = path;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize) return;
    m_names.erase(m_names.begin() + nIndex);
    // An empty slot at the end replaces the erased one, so m_names keeps m_nSize elements, which
    // the index checks elsewhere rely on.
    m_names.emplace_back();
}

int CRecentFileList::GetCount() const
{
    return int(std::count_if(m_names.begin(), m_names.end(), [](const CString& s) { return !s.empty(); }));
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nSize || m_names[size_t(nIndex)].empty()) return FALSE;
    const CString& path = m_names[size_t(nIndex)];
    // A file in the current folder shows by name, others by their whole path.
    QFileInfo info(ToQ(path));
    strName = info.absolutePath() == QDir::currentPath() ? FromQ(info.fileName()) : path;
    (void)m_nMaxDisplayLength;
    return TRUE;
}

static CString EntryName(const CString& format, int n)
{
    CString out = format;
    size_t p = out.find("%d");
    // Only the first "%d" is replaced, and by plain text substitution, so "File%d" with 3 gives
    // "File3" and other format codes stay as they are.
    if (p != CString::npos) out.replace(p, 2, std::to_string(n));
    return out;
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    int k = 0;
    std::vector<CString> names(m_names.size());
    for (int i = 0; i < m_nSize; ++i) {
        CString s = app->GetProfileString(m_strSectionName.c_str(), EntryName(m_strEntryFormat, i + 1).c_str(), "");
        // k advances only on accepted names, which closes gaps and drops repeats: stored entries
        // a, "", a, b load as a, b followed by empty slots.
        if (!s.empty() && std::find(names.begin(), names.end(), s) == names.end()) names[size_t(k++)] = s;
    }
    m_names = names;
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // Unused slots are passed as null, which removes their entries, so a shortened list leaves no
    // old names behind. Each call loads and saves the profile file again.
    for (int i = 0; i < m_nSize; ++i) {
        const CString& s = m_names[size_t(i)];
        app->WriteProfileString(m_strSectionName.c_str(), EntryName(m_strEntryFormat, i + 1).c_str(),
                                s.empty() ? nullptr : s.c_str());
    }
}

// Application.

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnUpdateRecentFileMenu)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    // Registered here rather than in InitInstance, because AfxWinMain looks the object up before
    // calling it.
    g_pApp = this;
    if (lpszAppName) m_pszAppName = lpszAppName;
    m_pszExeName = AfxGetExeBaseName();
    m_pszProfileName = AfxProfilePath(m_pszExeName);
}

CWinApp::~CWinApp()
{
    // The application owns the templates given to AddDocTemplate. Each closes its documents before
    // being deleted, so they must be heap objects not deleted elsewhere.
    for (CDocTemplate* t : m_templateList) {
        t->CloseAllDocuments(TRUE);
        delete t;
    }
    m_templateList.clear();
    delete m_pRecentFileList;
    if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    int code = 0;
    // Without a main window the event loop is skipped, but ExitInstance still runs and saves the
    // settings. A nonzero code from the loop takes precedence over the one from ExitInstance.
    if (m_pMainWnd && qApp) code = QApplication::exec();
    int exitCode = ExitInstance();
    return code ? code : exitCode;
}

int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return m_nExitCode;
}

BOOL CWinApp::OnIdle(LONG)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->OnIdleUpdateCmdUI();
    return FALSE;
}

void CWinApp::LoadProfile()
{
    if (m_bProfileLoaded) return;
    m_profile.Load(m_pszProfileName);
    // Set even if the load failed, so a missing file is not tried again on every read.
    m_bProfileLoaded = TRUE;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (m_pszAppName.empty()) m_pszAppName = AfxLoadString(AFX_IDS_APP_TITLE);
    // Clearing the flag forces a fresh read from disk even if an earlier profile call has already
    // filled the cache.
    m_bProfileLoaded = FALSE;
    LoadProfile();
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU) {
        // Capped at 16 because the message map routes only ID_FILE_MRU_FILE1 to
        // ID_FILE_MRU_FILE16; a request for 20 gives 16 entries.
        m_pRecentFileList =
            new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", int(std::min(nMaxMRU, 16u)));
        m_pRecentFileList->ReadList();
        // Index 0 exists because nMaxMRU is at least 1 here; it is an empty string when no files
        // are stored.
        m_strLastOpenedPath = (*m_pRecentFileList)[0];
    }
    m_nNumPreviewPages = GetProfileInt("Settings", "PreviewPages", 0);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
    if (m_nNumPreviewPages) WriteProfileInt("Settings", "PreviewPages", int(m_nNumPreviewPages));
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    LoadProfile();
    auto v = m_profile.Get(lpszSection, lpszEntry);
    // Negative values wrap in the unsigned result: a default of -1 comes back as the largest UINT,
    // and converting it to int restores -1 on the usual platforms.
    if (!v) return UINT(nDefault);
    // As the system reads it: leading digits, 0 when there are none.
    return UINT(std::strtol(v->c_str(), nullptr, 10));
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    return WriteProfileString(lpszSection, lpszEntry, std::to_string(nValue).c_str());
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    LoadProfile();
    auto v = m_profile.Get(lpszSection, lpszEntry);
    return v ? *v : CString(lpszDefault ? lpszDefault : "");
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    LoadProfile();
    // Someone else may have changed the file since it was read: merge into its current text.
    CIniFile current;
    // If the file cannot be loaded, the cached copy stays the base for this change. Otherwise the
    // cache is replaced, so later reads also see entries written by others.
    if (current.Load(m_pszProfileName)) m_profile = current;
    // The entry is tested before the value, so a null entry removes the whole section whatever
    // lpszValue holds.
    if (!lpszEntry)
        m_profile.Remove(lpszSection, {});
    else if (!lpszValue)
        m_profile.Remove(lpszSection, lpszEntry);
    else
        m_profile.Set(lpszSection, lpszEntry, lpszValue);
    return m_profile.Save(m_pszProfileName);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) { m_templateList.push_back(pTemplate); }

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    CDocTemplate* best = nullptr;
    // Starting at noAttempt and comparing with a strict > means a template answering noAttempt is
    // never chosen, and on equal confidence the one added first wins.
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (CDocTemplate* t : m_templateList) {
        CDocument* open = nullptr;
        CDocTemplate::Confidence c = t->MatchDocType(lpszFileName, open);
        if (c == CDocTemplate::yesAlreadyOpen && open) {
            // Already open: bring its first window forward.
            if (!open->GetViews().empty())
                if (CFrameWnd* f = open->GetViews().front()->GetParentFrame()) f->ActivateFrame();
            m_strLastOpenedPath = open->GetPathName();
            return open;
        }
        if (c > bestMatch) {
            bestMatch = c;
            best = t;
        }
    }
    CDocument* doc = best ? best->OpenDocumentFile(lpszFileName) : nullptr;
    // An untitled document has an empty path and must not wipe out the folder remembered for the
    // next File > Open.
    if (doc && !doc->GetPathName().empty()) m_strLastOpenedPath = doc->GetPathName();
    return doc;
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList) m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnFileNew()
{
    if (m_templateList.empty()) return;
    m_templateList.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString name;
    if (!DoPromptFileName(name, 0, 0, TRUE, nullptr)) return;
    OpenDocumentFile(name.c_str());
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList) return FALSE;
    // With m_nStart + 2 the index is 2, the third entry, stored as File3. An id below the start
    // turns negative in the cast and is rejected. Returning FALSE lets the command go on to other
    // targets.
    int index = int(nID - m_pRecentFileList->m_nStart);
    if (index < 0 || index >= m_pRecentFileList->GetSize()) return FALSE;
    // A copy, not a reference: adding to the list while the document opens would shift the entries
    // under it.
    CString path = (*m_pRecentFileList)[index];
    if (path.empty()) return FALSE;
    // An entry that no longer opens leaves the list.
    if (!OpenDocumentFile(path.c_str())) m_pRecentFileList->Remove(index);
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    // Without a list the index is -1, and the first test below then short-circuits before the null
    // pointer is used.
    int index = m_pRecentFileList ? int(pCmdUI->m_nID - m_pRecentFileList->m_nStart) : -1;
    pCmdUI->Enable(index >= 0 && index < m_pRecentFileList->GetSize() && !(*m_pRecentFileList)[index].empty());
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD, BOOL bOpenFileDialog, CDocTemplate* pTemplate)
{
    CString filter;
    // A given template limits the filter to its own type; null offers those of every registered
    // template. A template lacking either string adds no filter.
    std::vector<CDocTemplate*> templates = pTemplate ? std::vector<CDocTemplate*>{pTemplate} : m_templateList;
    CString defaultExt;
    for (CDocTemplate* t : templates) {
        CString name, ext;
        if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt)) {
            // "Name (*.wav)" matches without regard to case, so "*.WAV" files show too.
            filter += name + "|*" + ext + "|";
            // The first extension that starts with a dot becomes the default, without the dot and
            // later in lower case: ".WAV" ends up as "wav".
            if (defaultExt.empty() && !ext.empty() && ext[0] == '.') defaultExt = ext.substr(1);
        }
    }
    filter += AfxLoadString(AFX_IDS_ALLFILTER) + "|*.*||";
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which non-ASCII bytes can be.
    for (char& c : defaultExt) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The default extension is passed only when saving; when opening, the typed name is not given
    // one here.
    CFileDialog dialog(bOpenFileDialog, bOpenFileDialog ? nullptr : defaultExt.c_str(), fileName.c_str(),
                       OFN_HIDEREADONLY | (bOpenFileDialog ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT), filter.c_str());
    if (nIDSTitle) dialog.m_strTitle = AfxLoadString(nIDSTitle);
    if (bOpenFileDialog && !m_strLastOpenedPath.empty())
        dialog.m_strInitialDir = FromQ(QFileInfo(ToQ(m_strLastOpenedPath)).absolutePath());
    // fileName is assigned only after OK, so a cancelled dialog leaves the caller's string
    // untouched.
    if (dialog.DoModal() != IDOK) return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

BOOL CWinApp::SaveAllModified()
{
    // Stops at the first template that returns FALSE; the ones after it are not asked.
    for (CDocTemplate* t : m_templateList)
        if (!t->SaveAllModified()) return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (CDocTemplate* t : m_templateList) t->CloseAllDocuments(bEndSession);
}

// Message boxes and the pump.

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    CWinApp* app = AfxGetApp();
    CString caption = app && !app->m_pszAppName.empty() ? app->m_pszAppName : AfxLoadString(AFX_IDS_APP_TITLE);
    return AfxShowMessageBox(AfxGetSafeOwnerWidget(nullptr), lpszText ? lpszText : "", caption, nType);
}

int AfxMessageBox(const CString& text, UINT nType, UINT nIDHelp) { return AfxMessageBox(text.c_str(), nType, nIDHelp); }
int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    return AfxMessageBox(AfxLoadString(nIDPrompt).c_str(), nType, nIDHelp);
}

BOOL AfxPumpMessage()
{
    if (!qApp) return FALSE;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Also FALSE when there is no main window, even if Qt is not shutting down, so a loop waiting
    // on this ends once m_pMainWnd is null.
    return !QCoreApplication::closingDown() && AfxGetMainWnd() != nullptr;
}

int AfxWinMain(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // Numbers are written and read with '.', whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    std::vector<CString> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    app->SetCommandLine(args);
    if (!app->InitInstance()) {
        // Close what start-up made (a print run's documents and frame) before leaving.
        if (CWnd* main = app->m_pMainWnd) {
            // Documents are closed while the main window still exists, and Run is never entered on
            // this path. ExitInstance supplies the exit code, so a start-up that returns FALSE can
            // still report success.
            app->CloseAllDocuments(TRUE);
            main->DestroyWindow();
        }
        return app->ExitInstance();
    }
    return app->Run();
}
