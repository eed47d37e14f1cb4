// Documents: path and title, views, saving and closing, the load and save failure reports.
#include "platform/framework/AfxImpl.h"

#include "platform/base/File.h"

#include <QFileInfo>

// Loads, saves and closes documents, and keeps each document and its views pointing at one
// another. Opening and saving hand an open CFile to Serialize inside a CArchive, and turn a
// CFileException into a message box and a FALSE result. AddView and RemoveView update both ends of
// the link, then call OnChangedViewList, which renumbers the windows or, by default, closes an
// auto-deleting document that lost its last view. OnCloseDocument destroys the windows first and
// the document last, with m_bClosing and m_bAutoDelete guarding that teardown against re-entry.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views outliving their document must not call back into it.
    for (CView* v : m_viewList) v->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    for (CView* v : m_viewList)
        if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    QFileInfo info(ToQ(lpszPathName));
    m_strPathName = FromQ(info.absoluteFilePath());
    SetTitle(FromQ(info.fileName()).c_str());
    if (bAddToMRU)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName.c_str());
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // Walks a copy, because an OnUpdate that adds or removes a view would invalidate iterators
    // into m_viewList.
    for (CView* pView : std::vector<CView*>(m_viewList))
        if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
}

void CDocument::AddView(CView* pView)
{
    m_viewList.push_back(pView);
    // Set before the change is announced: the frames retitled from there find the document through
    // their active view.
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    std::erase(m_viewList, pView);
    pView->m_pDocument = nullptr;
    // Must stay last: losing the last view can delete this document, so callers must not count on
    // it afterwards either.
    OnChangedViewList();
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFile file;
    CFileException fe;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    // Reached only once the file is open, so a path that cannot be opened leaves the present
    // contents untouched.
    DeleteContents();
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        file.Close();
    } catch (const CFileException& e) {
        // Abort rather than Close, since Close is inside the try and may itself be what threw.
        file.Abort();
        DeleteContents();
        ReportSaveLoadException(lpszPathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    CFile file;
    CFileException fe;
    if (!file.Open(lpszPathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // Closing inside the try makes an error raised at this point count as a failed save, so
        // the modified flag stays set.
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        ReportSaveLoadException(lpszPathName, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // A call that arrives while the windows are coming down returns here, so the teardown runs
    // once.
    if (m_bClosing) return;
    m_bClosing = TRUE;
    BOOL bAutoDelete = m_bAutoDelete;
    // Closing the windows must not delete the document under this loop.
    m_bAutoDelete = FALSE;
    // One frame may hold several of the views, so the front is read afresh each round instead of
    // iterating over a shrinking list.
    while (!m_viewList.empty()) {
        CView* v = m_viewList.front();
        CFrameWnd* f = v->GetParentFrame();
        if (f)
            f->DestroyWindow();
        else
            v->DestroyWindow();
        // A view still in front after its window went is taken off by hand; otherwise the loop
        // would not end.
        if (!m_viewList.empty() && m_viewList.front() == v) RemoveView(v);
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    m_bClosing = FALSE;
    // A document with the flag FALSE survives here, emptied and without views. Otherwise no member
    // may be touched after this.
    if (m_bAutoDelete) delete this;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, const std::exception* e, BOOL bSaving, UINT nIDPDefault)
{
    UINT nIDP = nIDPDefault;
    CString prompt;
    // Another exception type, or a null e, keeps nIDPDefault and adds no file name. An
    // accessDenied while saving gives AFX_IDP_FAILED_ACCESS_WRITE.
    if (const auto* fe = dynamic_cast<const CFileException*>(e)) {
        switch (fe->m_cause) {
        case CFileException::fileNotFound:
        case CFileException::badPath: nIDP = AFX_IDP_FAILED_INVALID_PATH; break;
        case CFileException::diskFull: nIDP = AFX_IDP_FAILED_DISK_FULL; break;
        case CFileException::accessDenied:
            nIDP = bSaving ? AFX_IDP_FAILED_ACCESS_WRITE : AFX_IDP_FAILED_ACCESS_READ;
            break;
        default: break;
        }
        prompt = fe->m_strFileName.empty() ? CString(lpszPathName ? lpszPathName : "") : fe->m_strFileName;
    }
    CString text = AfxLoadString(nIDP);
    if (!prompt.empty()) text = AfxFormatString1(text, prompt);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame)
{
    // Another frame still shows the document, so this one may close without the question being
    // asked.
    for (CView* v : m_viewList)
        if (v->GetParentFrame() != pFrame) return TRUE;
    return SaveModified();
}

BOOL CDocument::SaveModified()
{
    if (!IsModified()) return TRUE;
    CString name = m_strPathName.empty() ? m_strTitle : FromQ(QFileInfo(ToQ(m_strPathName)).fileName());
    switch (AfxMessageBox(AfxFormatString1(AfxLoadString(AFX_IDP_ASK_TO_SAVE), name),
                          MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return FALSE;
    // A cancelled name prompt or a failed write returns FALSE, which stops the closing as Cancel
    // does.
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

void CDocument::OnChangedViewList()
{
    if (m_viewList.empty() && m_bAutoDelete && !m_bClosing) {
        OnCloseDocument();
        // By default the document has deleted itself by now, so UpdateFrameCounts must not run.
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    // A view's frame is known before its window exists (a window being made adds its view first).
    std::vector<CFrameWnd*> frames;
    for (CView* v : m_viewList)
        if (CFrameWnd* f = v->m_pFrame; f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    // Three views in two frames count as two windows, numbered 1 and 2; a single frame gets 0.
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i]->m_nWindow = frames.size() > 1 ? int(i) + 1 : 0;
        frames[i]->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : "";
    if (newName.empty()) {
        CDocTemplate* t = GetDocTemplate();
        newName = m_strPathName.empty() ? m_strTitle : m_strPathName;
        CString ext;
        // The extension is appended as it stands, so it must bring its own dot: "Wave1" and ".wav"
        // give "Wave1.wav". A name that already has a suffix is kept.
        if (t && t->GetDocString(ext, CDocTemplate::filterExt) && QFileInfo(ToQ(newName)).suffix().isEmpty())
            newName += ext;
        CWinApp* app = AfxGetApp();
        if (!app || !app->DoPromptFileName(newName, 0, 0, FALSE, t)) return FALSE;
    }
    if (!OnSaveDocument(newName.c_str())) return FALSE;
    // Renamed only after a successful write; with bReplace FALSE the document keeps its old path
    // and title.
    if (bReplace) SetPathName(newName.c_str());
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    if (m_strPathName.empty()) return DoSave(nullptr);
    return DoSave(m_strPathName.c_str());
}

void CDocument::OnFileClose()
{
    if (!SaveModified()) return;
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }
