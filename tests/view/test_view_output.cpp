// The view's picture in its window and on paper: a window without a picture shows no selection
// band either; printing into a PDF file, as "/pt FILE PDF "" OUT.pdf" does, and the page looked at
// as pdftoppm renders it and pdftotext reads it: its width, its lanes, its labels as text, the
// selection in inverted colours; and the command-line prints that fail, which say so on stderr
// and end with a failure status, leaving an earlier PDF as it was.
#include "TempDir.h"
#include "WavBytes.h"
#include "platform/framework/Afx.h"
#include "platform/framework/testing/ModalAnswer.h"
#include "view/WaveDeskView.h"
#include "wave/WaveDeskDoc.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <QPageLayout>
#include <QPrinter>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <vector>

namespace {

// Drives the wave view's drawing and printing through a small working application and checks the
// result pixel by pixel. CPrintApp registers its resources, builds the main frame and runs the
// command line in InitInstance; the tests then open silent recordings in it, set the view's public
// fields and send it commands. Printed pages are judged from outside the program: poppler's tools
// turn the PDF into an image or a page count, and the pixel helpers look for ink and black. Tests
// that meet a dialog must queue its answer before sending the command that opens it. The temporary
// folder is declared ahead of the application throughout, so it outlives the documents opened from
// it.
enum : UINT { IDR_PRINT_MAIN = 128, IDR_PRINT_DOC = 129 };

constexpr StringResource kStrings[] = {
    {IDR_PRINT_MAIN, "Print test"},
    {IDS_NOT_A_WAVE_FILE, "This file cannot be loaded. Maybe not a .WAV file."},
    {IDR_PRINT_DOC, "\nWaveD\nWaveD\nWave Files (*.wav)\n.WAV\nWaveDesk.Document\nWaveD Document"},
};
constexpr MenuEntry kMenu[] = {
    {MenuEntry::Popup, 0, "&File"}, {MenuEntry::Item, ID_FILE_PRINT, "&Print..."}, {MenuEntry::EndPopup}};
// The menu shares its ID with the main title string because LoadFrame is given a single ID for all
// the frame's resources.
constexpr MenuResource kMenus[] = {{IDR_PRINT_MAIN, kMenu}};

// The document template creates the child frame from its runtime class, which is why this
// otherwise plain class needs the dynamic-creation macros.
class CPrintChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CPrintChild)
};
IMPLEMENT_DYNCREATE(CPrintChild, CMDIChildWnd)

// The program's start-up in small: the wave document and view in a main frame, then the command line.
class CPrintApp : public CWinApp {
public:
    CPrintApp() : CWinApp("PrintTest")
    {
        // Many applications are built one after another in the same test process, so the tables
        // are cleared before this one registers its own.
        AfxResetResources();
        AfxRegisterResources({kStrings, kMenus, {}, {}, {}, {}, {}});
    }
    ~CPrintApp() override
    {
        // The pointer is still null when InitInstance was not run or the frame failed to load.
        // Documents are closed first, while the main frame that holds their windows still exists.
        if (m_pMainWnd) {
            CloseAllDocuments(TRUE);
            m_pMainWnd->DestroyWindow();
        }
    }
    BOOL InitInstance() override
    {
        // The template must be in place before the command line is processed, since opening a file
        // needs it to create the document, child frame and view.
        AddDocTemplate(new CMultiDocTemplate(IDR_PRINT_DOC, RUNTIME_CLASS(CWaveDeskDoc), RUNTIME_CLASS(CPrintChild),
                                             RUNTIME_CLASS(CWaveDeskView)));
        auto* frame = new CMDIFrameWnd;
        if (!frame->LoadFrame(IDR_PRINT_MAIN)) return FALSE;
        m_pMainWnd = frame;
        CCommandLineInfo cmd;
        // CCommandLineInfo starts out as FileNew, which would open an untitled document when there
        // are no arguments. Parsing replaces this value when the command line asks for a print.
        cmd.m_nShellCommand = CCommandLineInfo::FileNothing;
        ParseCommandLine(cmd);
        // After a command-line print this is FALSE, which tells the caller to end the program; the
        // tests read it as "printed, or tried to".
        return ProcessShellCommand(cmd);
    }
};

