// Documents, views and the document template that binds them to their frames.
#pragma once

#include "platform/framework/Frame.h"
#include "platform/framework/Gdi.h"

#include <QImage>
#include <QRegion>

#include <exception>
#include <vector>

class CFile;
class CDocTemplate;
class CView;

// What Serialize is handed; this program's documents store nothing through it.
class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* pFile, UINT nMode) : m_pFile(pFile), m_nMode(nMode) {}
    BOOL IsStoring() const { return m_nMode == store; }
    BOOL IsLoading() const { return m_nMode == load; }
    CFile* GetFile() const { return m_pFile; }

private:
    CFile* m_pFile;
    UINT m_nMode;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Makes the path absolute, titles the document with the file name and, when asked, puts it
    // at the top of the recent-file list.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_viewList; }
    // Calls OnUpdate of every view but pSender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    virtual void DeleteContents();
    // The default empties the document and clears the path and the modified flag.
    virtual BOOL OnNewDocument();
    // The default reads the file through Serialize.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // The default writes the file through Serialize.
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Closes every window of the document and deletes it (when auto-deleting).
    virtual void OnCloseDocument();
    // The load or save failure message for e (a CFileException words it after its cause:
    // invalid path or not found, access denied, disk full; else nIDPDefault).
    virtual void ReportSaveLoadException(LPCTSTR lpszPathName, const std::exception* e, BOOL bSaving, UINT nIDPDefault);
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    // Asks to save a modified document; TRUE to go on closing.
    virtual BOOL SaveModified();
    // The default closes an auto-deleting document that lost its last view, else renumbers its
    // windows (UpdateFrameCounts).
    virtual void OnChangedViewList();
    // Numbers the document's windows 1, 2... in the order they were opened when it has several,
    // none when it has one, and retitles them ("name:1", "name:2").
    void UpdateFrameCounts();
    virtual void Serialize(CArchive& ar);
    // Save (lpszPathName null: ask for a name, as Save As); bReplace renames the document.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();

    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

    BOOL m_bAutoDelete = TRUE;

protected:
    friend class CDocTemplate;
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_viewList;
    BOOL m_bModified = FALSE;
    BOOL m_bClosing = FALSE;
    DECLARE_MESSAGE_MAP()
};

// One print job's state.
struct CPrintInfo {
    BOOL m_bDirect = FALSE;  // no print dialog
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    CRect m_rectDraw;
    CString m_strPrinterName;  // empty: the default printer
    CString m_strOutputFile;   // PDF output when not empty
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
};

// A view keeps a backing image standing for its window's pixels: painting erases the invalid
// part to white and calls OnDraw with the invalid region as clip; client DCs, InvertRect and
// ScrollWindow act on the same image, and the screen only shows it.
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // A view takes the keyboard focus when clicked, so its keys reach OnKeyDown.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    virtual void OnDraw(CDC* pDC) = 0;
    // The first update after the frame is made; the default calls OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The default invalidates the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // bActivate TRUE when the view becomes the frame's active view (also again when the main
    // window regains activation), FALSE when another view takes over or the window closes.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    // The document's title.
    CString GetAccessibleName() const override;

    // Printing: OnPreparePrinting (usually DoPreparePrinting, which shows the print dialog
    // unless direct), OnBeginPrinting, OnPrint per page (the default calls OnDraw), OnEndPrinting.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    void OnFilePrint();
    void OnFilePrintPreview();

    // Self, then the document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    void Invalidate(BOOL bErase = TRUE) override;
    void InvalidateRect(const CRect* lpRect, BOOL bErase = TRUE) override;
    // Paints the invalid part of the backing image now.
    void UpdateWindow() override;
    void ScrollWindow(int xAmount, int yAmount, const CRect* lpRect = nullptr,
                      const CRect* lpClipRect = nullptr) override;
    CDC* GetDC() override;
    int ReleaseDC(CDC* pDC) override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void PostNcDestroy() override;

    // The window's pixels: the client area's size in logical pixels, at the screen's device pixel
    // ratio (its devicePixelRatio says which).
    const QImage& GetBackingImage() const { return m_image; }
    QImage& GetBackingImage() { return m_image; }
    // What is waiting to be painted.
    const QRegion& GetInvalidRegion() const { return m_invalid; }
    // Resolution the view reports for LOGPIXELSX/Y (the screen's).
    int GetScreenDpi() const;

protected:
    friend class CDocument;
    friend class CFrameWnd;
    void ResizeImage(int cx, int cy);
    void PaintBacking();
    // The image's extent in logical pixels, and the device pixel ratio the window shows at.
    QRect ImageRect() const;
    qreal WindowPixelRatio() const;
    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    bool m_bInPaintEvent = false;
    QImage m_image;
    QRegion m_invalid;
    DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };

    CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                 const CRuntimeClass* pViewClass);
    ~CDocTemplate() override;

    // Field of the document string (string nIDResource, fields split at "\n"); FALSE when empty.
    BOOL GetDocString(CString& rString, DocStringIndex index) const;
    // Null path: a new untitled document (OnNewDocument). Otherwise the frame is made first,
    // then OnOpenDocument; on failure frame and document are discarded and null is returned.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* pDocument);
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    const std::vector<CDocument*>& GetDocuments() const { return m_docList; }
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;

protected:
    std::vector<CDocument*> m_docList;
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                      const CRuntimeClass* pViewClass);
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* pDocument) override;
    // Running number of untitled documents: "WaveD1", "WaveD2"...
    UINT m_nUntitledCount = 0;
};
