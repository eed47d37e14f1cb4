// The application object and the About box.
#pragma once

#include "platform/framework/App.h"
#include "platform/framework/Dialog.h"

class CWaveDeskApp : public CWinApp {
public:
    // Named by string AFX_IDS_APP_TITLE; registers the program's resources with the layer.
    CWaveDeskApp();

    // Profile and recent files, the document template, the main frame, the command line (which
    // opens nothing by itself), then the main window maximized. FALSE ends the program.
    BOOL InitInstance() override;
    void OnAppAbout();

protected:
    DECLARE_MESSAGE_MAP()
};

// Dialog 100: program name, version and credits.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
