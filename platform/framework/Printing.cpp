// Printing and print preview of views, and the printer that Print Setup, Print and Print Preview
// share for the session. The view draws each page through the printer's painter as vector lines
// and text: its client area as the window shows it, scaled to the printable width with its aspect
// kept.
#include "platform/framework/AfxImpl.h"

#include "platform/base/File.h"
#include "platform/base/TemporaryFile.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

// A PDF page is printed as a 600 dpi printer prints it (Qt would take 1200).
constexpr int kPdfDpi = 600;
// The printer that a command line names to print into the PDF file its port names.
constexpr const char* kPdfPrinterName = "PDF";

thread_local QPrinter* t_pPrinter = nullptr;

QPrinter* g_pSessionPrinter = nullptr;

// Made on first use (with no printer installed it is a PDF printer), gone with the application.
QPrinter& SessionPrinter()
{
    if (!g_pSessionPrinter) {
        g_pSessionPrinter = new QPrinter(QPrinter::HighResolution);
        qAddPostRoutine([] { delete std::exchange(g_pSessionPrinter, nullptr); });
    }
    return *g_pSessionPrinter;
}

void UsePdfResolution(QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat) printer.setResolution(kPdfDpi);
}

// Points printer at what a print from the command line names: the default printer for "/p"; for
// "/pt" the printer of that name, or for "PDF" the file its port names. Otherwise says why not.
std::optional<CString> ChooseCommandLinePrinter(QPrinter& printer, const CCommandLineInfo& cmd, const CString& exeName)
{
    if (cmd.m_nShellCommand == CCommandLineInfo::FilePrintTo) {
        if (cmd.m_strPrinterName == kPdfPrinterName) {
            if (cmd.m_strPortName.empty())
                return CString("The PDF printer prints into the file that its port names, and the port is empty.");
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(ToQ(cmd.m_strPortName));
            return std::nullopt;
        }
        if (QPrinterInfo::printerInfo(ToQ(cmd.m_strPrinterName)).isNull())
            return FormatString("There is no printer named \"%s\", so \"%s\" was not printed.",
                                cmd.m_strPrinterName.c_str(), cmd.m_strFileName.c_str());
        printer.setPrinterName(ToQ(cmd.m_strPrinterName));
        return std::nullopt;
    }
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        return FormatString("No printer is installed, so \"%s\" was not printed. To print it into a PDF file, run:\n"
                            "%s /pt \"%s\" PDF \"\" OUT.pdf",
                            cmd.m_strFileName.c_str(), exeName.c_str(), cmd.m_strFileName.c_str());
    printer.setPrinterName(defaultPrinter.printerName());
    return std::nullopt;
}

// Why the PDF file at path is not whole, or nothing: it reaches the device (fsync) and ends with
// the trailer's end-of-file marker.
std::optional<CString> IncompletePdf(const CString& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CString(std::strerror(errno));
    char tail[64] = {};
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const off_t from = std::max<off_t>(size - off_t(sizeof tail - 1), 0);
    const ssize_t got = size > 0 ? ::pread(fd, tail, sizeof tail - 1, from) : 0;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced) return CString(std::strerror(error));
    if (got <= 0 || !std::strstr(tail, "%%EOF")) return CString("the file was not written whole");
    return std::nullopt;
}

// A print into a PDF file writes a temporary file beside it, which takes the file's name only
// once the page is out, so a failed print leaves an earlier file of that name as it was.
class PdfTarget {
public:
    explicit PdfTarget(QPrinter& printer) : m_printer(printer)
    {
        if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) return;
        m_target = FromQ(printer.outputFileName());
        try {
            ::close(CreateTemporaryBeside(m_target, m_temporary, m_target));
        } catch (const CFileException& e) {
            m_error = std::strerror(static_cast<int>(e.m_lOsError));
            return;
        }
        printer.setOutputFileName(ToQ(m_temporary));
    }
    ~PdfTarget()
    {
        if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
        if (!m_target.empty()) m_printer.setOutputFileName(ToQ(m_target));
    }
    PdfTarget(const PdfTarget&) = delete;
    PdfTarget& operator=(const PdfTarget&) = delete;

    // The file the page goes to, empty for a printer; why it cannot be written, empty if it can.
    const CString& Target() const { return m_target; }
    const CString& Error() const { return m_error; }

    // Puts the page in place once the whole file is on the device: a write that failed anywhere
    // (a full file system takes what fits) leaves a file without its trailer.
    bool Commit()
    {
        if (m_temporary.empty()) return m_error.empty();
        if (std::optional<CString> why = IncompletePdf(m_temporary)) {
            m_error = *why;
            return false;
        }
        if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            m_error = std::strerror(errno);
            return false;
        }
        m_temporary.clear();
        return true;
    }

private:
    QPrinter& m_printer;
    CString m_target;
    CString m_temporary;
    CString m_error;
};

// Names the job after the document and lets the view prepare it on printer (the Print dialog,
// unless direct or a preview); FALSE when it declines.
bool PrepareJob(CView* view, QPrinter& printer, CPrintInfo& info)
{
    if (CDocument* doc = view->GetDocument()) printer.setDocName(ToQ(doc->GetTitle()));
    t_pPrinter = &printer;
    const BOOL ok = view->OnPreparePrinting(&info);
    t_pPrinter = nullptr;
    if (ok) UsePdfResolution(printer);
    return ok;
}

