// Document templates: the document string, making documents with their frames and views.
#include "platform/framework/AfxImpl.h"

#include <QFileInfo>

#include <sys/stat.h>

// Creates documents with their frames and views, and keeps a list of the documents belonging to
// each template. OpenDocumentFile runs the sequence: the document is created and listed, a frame
// is loaded with the view class in its context, the document is then initialised or read, and the
// views get their first update last. Objects come from runtime classes, so a missing or unsuitable
// class shows up as null at run time. The list and each document's m_pDocTemplate must change
// together.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    m_strDocStrings = AfxLoadString(nIDResource);
}

// The documents are not deleted here; clearing their pointer keeps those that outlive the template
// from reaching a dead object.
CDocTemplate::~CDocTemplate()
{
    for (CDocument* d : m_docList) d->m_pDocTemplate = nullptr;
}

// The string is a row of fields separated by newlines, and index is the number of newlines to
// skip. In "A\nB\n\nD", index 1 gives "B", index 2 is empty and index 4 lies past the end; the
// last two both return FALSE with rString empty.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    // While the string kept from construction is empty, the resource is looked up again on each
    // call.
    CString all = m_strDocStrings.empty() ? AfxLoadString(m_nIDResource) : m_strDocStrings;
    size_t start = 0;
    for (int i = 0; i < int(index); ++i) {
        size_t nl = all.find('\n', start);
        if (nl == CString::npos) {
            rString.clear();
            return FALSE;
        }
        start = nl + 1;
    }
    size_t end = all.find('\n', start);
    rString = all.substr(start, end == CString::npos ? CString::npos : end - start);
    return !rString.empty();
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* obj = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* doc = dynamic_cast<CDocument*>(obj);
    // An object of another class fails the cast and is deleted through obj, so it does not leak.
    if (!doc) {
        delete obj;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // The context is a local, so the frame and view may use it only while LoadFrame runs.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* obj = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(obj);
    if (!frame) {
        delete obj;
        return nullptr;
    }
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame))
        child->m_nIDMenu = AfxFindMenu(m_nIDResource) ? m_nIDResource : 0;
    // A failed load destroys the window, which deletes the frame.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name;
    if (!GetDocString(name, docName)) name = AfxLoadString(AFX_IDS_UNTITLED);
    pDocument->SetTitle(name.c_str());
}

// A document already open under this path wins over the extension test. Paths are compared as
// absolute text, without resolving symbolic links. The extension ignores case, so with ".txt" the
// file "NOTES.TXT" is native; a template without an extension answers foreign.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    QString path = QFileInfo(ToQ(lpszPathName)).absoluteFilePath();
    for (CDocument* d : m_docList)
        if (!d->GetPathName().empty() && ToQ(d->GetPathName()) == path) {
            rpDocMatch = d;
            return yesAlreadyOpen;
        }
    CString ext;
    if (GetDocString(ext, filterExt) && path.endsWith(ToQ(ext), Qt::CaseInsensitive)) return yesAttemptNative;
    return yesAttemptForeign;
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    m_docList.push_back(pDoc);
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    std::erase(m_docList, pDoc);
    pDoc->m_pDocTemplate = nullptr;
}

BOOL CDocTemplate::SaveAllModified()
{
    // Loops over a copy, since saving may change the list. The first refusal stops the loop, and
    // documents saved before it stay saved.
    for (CDocument* d : std::vector<CDocument*>(m_docList))
        if (!d->SaveModified()) return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Closing usually shortens the list, so the front is taken afresh each time. Afterwards d may
    // be deleted: it is only compared as a pointer, and passed on only if still listed. Without
    // that removal the loop would not end.
    while (!m_docList.empty()) {
        CDocument* d = m_docList.front();
        d->OnCloseDocument();
        // A document that does not delete itself leaves the list here.
        if (!m_docList.empty() && m_docList.front() == d) RemoveDocument(d);
    }
}

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                                     const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{}

// With the name "Sheet" the first two documents are "Sheet1" and "Sheet2". Each template counts
// for itself, and a number is used up even if the new document then fails.
void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name;
    if (GetDocString(name, docName)) {
        name += std::to_string(++m_nUntitledCount);
    } else {
        name = AfxLoadString(AFX_IDS_UNTITLED);
    }
    pDocument->SetTitle(name.c_str());
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    // A folder, device, pipe or socket is no document (and opening a pipe would wait for a writer):
    // said as such, by name, not as a read or sharing error. What does not exist is the document's
    // to report.
    if (struct stat st{}; lpszPathName && ::stat(lpszPathName, &st) == 0 && !S_ISREG(st.st_mode)) {
        AfxMessageBox(AfxFormatString1(AfxLoadString(AFX_IDP_FAILED_NOT_A_FILE), lpszPathName), MB_ICONEXCLAMATION);
        return nullptr;
    }
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    // The frame comes first, as the framework makes it; a failed open discards both.
    BOOL autoDelete = doc->m_bAutoDelete;
    // While the frame is being made, losing a view must not delete the document, because the
    // failure branch below deletes it itself. The flag is restored before the document is filled,
    // as the later failure paths rely on it.
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        delete doc;
        return nullptr;
    }
    if (!lpszPathName) {
        // The title is set first, so OnNewDocument can still replace it.
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow();
            return nullptr;
        }
    } else {
        doc->BeginWaitCursor();
        BOOL opened = doc->OnOpenDocument(lpszPathName);
        doc->EndWaitCursor();
        if (!opened) {
            // Destroying the frame removes the last view, which deletes the document.
            frame->DestroyWindow();
            return nullptr;
        }
        // The path is recorded only after a successful read.
        doc->SetPathName(lpszPathName);
    }
    // Comes last so that the views first update from a filled document.
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