std::string SilentWave(const TempDir& dir, const char* name, int channels = 1, WORD formatTag = 1)
{
    WavLayout layout;
    layout.channels = channels;
    layout.formatTag = formatTag;
    layout.samples.assign(4000 * channels, 0);
    return dir.Write(name, WavBytes(layout));
}

// channels channels of 4000 frames each holding a constant, the even ones +16384, the odd -16384.
std::string SteadyWave(const TempDir& dir, const char* name, int channels)
{
    WavLayout layout;
    layout.channels = channels;
    for (int f = 0; f < 4000; ++f)
        for (int c = 0; c < channels; ++c) layout.samples.push_back(c % 2 ? -16384 : 16384);
    return dir.Write(name, WavBytes(layout));
}

// The width of the page a print into a PDF file fills, in pixels at dpi.
int PrintableWidth(int dpi)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(dpi);
    return printer.width();
}

// The first page of pdf rendered whole at dpi, or a null image.
QImage RenderWholePage(const std::string& pdf, int dpi)
{
    const std::string prefix = pdf + ".whole";
    const std::string command =
        "pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf + "' '" + prefix + "'";
    if (std::system(command.c_str()) != 0) return QImage();
    return QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
}

// The words pdftotext finds in pdf, each with its height in points.
std::map<std::string, double> PdfWords(const std::string& pdf)
{
    const std::string listing = pdf + ".words";
    std::map<std::string, double> words;
    if (std::system(("pdftotext -bbox '" + pdf + "' '" + listing + "'").c_str()) != 0) return words;
    const std::string text = TempDir::Read(listing);
    const std::regex word(
        R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        words[(*it)[3]] = std::stod((*it)[2]) - std::stod((*it)[1]);
    return words;
}

struct PdfWord {
    std::string text;
    double xMin, yMin, xMax;
};

// The words pdftotext finds on the first page of pdf, in points from its top left corner.
std::vector<PdfWord> PdfWordBoxes(const std::string& pdf)
{
    const std::string listing = pdf + ".boxes";
    std::vector<PdfWord> words;
    if (std::system(("pdftotext -l 1 -bbox '" + pdf + "' '" + listing + "'").c_str()) != 0) return words;
    const std::string text = TempDir::Read(listing);
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    return words;
}

// The top left two inches square of the first page of pdf rendered at dpi, or a null image.
QImage RenderPage(const std::string& pdf, int dpi)
{
    const std::string prefix = pdf + ".page";
    const std::string side = std::to_string(2 * dpi);
    // At 600 dpi the crop is 1200 pixels square. With -singlefile the tool adds only ".png" to the
    // prefix, with no page number, which gives the name loaded below.
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -x 0 -y 0 -W " + side + " -H " + side +
                                " -png -singlefile '" + pdf + "' '" + prefix + "'";
    if (std::system(command.c_str()) != 0) return QImage();
    return QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
}

// The pages of pdf as pdfinfo counts them; 0 when it cannot.
int PageCount(const std::string& pdf)
{
    const std::string listing = pdf + ".info";
    if (std::system(("pdfinfo '" + pdf + "' > '" + listing + "'").c_str()) != 0) return 0;
    const std::string text = TempDir::Read(listing);
    const size_t at = text.find("Pages:");
    // Skips the six characters of "Pages:"; atoi then passes over the padding blanks, so "Pages:
    // 2" gives 2.
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 6);
}

// The two tests differ on purpose: black needs all three channels below 96, ink just one below
// 200. A mid grey of 150 is therefore ink but not black.
bool IsBlack(QRgb c) { return qRed(c) < 96 && qGreen(c) < 96 && qBlue(c) < 96; }
bool IsInk(QRgb c) { return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200; }