// Draws the pages the view gives into painter: the view's client area in the window's pixels,
// scaled to fill the printable width (or the height, where that is what limits it).
void RenderPages(CView* view, QPrinter& printer, QPainter& painter, CPrintInfo& info)
{
    CRect client;
    view->GetClientRect(&client);
    const int width = std::max(client.Width(), 1), height = std::max(client.Height(), 1);
    const double scale = std::min(double(printer.width()) / width, double(printer.height()) / height);
    painter.save();
    painter.scale(scale, scale);
    CDC dc;
    dc.m_bPrinting = TRUE;
    dc.AttachPainter(&painter, CRect(0, 0, width, height), view->GetScreenDpi(), printer.logicalDpiY() / scale);
    // A printer that cannot make copies itself (a PDF file) gets each copy's pages in turn; the
    // preview shows the pages once.
    const int copies = info.m_bPreview || printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    bool first = true;
    view->OnBeginPrinting(&dc, &info);
    for (int copy = 0; copy < copies; ++copy) {
        for (info.m_nCurPage = info.GetMinPage(); info.m_nCurPage <= info.GetMaxPage(); ++info.m_nCurPage) {
            info.m_rectDraw = CRect(0, 0, width, height);
            view->OnPrepareDC(&dc, &info);
            if (!info.m_bContinuePrinting) break;
            if (!std::exchange(first, false)) printer.newPage();
            dc.SelectClipRgn(nullptr);
            view->OnPrint(&dc, &info);
        }
    }
    view->OnEndPrinting(&dc, &info);
    painter.restore();
}

// A print from the command line says why it failed on stderr (and the program's status says it
// failed), where no box can wait for an answer that a script will never give; otherwise a box.
void ReportPrintFailure(const CString& text, bool fromCommandLine)
{
    if (!fromCommandLine) {
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const CWinApp* app = AfxGetApp();
    std::fprintf(stderr, "%s: %s\n", app ? app->m_pszExeName.c_str() : "print", text.c_str());
}

bool SameFile(const CString& a, const CString& b)
{
    std::error_code error;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    if (!t_pPrinter) return FALSE;
    if (pInfo->m_bDirect || pInfo->m_bPreview) return TRUE;
    QPrintDialog dialog(t_pPrinter, AfxGetSafeOwnerWidget(this));
    ++AfxModalDisableCount();
    int r = dialog.exec();
    --AfxModalDisableCount();
    return r == QDialog::Accepted;
}

void CView::OnFilePrint()
{
    CWinApp* app = AfxGetApp();
    const CCommandLineInfo* cmd = app ? app->m_pCmdInfo : nullptr;
    const bool fromCommandLine = cmd && (cmd->m_nShellCommand == CCommandLineInfo::FilePrint ||
                                         cmd->m_nShellCommand == CCommandLineInfo::FilePrintTo);
    CPrintInfo info;
    info.m_bDirect = fromCommandLine;
    QPrinter commandLinePrinter(QPrinter::HighResolution);
    QPrinter& printer = fromCommandLine ? commandLinePrinter : SessionPrinter();
    if (fromCommandLine) {
        if (std::optional<CString> error = ChooseCommandLinePrinter(printer, *cmd, app->m_pszExeName)) {
            ReportPrintFailure(*error, true);
            return;
        }
    }
    if (!PrepareJob(this, printer, info)) return;
    if (printer.outputFormat() == QPrinter::PdfFormat && m_pDocument &&
        SameFile(FromQ(printer.outputFileName()), m_pDocument->GetPathName())) {
        ReportPrintFailure(FormatString("The PDF file would replace \"%s\" itself, so nothing was printed.",
                                        m_pDocument->GetPathName().c_str()),
                           fromCommandLine);
        return;
    }

    PdfTarget target(printer);
    const CString startFailure = AfxLoadString(AFX_IDP_FAILED_TO_START_PRINT);
    if (!target.Error().empty()) {
        ReportPrintFailure(
            FormatString("%s\n%s: %s", startFailure.c_str(), target.Target().c_str(), target.Error().c_str()),
            fromCommandLine);
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        ReportPrintFailure(target.Target().empty()
                               ? startFailure
                               : FormatString("%s\n%s", startFailure.c_str(), target.Target().c_str()),
                           fromCommandLine);
        return;
    }
    BeginWaitCursor();
    RenderPages(this, printer, painter, info);
    const bool ended = painter.end();
    EndWaitCursor();
    if (!ended || !target.Commit()) {
        const CString why = target.Error().empty() ? CString() : ": " + target.Error();
        ReportPrintFailure(FormatString("The page could not be printed%s%s%s.", target.Target().empty() ? "" : " into ",
                                        target.Target().c_str(), why.c_str()),
                           fromCommandLine);
        return;
    }
    if (fromCommandLine) app->m_nExitCode = 0;
}

void CView::OnFilePrintPreview()
{
    CPrintInfo info;
    info.m_bPreview = TRUE;
    QPrinter& printer = SessionPrinter();
    if (!PrepareJob(this, printer, info)) return;
    QWidget* owner = AfxGetSafeOwnerWidget(this);
    QPrintPreviewDialog preview(&printer, owner);
    // The framework's preview takes the main window's place.
    if (owner) preview.setGeometry(owner->window()->geometry());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this, &info](QPrinter* p) {
        QPainter painter(p);
        CPrintInfo job = info;
        RenderPages(this, *p, painter, job);
    });
    ++AfxModalDisableCount();
    preview.exec();
    --AfxModalDisableCount();
}

void CWinApp::OnFilePrintSetup()
{
    QPageSetupDialog dialog(&SessionPrinter(), AfxGetSafeOwnerWidget(nullptr));
    ++AfxModalDisableCount();
    dialog.exec();
    --AfxModalDisableCount();
}
