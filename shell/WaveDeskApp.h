// The application object and the About box.
#pragma once

#include "platform/framework/App.h"
#include "platform/framework/Dialog.h"

#include <vector>

class CWaveDeskApp : public CWinApp {
public:
    // Named by string AFX_IDS_APP_TITLE; registers the program's resources with the layer.
    CWaveDeskApp();

    // Profile and recent files, the document template, the main frame, the command line, the main
    // window maximized, then each file named on the command line in its own window, as File > Open
    // opens it. FALSE ends the program.
    BOOL InitInstance() override;
    void OnAppAbout();

protected:
    DECLARE_MESSAGE_MAP()
};

// The framework's reading of the command line, which keeps only the first file name, and beside it
// every file named when no print is asked for.
class CWaveDeskCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;
    // The files to open once the main window shows, in the order given.
    std::vector<CString> m_filesToOpen;
};

// Dialog 100: program name, version and credits.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
