// Frame windows: the MDI main frame on a QMainWindow with a QMdiArea, its document windows,
// menus and accelerators from tables, and the routing of commands.
#pragma once

#include "platform/framework/ControlBars.h"
#include "platform/framework/Resources.h"
#include "platform/framework/Wnd.h"

#include <memory>
#include <vector>

class CDocument;
class CDocTemplate;
class CView;
class CMDIChildWnd;
class QMainWindow;
class QMdiArea;
class QMenu;
class QMenuBar;

// What a new frame needs to make its view.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    static const CRect rectDefault;

    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the window with the title string, menu, accelerators and icon of nIDResource.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The default makes the view of the creation context (OnCreateClient).
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    virtual CView* GetActiveView() const { return m_pViewActive; }
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual CDocument* GetActiveDocument();
    // Makes the views' first update and shows the frame.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }
    // This window's number among its document's windows, 0 while it is the only one.
    int m_nWindow = 0;

    // Status bar message pane; nID a string id (its prompt before "\n").
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    // What the message pane shows from now on while no prompt is up (a prompt of a menu item or
    // button under the mouse covers it for as long as it is there); empty restores "Ready".
    void SetIdleMessageText(const CString& text);

    void EnableDocking(DWORD dwDockStyle);
    // Docks at the bar's CBRS_ALIGN side (nDockBarID 0: its own); a bottom bar sits above the
    // status bar.
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, const CRect* lpRect = nullptr);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID) const;

    // Route: active view (then its document), this frame, the application. A command from a menu,
    // key or tool bar runs only if its update says enabled; nothing on the route = disabled.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Whether the command would run now (the update route; tests and the layer's menus).
    BOOL IsCommandEnabled(UINT nID);
    // Sends a command as a menu item would; FALSE when it was disabled or nobody handled it.
    BOOL SendCommand(UINT nID);
    // Brings the tool bar and dialog bars up to date (done on idle by the layer, and after
    // AfxCommandStatesChanged).
    virtual void OnIdleUpdateCmdUI();
    // Finds the accelerator for a virtual key with FCONTROL/FSHIFT/FALT flags and sends its
    // command; FALSE when no entry matches.
    BOOL TranslateAccelerator(UINT vk, BYTE flags);

    void OnClose() override;
    void PostNcDestroy() override;

    BOOL OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);

    // The Qt main window of a top-level frame, null for document windows.
    QMainWindow* GetMainWindow() const { return m_pMainWindow; }

protected:
    friend class CControlBar;
    friend class CToolBar;
    friend class CStatusBar;
    friend class CDialogBar;
    friend class CView;
    friend class CDocTemplate;
    void BuildMenus(UINT nIDResource);
    void ShowMenu(UINT nIDMenu);
    void InstallAccelerators(UINT nIDResource);
    void UpdateMenu(QMenu* menu);

    QMainWindow* m_pMainWindow = nullptr;
    CView* m_pViewActive = nullptr;
    // The views CreateView made: Qt deletes a frame before the views inside it, so they are told.
    std::vector<CView*> m_views;
    CString m_strTitle;
    UINT m_nIDResource = 0;
    UINT m_nIDMenuShown = 0;
    DWORD m_dwDockStyle = 0;
    std::vector<CControlBar*> m_bars;
    const AccelResource* m_pAccel = nullptr;
    // Menus built from the tables, by menu id (private to the layer).
    std::shared_ptr<struct AfxFrameMenus> m_pMenus;
    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // The main window: menu nIDResource while no document window is open, a document
    // template's menu while one is active.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // The MDI client area that holds the document windows; its client rect is where they are placed.
    CWnd* GetMDIClient() { return &m_wndMDIClient; }
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDICascade();
    void MDITile(int nType = 0);
    void MDIIconArrange();
    void MDINext();
    void MDIPrev();
    // The document-window keys the window system gives every MDI frame: Ctrl+F6 activates the next
    // window, Ctrl+Shift+F6 the previous one, Ctrl+F4 closes the active one as its close box does.
    // FALSE for any other key (vk a virtual key, flags FCONTROL/FSHIFT/FALT).
    BOOL TranslateMDISysAccel(UINT vk, BYTE flags);
    // Open document windows, oldest first.
    std::vector<CMDIChildWnd*> GetChildFrames() const;

    CFrameWnd* GetActiveFrame() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnClose() override;

    void OnWindowNew();
    BOOL OnMDIWindowCmd(UINT nID);
    void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);

protected:
    friend class CFrameWnd;
    friend class CMDIChildWnd;
    void ChildActivated(CMDIChildWnd* pChild);
    void ChildClosing(CMDIChildWnd* pChild);
    void RebuildWindowMenu(QMenu* menu);

    QMdiArea* m_pMdiArea = nullptr;
    CWnd m_wndMDIClient;
    CMDIChildWnd* m_pActiveChild = nullptr;
    std::vector<CMDIChildWnd*> m_children;
    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Makes the document window inside pParentWnd's MDI client area at rect (client coordinates
    // of the MDI client, outer frame; rectDefault lets the area choose). Overrides may change
    // the rect and call the base.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const CRect& rect = rectDefault,
                        CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // Calls Create with rectDefault and the application's main frame as parent.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnClose() override;
    BOOL DestroyWindow() override;
    // The outer rectangle in the MDI client area's coordinates.
    void GetFrameRect(CRect* lpRect) const;
    // The document template's menu id this window shows (set by the template).
    UINT m_nIDMenu = 0;

protected:
    CMDIFrameWnd* m_pMDIFrame = nullptr;
    DECLARE_MESSAGE_MAP()
};

// Call when something a command's update handler reads has changed (a selection, a scroll or zoom,
// a play starting or ending, a file loaded): the main frame's tool bar and dialog bars are brought
// up to date as soon as the current message is handled, not at the next idle poll, so no button
// lags the state it shows. Calls before that update join into one, so it is cheap to call often.
// Menus need no call: they are updated each time they open.
void AfxCommandStatesChanged();