QRect InkBounds(const QImage& page)
{
    // Starts as a null rectangle, which the first inked pixel replaces. A blank or null page
    // therefore returns a width and height of 0.
    QRect bounds;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (IsInk(page.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(ViewPicture, TheSelectionBandShowsOnlyWhereThereIsAPicture)
{
    TempDir dir;
    CPrintApp app;
    ASSERT_TRUE(app.InitInstance());
    struct Case {
        const char* name;
        int channels;
        WORD formatTag;
        bool picture;
    };
    const Case cases[] = {{"mono.wav", 1, 1, true}, {"stereo.wav", 2, 1, true}, {"adpcm.wav", 1, 2, false}};
    for (const Case& c : cases) {
        auto* doc =
            dynamic_cast<CWaveDeskDoc*>(app.OpenDocumentFile(SilentWave(dir, c.name, c.channels, c.formatTag).c_str()));
        ASSERT_NE(doc, nullptr);
        auto* view = dynamic_cast<CWaveDeskView*>(doc->GetViews().front());
        view->m_hWnd->resize(300, 100);
        view->m_nSelStart = 0;
        view->m_nSelLength = 1000;
        view->Invalidate();
        view->UpdateWindow();
        const QImage painted = view->GetBackingImage();
        CClientDC dc(view);
        view->DrawSelection(&dc);
        const bool banded = view->GetBackingImage() != painted;
        EXPECT_EQ(banded, c.picture) << c.name << ": the band is drawn as a repaint draws it";
    }
}

// Prints the view into pdf as "/pt FILE PDF "" pdf" does, on the view as the main frame routes it.
void PrintFromTheCommandLine(CWinApp& app, CView* view, const std::string& pdf)
{
    CCommandLineInfo cmd;
    cmd.m_nShellCommand = CCommandLineInfo::FilePrintTo;
    cmd.m_strPrinterName = "PDF";
    cmd.m_strPortName = pdf;
    app.m_pCmdInfo = &cmd;
    app.m_nExitCode = 1;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    app.m_pCmdInfo = nullptr;
}

// Rows of the page that a horizontal line crosses (three quarters of the picture's width dark),
// counted as runs: one per line.
int HorizontalLines(const QImage& page, const QRect& picture)
{
    int lines = 0;
    bool inLine = false;
    for (int y = picture.top(); y <= picture.bottom(); ++y) {
        int dark = 0;
        for (int x = picture.left(); x <= picture.right(); ++x) dark += IsInk(page.pixel(x, y));
        const bool line = dark * 4 > picture.width() * 3;
        lines += line && !inLine;
        inLine = line;
    }
    return lines;
}

TEST(ViewPrinting, APageShowsTheWindowAcrossThePrintableWidthWithEveryLaneAndLabelsAsText)
{
    for (int channels : {1, 2}) {
        TempDir dir;
        CPrintApp app;
        ASSERT_TRUE(app.InitInstance());
        auto* doc = dynamic_cast<CWaveDeskDoc*>(app.OpenDocumentFile(SteadyWave(dir, "steady.wav", channels).c_str()));
        ASSERT_NE(doc, nullptr);
        auto* view = dynamic_cast<CWaveDeskView*>(doc->GetViews().front());
        view->m_hWnd->resize(1600, 400);
        view->m_nFramesPerPixel = 1;
        view->m_nSelStart = 100;
        view->m_nSelLength = 200;
        const std::string pdf = dir.Path("page.pdf");
        PrintFromTheCommandLine(app, view, pdf);
        EXPECT_EQ(app.m_nExitCode, 0) << channels;

        const QImage page = RenderWholePage(pdf, 100);
        ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) renders the page";
        const QRect picture = InkBounds(page);
        EXPECT_NEAR(picture.width(), PrintableWidth(100), PrintableWidth(100) / 100)
            << channels << ": the printable width";
        EXPECT_NEAR(picture.height() * 1600.0 / picture.width(), 400, 8) << channels << ": the window's aspect";
        // Each lane's centre line and its steady trace, whole outside the band.
        EXPECT_EQ(HorizontalLines(page, picture), 2 * channels) << channels << " channels";

        // The band in inverted colours: its middle column dark but for the lines crossing it.
        const int x = picture.left() + picture.width() * 200 / 1600;
        int dark = 0, light = 0;
        for (int y = picture.top() + picture.height() / 8; y < picture.bottom() - picture.height() / 8; ++y)
            (IsInk(page.pixel(x, y)) ? dark : light) += 1;
        EXPECT_GT(dark, 10 * light) << channels << ": the band is dark";
        EXPECT_GT(light, 0) << channels << ": the lines in it light";

        // The ruler's labels as text of about 8 points: frames above, seconds below (8000 Hz).
        const std::map<std::string, double> words = PdfWords(pdf);
        for (const char* label : {"0", "96", "1536", "0.000000", "0.024000", "0.168000"}) {
            ASSERT_TRUE(words.count(label)) << channels << ": pdftotext finds " << label;
            EXPECT_GT(words.at(label), 6.0) << label << " is legible";
            EXPECT_LT(words.at(label), 12.0) << label;
        }
    }
}

// Labels wider than the ticks' pitch: each printed label keeps a gap to the next on its ruler, and
// none crosses the printable width's right edge (at 1 frame a pixel the last is nearly there).
TEST(ViewPrinting, PrintedLabelsKeepAGapBetweenThemAndStayInsideThePrintableWidth)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const double printableRight = printer.pageLayout().paintRect(QPageLayout::Point).right();
    for (int framesPerPixel : {1, 1000, 12800}) {
        TempDir dir;
        CPrintApp app;
        ASSERT_TRUE(app.InitInstance());
        auto* doc = dynamic_cast<CWaveDeskDoc*>(app.OpenDocumentFile(SteadyWave(dir, "steady.wav", 1).c_str()));
        ASSERT_NE(doc, nullptr);
        auto* view = dynamic_cast<CWaveDeskView*>(doc->GetViews().front());
        view->m_hWnd->resize(1600, 400);
        view->m_nFramesPerPixel = framesPerPixel;
        const std::string pdf = dir.Path("labels.pdf");
        PrintFromTheCommandLine(app, view, pdf);
        ASSERT_EQ(app.m_nExitCode, 0) << framesPerPixel;

        std::map<long, std::vector<PdfWord>> rows;  // by the words' top, to the point
        for (const PdfWord& w : PdfWordBoxes(pdf)) rows[std::lround(w.yMin)].push_back(w);
        ASSERT_EQ(rows.size(), 2u) << framesPerPixel << ": frames above, seconds below";
        for (auto& [top, row] : rows) {
            EXPECT_GE(row.size(), 4u) << framesPerPixel << ", row at " << top;
            std::sort(row.begin(), row.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
            for (size_t i = 0; i < row.size(); ++i) {
                EXPECT_LE(row[i].xMax, printableRight + 0.5) << framesPerPixel << ": " << row[i].text;
                if (i > 0) {
                    EXPECT_GE(row[i].xMin - row[i - 1].xMax, 2.5)
                        << framesPerPixel << ": " << row[i - 1].text << " and " << row[i].text;
                }
            }
        }
    }
}

// The application with one mono recording open in a window 600 x 400 with a selection.
class Interactive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so the tests can use m_view
        // without checking it.
        ASSERT_TRUE(m_app.InitInstance());
        auto* doc = dynamic_cast<CWaveDeskDoc*>(m_app.OpenDocumentFile(SilentWave(m_dir, "rec.wav").c_str()));
        ASSERT_NE(doc, nullptr);
        m_view = dynamic_cast<CWaveDeskView*>(doc->GetViews().front());
        m_view->m_hWnd->resize(600, 400);
        m_view->m_nSelStart = 0;
        m_view->m_nSelLength = 1000;
    }
    TempDir m_dir;
    CPrintApp m_app;
    CWaveDeskView* m_view = nullptr;
};

