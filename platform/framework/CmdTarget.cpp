// Run-time classes, message map lookup, update state, and the string helpers.
#include "platform/framework/AfxImpl.h"

#include "platform/base/DataExchangeText.h"

#include <QApplication>
#include <QCursor>

#include <cstdarg>
#include <cstdio>
#include <vector>

// Finds handlers for commands, update requests and control notifications by walking message maps
// from the most derived class down to CCmdTarget, whose empty map ends the chain. CCmdUI::DoUpdate
// drives the update side: it sends itself through OnCmdMsg, the handler records its choice in it,
// and a control nobody answered for is enabled or disabled by whether a command handler exists.
// Small helpers for formatted strings and the wait cursor complete it.
const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

CString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring the length consumes a va_list, so the first pass works on a copy and the second
    // pass on the original.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    CString out;
    if (n > 0) {
        // One byte more for the terminator that vsnprintf writes; it is not copied into the
        // result. An empty or failed format returns an empty string.
        std::vector<char> buf(size_t(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        out.assign(buf.data(), size_t(n));
    }
    va_end(args);
    return out;
}

CString AfxFormatString1(const CString& format, const CString& arg1) { return FormatMessageArgs(format, {arg1}); }

CString AfxFormatString2(const CString& format, const CString& arg1, const CString& arg2)
{
    return FormatMessageArgs(format, {arg1, arg2});
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{AFX_MSGMAP_ENTRY::End, 0, 0, 0, nullptr, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The first matching entry decides, so a derived class's entry hides one for the same id in
    // its base.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->kind != AFX_MSGMAP_ENTRY::End; ++e) {
            if (nID < e->nID || nID > e->nLastID) continue;
            if (nCode == CN_UPDATE_COMMAND_UI) {
                if (e->kind != AFX_MSGMAP_ENTRY::UpdateUI && e->kind != AFX_MSGMAP_ENTRY::UpdateUIRange) continue;
                // With pHandlerInfo set this is only a question: the target is recorded and no
                // handler runs.
                if (pHandlerInfo) {
                    pHandlerInfo->pTarget = this;
                    return TRUE;
                }
                auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
                // Cleared first so that only this handler's ContinueRouting counts. If it asks to
                // continue, the result is FALSE and the caller may try another target; base maps
                // of this object are not searched further.
                pCmdUI->m_bContinueRouting = FALSE;
                e->pfnUpdate(this, pCmdUI);
                BOOL handled = !pCmdUI->m_bContinueRouting;
                pCmdUI->m_bContinueRouting = FALSE;
                return handled;
            }
            if ((e->kind == AFX_MSGMAP_ENTRY::Command || e->kind == AFX_MSGMAP_ENTRY::CommandRange) &&
                e->nCode == UINT(nCode)) {
                if (pHandlerInfo) {
                    pHandlerInfo->pTarget = this;
                    return TRUE;
                }
                // A handler's FALSE also ends the search in this object, leaving the next target
                // to whoever routes the command.
                return e->pfnCommand(this, nID);
            }
        }
    }
    return FALSE;
}

BOOL CCmdTarget::DispatchNotify(UINT nID, UINT nCode, NMHDR* pNMHDR, LRESULT* pResult)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->kind != AFX_MSGMAP_ENTRY::End; ++e)
            if (e->kind == AFX_MSGMAP_ENTRY::Notify && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) {
                e->pfnNotify(this, pNMHDR, pResult);
                return TRUE;
            }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    // Qt keeps override cursors on a stack, so nested calls need one EndWaitCursor for each
    // BeginWaitCursor.
    if (qApp) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CCmdTarget::EndWaitCursor()
{
    if (qApp && QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    // Records that a handler made a decision, even one equal to the default, so DoUpdate does not
    // replace it.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    m_bCheckChanged = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that called Enable and then ContinueRouting gives FALSE here, but its choice
    // stands because m_bEnableChanged is set.
    if (!bResult && bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        // Passing info makes this a lookup, so the command is not executed. An id with only an
        // ON_COMMAND entry becomes enabled; one with no entry becomes disabled.
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return bResult;
}
