#include "WaveDeskApp.h"

#include "AppResources.h"
#include "ChildFrm.h"
#include "MainFrm.h"
#include "Resource.h"
#include "view/WaveDeskView.h"
#include "wave/WaveDeskDoc.h"

BEGIN_MESSAGE_MAP(CWaveDeskApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

CWaveDeskApp::CWaveDeskApp()
{
    // The function-local static is initialized once, so constructing another application object
    // would not register the tables again.
    static const bool registered = (AfxRegisterResources(AppResourceTables()), true);
    (void)registered;
}

BOOL CWaveDeskApp::InitInstance()
{
    Enable3dControlsStatic();
    LoadStdProfileSettings(4);

    AddDocTemplate(new CMultiDocTemplate(IDR_WAVEDTYPE, RUNTIME_CLASS(CWaveDeskDoc), RUNTIME_CLASS(CChildFrame),
                                         RUNTIME_CLASS(CWaveDeskView)));

    auto* pMainFrame = new CMainFrame;
    if (!pMainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) return FALSE;
    m_pMainWnd = pMainFrame;
    pMainFrame->DragAcceptFiles();

    // No untitled document is made at start; the files named open below, once the window shows.
    CWaveDeskCommandLineInfo cmdInfo;
    cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) return FALSE;

    m_nCmdShow = SW_SHOWMAXIMIZED;
    pMainFrame->ShowWindow(m_nCmdShow);
    pMainFrame->UpdateWindow();
    // A file that does not open is reported as from File > Open, and the others still open.
    for (const CString& file : cmdInfo.m_filesToOpen) OpenDocumentFile(file.c_str());
    return TRUE;
}

void CWaveDeskApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

void CWaveDeskCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    if (!bFlag) m_filesToOpen.emplace_back(pszParam);
    // With /p or /pt the other arguments are the printed file and the printer: the print opens them.
    if (bLast && m_nShellCommand != FileNothing) m_filesToOpen.clear();
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