TEST_F(Interactive, FilePrintPrintsIntoThePdfFileNamedInThePrintDialog)
{
    const std::string pdf = m_dir.Path("chosen.pdf");
    ModalSeen seen;
    AnswerNextModal(
        [&](QWidget* w) {
            // With no printer installed the dialog offers a PDF file, named in its "filename" box.
            if (auto* name = w->findChild<QLineEdit*>("filename")) name->setText(QString::fromStdString(pdf));
            if (auto* copies = w->findChild<QSpinBox*>("copies")) copies->setValue(2);
            qobject_cast<QDialog*>(w)->accept();
        },
        &seen);
    m_view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(seen.className, "QPrintDialog");
    const QImage page = RenderPage(pdf, 150);
    ASSERT_FALSE(page.isNull()) << "printed into the file the dialog named";
    const QImage whole = RenderWholePage(pdf, 50);
    EXPECT_NEAR(InkBounds(whole).width(), PrintableWidth(50), 2) << "the window across the printable width";
    EXPECT_EQ(PageCount(pdf), 2) << "two copies of the one page, which a PDF file cannot make itself";
}

TEST_F(Interactive, PrintSetupChoosesTheOrientationThatPrintPreviewShowsOnItsOnePage)
{
    ModalSeen setup;
    AnswerNextModal(
        [](QWidget* w) {
            // The ampersand marking the keyboard shortcut is removed before comparing, so the
            // label matches wherever that mark stands.
            for (QRadioButton* button : w->findChildren<QRadioButton*>())
                if (button->text().remove('&') == "Landscape") button->click();
            qobject_cast<QDialog*>(w)->accept();
        },
        &setup);
    m_app.OnFilePrintSetup();
    EXPECT_EQ(setup.className, "QPageSetupDialog");

    // The starting values would all fail the checks below, so a preview dialog without the
    // expected widget cannot pass unnoticed.
    int pages = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int blackPixels = 0;
    AnswerNextModal([&](QWidget* w) {
        if (auto* preview = w->findChild<QPrintPreviewWidget*>()) {
            pages = preview->pageCount();
            orientation = preview->orientation();
            const QImage shown = preview->grab().toImage();
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) blackPixels += IsBlack(shown.pixel(x, y));
        }
        qobject_cast<QDialog*>(w)->reject();
    });
    m_view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(orientation, QPageLayout::Landscape) << "Print Setup's choice lasts for the session";
    EXPECT_GT(blackPixels, 0) << "the page shows the selection's band";
}

