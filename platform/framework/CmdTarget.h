// Run-time classes, message maps and command routing: the objects that receive commands.
#pragma once

#include "platform/framework/AfxRes.h"
#include "platform/framework/AfxTypes.h"

class CObject;
class CCmdTarget;
class CCmdUI;

// Creates objects by class, as the document template does for documents, frames and views.
struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();  // null when not dynamically creatable
    const CRuntimeClass* m_pBaseClass;
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

#define DECLARE_DYNAMIC(theClass)               \
public:                                         \
    static const CRuntimeClass class##theClass; \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(theClass) \
    DECLARE_DYNAMIC(theClass)       \
    static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(theClass, baseClass)                                                      \
    const CRuntimeClass theClass::class##theClass = {#theClass, nullptr, RUNTIME_CLASS(baseClass)}; \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                                                   \
    CObject* theClass::CreateObject() { return new theClass; }                                                     \
    const CRuntimeClass theClass::class##theClass = {#theClass, theClass::CreateObject, RUNTIME_CLASS(baseClass)}; \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

// One message map entry. Commands (menus, keys, tool bar, control clicks) match nCode and an id
// range; update entries answer "is this command enabled, checked, what does it say".
struct AFX_MSGMAP_ENTRY {
    enum Kind { End, Command, CommandRange, UpdateUI, UpdateUIRange, Notify, Marker };
    Kind kind;
    UINT nCode;  // BN_CLICKED/CN_COMMAND for commands, a notification code for Notify
    UINT nID;
    UINT nLastID;
    BOOL (*pfnCommand)(CCmdTarget*, UINT nID);  // FALSE: not handled here, the route goes on
    void (*pfnUpdate)(CCmdTarget*, CCmdUI*);
    void (*pfnNotify)(CCmdTarget*, NMHDR*, LRESULT*);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                   \
    {                                                                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                          \
    {                                                                              \
        AFX_MSGMAP_ENTRY::End, 0, 0, 0, nullptr, nullptr, nullptr                  \
    }                                                                              \
    }                                                                              \
    ;                                                                              \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]}; \
    return &map;                                                                   \
    }

// clang-format off: the entries read as the table rows they stand for, one a line
// void fn()
#define ON_COMMAND(id, fn)                 \
    {AFX_MSGMAP_ENTRY::Command,            \
     CN_COMMAND,                           \
     UINT(id),                             \
     UINT(id),                             \
     [](CCmdTarget* t, UINT) -> BOOL {     \
         static_cast<ThisClass*>(t)->fn(); \
         return TRUE;                      \
     },                                    \
     nullptr,                              \
     nullptr},
// void fn(UINT nID)
#define ON_COMMAND_RANGE(id, idLast, fn)    \
    {AFX_MSGMAP_ENTRY::CommandRange,        \
     CN_COMMAND,                            \
     UINT(id),                              \
     UINT(idLast),                          \
     [](CCmdTarget* t, UINT n) -> BOOL {    \
         static_cast<ThisClass*>(t)->fn(n); \
         return TRUE;                       \
     },                                     \
     nullptr,                               \
     nullptr},
// BOOL fn(UINT nID): FALSE passes the command on to the next target of the route, as a frame
// without bars does with View > Toolbar.
#define ON_COMMAND_EX_RANGE(id, idLast, fn)                                           \
    {AFX_MSGMAP_ENTRY::CommandRange,                                                  \
     CN_COMMAND,                                                                      \
     UINT(id),                                                                        \
     UINT(idLast),                                                                    \
     [](CCmdTarget* t, UINT n) -> BOOL { return static_cast<ThisClass*>(t)->fn(n); }, \
     nullptr,                                                                         \
     nullptr},
// void fn(CCmdUI*)
#define ON_UPDATE_COMMAND_UI(id, fn)                                      \
    {AFX_MSGMAP_ENTRY::UpdateUI,                                          \
     0,                                                                   \
     UINT(id),                                                            \
     UINT(id),                                                            \
     nullptr,                                                             \
     [](CCmdTarget* t, CCmdUI* u) { static_cast<ThisClass*>(t)->fn(u); }, \
     nullptr},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn)                        \
    {AFX_MSGMAP_ENTRY::UpdateUIRange,                                     \
     0,                                                                   \
     UINT(id),                                                            \
     UINT(idLast),                                                        \
     nullptr,                                                             \
     [](CCmdTarget* t, CCmdUI* u) { static_cast<ThisClass*>(t)->fn(u); }, \
     nullptr},
// A control notification given as WM_COMMAND: void fn()
#define ON_CONTROL(code, id, fn)           \
    {AFX_MSGMAP_ENTRY::Command,            \
     UINT(code),                           \
     UINT(id),                             \
     UINT(id),                             \
     [](CCmdTarget* t, UINT) -> BOOL {     \
         static_cast<ThisClass*>(t)->fn(); \
         return TRUE;                      \
     },                                    \
     nullptr,                              \
     nullptr},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
// A WM_NOTIFY notification: void fn(NMHDR*, LRESULT*)
#define ON_NOTIFY(code, id, fn) \
    {AFX_MSGMAP_ENTRY::Notify,  \
     UINT(code),                \
     UINT(id),                  \
     UINT(id),                  \
     nullptr,                   \
     nullptr,                   \
     [](CCmdTarget* t, NMHDR* h, LRESULT* r) { static_cast<ThisClass*>(t)->fn(h, r); }},

// Window messages reach their virtual handlers (CWnd::OnCreate, OnLButtonDown, ...) always;
// these entries only keep the map reading like the resource it mirrors.
#define AFX_MARKER_ENTRY {AFX_MSGMAP_ENTRY::Marker, 0, 0, 0, nullptr, nullptr, nullptr},
#define ON_WM_CREATE() AFX_MARKER_ENTRY
#define ON_WM_DESTROY() AFX_MARKER_ENTRY
#define ON_WM_SIZE() AFX_MARKER_ENTRY
#define ON_WM_LBUTTONDOWN() AFX_MARKER_ENTRY
#define ON_WM_LBUTTONUP() AFX_MARKER_ENTRY
#define ON_WM_MOUSEMOVE() AFX_MARKER_ENTRY
#define ON_WM_VSCROLL() AFX_MARKER_ENTRY
#define ON_WM_HSCROLL() AFX_MARKER_ENTRY
#define ON_WM_CLOSE() AFX_MARKER_ENTRY
#define ON_WM_PAINT() AFX_MARKER_ENTRY
// clang-format on

// Where a command would go, for asking "does anyone handle this".
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Looks up nID in this object's map and its bases'. nCode CN_COMMAND executes (pExtra unused),
    // CN_UPDATE_COMMAND_UI calls the update handler with pExtra as CCmdUI*; with pHandlerInfo
    // set it only tells whether a handler exists. Overrides route on to other targets.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Finds a WM_NOTIFY entry; TRUE when one handled it.
    BOOL DispatchNotify(UINT nID, UINT nCode, NMHDR* pNMHDR, LRESULT* pResult);
};

// The state of one menu item, tool bar button or dialog control while its update handler runs.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1);
    // Lets the next target on the route answer too.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Routes the update through pTarget; with no handler anywhere, disables when asked to
    // (and enables when a command handler exists).
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

    // What the handlers decided (the defaults when they said nothing).
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bCheckChanged = FALSE;
};
