// A small application for the layer's tests: one template, a view that counts commands, an MDI
// main frame with a status bar, all from tables declared here.
#pragma once

#include "platform/framework/Afx.h"

enum : UINT {
    IDR_TEST_MAIN = 128,
    IDR_TEST_DOC = 129,
    ID_TEST_VIEWCMD = 32771,
    ID_TEST_DOCCMD = 32772,
    ID_TEST_FRAMECMD = 32773,
    ID_TEST_APPCMD = 32774,
    ID_TEST_NOBODY = 32775,
    ID_TEST_GREYED = 32776,
    ID_TEST_SHARED = 32777,
};

struct CommandLog {
    std::vector<CString> calls;
    BOOL greyed = FALSE;
};
CommandLog& Log();

class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
protected:
    void OnDocCmd() { Log().calls.push_back("doc"); }
    void OnShared() { Log().calls.push_back("doc-shared"); }
    DECLARE_MESSAGE_MAP()
};

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    void OnDraw(CDC*) override { ++m_nDraws; }
    int m_nDraws = 0;

protected:
    void OnViewCmd() { Log().calls.push_back("view"); }
    void OnUpdateGreyed(CCmdUI* p) { p->Enable(Log().greyed ? FALSE : TRUE); }
    void OnGreyed() { Log().calls.push_back("greyed"); }
    DECLARE_MESSAGE_MAP()
};

class CTestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CTestChild)
};

class CTestMainFrame : public CMDIFrameWnd {
public:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CDialogBar m_wndBar;
    std::vector<UINT> m_notified;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreate(LPCREATESTRUCT lpcs) override;

protected:
    void OnFrameCmd() { Log().calls.push_back("frame"); }
    void OnShared() { Log().calls.push_back("frame-shared"); }
    DECLARE_MESSAGE_MAP()
};

class CTestApp : public CWinApp {
public:
    CTestApp();
    // Registers the template and makes the main frame.
    BOOL InitInstance() override;
    CMultiDocTemplate* m_pTemplate = nullptr;

protected:
    void OnAppCmd() { Log().calls.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};

// A WAV-named file with a few bytes, for templates that only need a path.
CString MakeTempFile(const char* name);