TEST(ViewPrinting, PrintToPdfFromTheCommandLineEndsTheProgramWithSuccess)
{
    TempDir dir;
    const std::string wave = SilentWave(dir, "rec.wav");
    const std::string pdf = dir.Path("out.pdf");
    CPrintApp app;
    app.SetCommandLine({"/pt", wave, "PDF", "", pdf});
    EXPECT_FALSE(app.InitInstance()) << "printing ends the program";
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_FALSE(app.m_pMainWnd->IsWindowVisible());
    // The hidden main window was laid out as it would show, so the page has the window's real size.
    const std::vector<CDocument*>& docs = app.GetDocTemplates().front()->GetDocuments();
    ASSERT_EQ(docs.size(), 1u);
    CRect client;
    docs.front()->GetViews().front()->GetClientRect(&client);
    EXPECT_GT(client.Width(), 300);
    EXPECT_GT(client.Height(), 100);
    const QRect picture = InkBounds(RenderWholePage(pdf, 50));
    EXPECT_NEAR(picture.width(), PrintableWidth(50), 2);
    EXPECT_NEAR(picture.height(), picture.width() * client.Height() / client.Width(), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 3)
        << "the recording, the PDF, its rendering";
}

struct FailedPrint {
    const char* name;
    std::vector<CString> args;  // "WAVE" stands for the recording, "OUT" for a PDF path in the folder
    const char* says;
};

