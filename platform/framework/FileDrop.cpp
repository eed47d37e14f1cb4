// Files dropped from a file manager: the window takes local files and opens each through the
// application, as the framework's frame does on WM_DROPFILES.
#include "platform/framework/AfxImpl.h"
#include "platform/framework/App.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace {

std::vector<CString> LocalFiles(const QMimeData* mime)
{
    std::vector<CString> files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files.push_back(FromQ(url.toLocalFile()));
    return files;
}

class FileDropFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: return Offer(static_cast<QDropEvent*>(event));
        case QEvent::Drop:
            if (!Offer(static_cast<QDropEvent*>(event))) return false;
            // Opened once the drop has returned: a file that does not open shows its message box,
            // which must not keep the file manager waiting on the drag.
            QTimer::singleShot(0, qApp, [files = LocalFiles(static_cast<QDropEvent*>(event)->mimeData())] {
                for (const CString& file : files)
                    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(file.c_str());
            });
            return true;
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    // The files are only read: a copy, never a move the file manager would then complete.
    static bool Offer(QDropEvent* event)
    {
        if (LocalFiles(event->mimeData()).empty() || !(event->possibleActions() & Qt::CopyAction)) return false;
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return true;
    }
};

}  // namespace

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (!m_hWnd) return;
    // The filter has no meta-object of its own, so findChild would take any child for it.
    FileDropFilter* filter = nullptr;
    for (QObject* child : m_hWnd->children())
        if (auto* f = dynamic_cast<FileDropFilter*>(child)) filter = f;
    if (bAccept && !filter)
        m_hWnd->installEventFilter(new FileDropFilter(m_hWnd));
    else if (!bAccept && filter)
        delete filter;
    m_hWnd->setAcceptDrops(bAccept);
}
