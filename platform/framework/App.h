// The application object: start-up and message loop, the profile and recent-file list, the
// document templates, the command line, message boxes and the message pump.
#pragma once

#include "platform/framework/DocView.h"
#include "platform/framework/Profile.h"

#include <vector>

// Most recently used first; paths are made absolute; the same path twice is kept once.
class CRecentFileList {
public:
    // nStart is the command id of entry 1; entries are stored as lpszEntryFormat % index (from 1).
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen = 16);
    void Add(LPCTSTR lpszPathName);
    void Remove(int nIndex);
    int GetSize() const { return m_nSize; }
    // Empty strings for unused entries.
    const CString& operator[](int nIndex) const { return m_names[nIndex]; }
    int GetCount() const;
    // The menu text of an entry without its "&n " prefix; FALSE for an unused entry.
    BOOL GetDisplayName(CString& strName, int nIndex) const;
    void ReadList();
    void WriteList();

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;

private:
    int m_nSize;
    int m_nMaxDisplayLength;
    std::vector<CString> m_names;
};

class CCommandLineInfo : public CObject {
public:
    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    // Called for each argument; bFlag when it started with '/' or '-' (removed), bLast for the
    // last one. Flags "p", "pt", "dde", "Embedding", "Automation" as the framework reads them;
    // the first other argument is the file name, then with "pt" printer, driver and port.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const char* pszParam);
    void ParseParamNotFlag(const char* pszParam);
    // Arguments other than switches taken so far: the file name, then printer, driver and port,
    // each of which may be empty ("").
    int m_nPlainParams = 0;
    void ParseLast(BOOL bLast);
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Null name: the title is string AFX_IDS_APP_TITLE. Only one application object exists at a
    // time; it needs no QApplication until InitInstance.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // The message loop, until the main window closes; returns ExitInstance's result.
    virtual int Run();
    // Writes the profile settings; returns the exit code.
    virtual int ExitInstance();
    // Idle work after the queue empties; the default updates the main frame's bars.
    virtual BOOL OnIdle(LONG lCount);

    // No-op here: the controls always look three-dimensional. TRUE.
    BOOL Enable3dControlsStatic() { return TRUE; }
    // Reads the recent-file list (nMaxMRU entries, 0 for none) and "Settings"/"PreviewPages".
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();

    void AddDocTemplate(CDocTemplate* pTemplate);
    const std::vector<CDocTemplate*>& GetDocTemplates() const { return m_templateList; }
    // An open document of that path is activated; otherwise the template opens it.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);

    // The program's arguments (from AfxWinMain, or set by tests); argv[0] excluded.
    void SetCommandLine(const std::vector<CString>& args) { m_args = args; }
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // FileNew makes an untitled document, FileOpen opens, FilePrint/FilePrintTo open, print
    // directly and return FALSE (m_nExitCode says whether the page was printed); FileNothing and
    // FileDDE do nothing. FALSE ends the program.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // The private profile: m_pszProfileName (see AfxProfilePath).
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // A null value removes the entry, a null entry the section.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);

    // Standard commands (entries for them go in the program's map, except the recent files
    // and Exit, which this class's map has).
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();
    BOOL OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    // The file dialog with the template's filter and "All Files (*.*)"; FALSE when cancelled.
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;
    CString m_pszAppName;
    // Base name of the executable, e.g. "wavedesk".
    CString m_pszExeName;
    // Full path of the profile file; set from the executable name at construction.
    CString m_pszProfileName;
    CRecentFileList* m_pRecentFileList = nullptr;
    UINT m_nNumPreviewPages = 0;
    // The command line being processed by ProcessShellCommand (printing reads the printer).
    CCommandLineInfo* m_pCmdInfo = nullptr;
    // What ExitInstance returns: 0, or 1 once a print asked for on the command line has failed.
    int m_nExitCode = 0;

protected:
    std::vector<CDocTemplate*> m_templateList;
    std::vector<CString> m_args;
    CIniFile m_profile;
    BOOL m_bProfileLoaded = FALSE;
    // The last file a document was opened from, in this session or, before any, the top of the
    // recent-file list; File > Open starts in its folder.
    CString m_strLastOpenedPath;
    void LoadProfile();
    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The profile file for an executable base name: $XDG_CONFIG_HOME (else ~/.config) / NAME.INI.
CString AfxProfilePath(const CString& exeBaseName);
// Base name of the running executable.
CString AfxGetExeBaseName();

// Makes the QApplication (numbers formatted with '.'), runs the one application object's
// InitInstance and, when it succeeds, its message loop; returns the exit code.
int AfxWinMain(int argc, char** argv);

// A message box with the application title as caption, owned by the active window.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(const CString& text, UINT nType = MB_OK, UINT nIDHelp = 0);
// The string nIDPrompt as the text.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));

// One non-blocking pass of the event loop: dispatches what is pending and returns at once.
// FALSE once the application is quitting.
BOOL AfxPumpMessage();