TEST(ViewPrinting, APrintFromTheCommandLineThatFailsSaysWhyAndEndsWithFailure)
{
    std::vector<FailedPrint> cases = {
        {"no port for the PDF printer", {"/pt", "WAVE", "PDF", "", ""}, "port"},
        {"an unknown printer", {"/pt", "WAVE", "No Such Printer", "", "OUT"}, "no printer named"},
        {"the recording as the PDF file", {"/pt", "WAVE", "PDF", "", "WAVE"}, "would replace"},
        {"a folder that does not exist",
         {"/pt", "WAVE", "PDF", "", "OUT/missing/out.pdf"},
         "Could not start print job"},
        {"a recording that cannot be opened", {"/pt", "OUT/missing.wav", "PDF", "", "OUT"}, "missing.wav"},
        {"a file that is not a recording", {"/pt", "TEXT", "PDF", "", "OUT"}, "cannot be loaded"},
        {"a FIFO that nobody writes to", {"/pt", "FIFO", "PDF", "", "OUT"}, "pipe.wav is not a regular file"},
    };
    if (QPrinterInfo::availablePrinters().isEmpty())
        cases.push_back({"no printer installed", {"/p", "WAVE"}, "No printer is installed"});
    for (const FailedPrint& c : cases) {
        TempDir dir;
        const std::string wave = SilentWave(dir, "rec.wav");
        const std::string before = TempDir::Read(wave);
        std::vector<CString> args;
        for (CString arg : c.args) {
            if (arg == "WAVE") arg = wave;
            if (arg == "TEXT")
                arg = dir.Write("notes.wav", "notes, not samples, and more than thirty-six bytes of them");
            if (arg == "FIFO") {
                arg = dir.Path("pipe.wav");
                ::mkfifo(arg.c_str(), 0600);
            }
            if (arg.starts_with("OUT")) arg = dir.Path("out.pdf") + arg.substr(3);
            args.push_back(arg);
        }
        CPrintApp app;
        app.SetCommandLine(args);
        ModalAutoAnswer answers;
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(app.InitInstance()) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answers.count(), 0) << c.name << ": no box waits for an answer";
        EXPECT_FALSE(app.m_pMainWnd->IsWindowVisible()) << c.name;
        EXPECT_EQ(app.ExitInstance(), 1) << c.name;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(TempDir::Read(wave), before) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.pdf"))) << c.name;
        const bool made = c.args[1] == "TEXT" || c.args[1] == "FIFO";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), made ? 2 : 1)
            << c.name << ": no file left behind";
    }
}

// A file system that takes no more than a few kilobytes (a file size limit stands for it): every
// write of the page is checked, the earlier PDF stays as it was and the print fails.
TEST(ViewPrinting, APrintThatCannotBeWrittenWholeKeepsTheEarlierPdf)
{
    TempDir dir;
    const std::string wave = SteadyWave(dir, "rec.wav", 2);
    const std::string pdf = dir.Write("out.pdf", "the earlier PDF");
    CPrintApp app;
    app.SetCommandLine({"/pt", wave, "PDF", "", pdf});
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit before = limit;
    limit.rlim_cur = 4096;
    // A write past the limit then fails with EFBIG, as one into a full file system with ENOSPC.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    testing::internal::CaptureStderr();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_FALSE(app.InitInstance());
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(app.ExitInstance(), 1);
    EXPECT_NE(said.find("could not be printed into " + pdf), std::string::npos) << said;
    EXPECT_EQ(TempDir::Read(pdf), "the earlier PDF");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 2)
        << "no temporary file left behind";
}

}  // namespace
