// The view's picture in its window and on paper: a window without a picture shows no selection
// band either; printing into a PDF file, as "/pt FILE PDF "" OUT.pdf" does, and the page looked at
// as pdftoppm renders it: its size, its ticks, the selection inverted on it; and the command-line
// prints that fail, which say so and end with a failure status.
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

#include <cstdlib>
#include <filesystem>

namespace {

enum : UINT { IDR_PRINT_MAIN = 128, IDR_PRINT_DOC = 129 };

constexpr StringResource kStrings[] = {
    {IDR_PRINT_MAIN, "Print test"},
    {IDR_PRINT_DOC, "\nWaveD\nWaveD\nWave Files (*.wav)\n.WAV\nWaveDesk.Document\nWaveD Document"},
};
constexpr MenuEntry kMenu[] = {{MenuEntry::Popup, 0, "&File"}, {MenuEntry::Item, ID_FILE_PRINT, "&Print..."}, {MenuEntry::EndPopup}};
constexpr MenuResource kMenus[] = {{IDR_PRINT_MAIN, kMenu}};

class CPrintChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CPrintChild)
};
IMPLEMENT_DYNCREATE(CPrintChild, CMDIChildWnd)

// The program's start-up in small: the wave document and view in a main frame, then the command line.
class CPrintApp : public CWinApp {
public:
    CPrintApp() : CWinApp("PrintTest")
    {
        AfxResetResources();
        AfxRegisterResources({kStrings, kMenus, {}, {}, {}, {}, {}});
    }
    ~CPrintApp() override
    {
        if (m_pMainWnd) {
            CloseAllDocuments(TRUE);
            m_pMainWnd->DestroyWindow();
        }
    }
    BOOL InitInstance() override
    {
        AddDocTemplate(new CMultiDocTemplate(IDR_PRINT_DOC, RUNTIME_CLASS(CWaveDeskDoc), RUNTIME_CLASS(CPrintChild),
                                             RUNTIME_CLASS(CWaveDeskView)));
        auto* frame = new CMDIFrameWnd;
        if (!frame->LoadFrame(IDR_PRINT_MAIN)) return FALSE;
        m_pMainWnd = frame;
        CCommandLineInfo cmd;
        cmd.m_nShellCommand = CCommandLineInfo::FileNothing;
        ParseCommandLine(cmd);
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

// The top left two inches square of the first page of pdf rendered at dpi, or a null image.
QImage RenderPage(const std::string& pdf, int dpi)
{
    const std::string prefix = pdf + ".page";
    const std::string side = std::to_string(2 * dpi);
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
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 6);
}

bool IsBlack(QRgb c) { return qRed(c) < 96 && qGreen(c) < 96 && qBlue(c) < 96; }
bool IsInk(QRgb c) { return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200; }

QRect InkBounds(const QImage& page)
{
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
        auto* doc = dynamic_cast<CWaveDeskDoc*>(app.OpenDocumentFile(SilentWave(dir, c.name, c.channels, c.formatTag).c_str()));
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

TEST(ViewPrinting, APageIsTheClientAtPrinterPixelsWithTicksOnePrinterInchApartAndTheSelectionInverted)
{
    TempDir dir;
    CPrintApp app;
    ASSERT_TRUE(app.InitInstance());
    auto* doc = dynamic_cast<CWaveDeskDoc*>(app.OpenDocumentFile(SilentWave(dir, "silence.wav").c_str()));
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CWaveDeskView*>(doc->GetViews().front());
    view->m_hWnd->resize(600, 400);
    view->m_nFirstFrame = 0;
    view->m_nFramesPerPixel = 1;
    view->m_nSelStart = 100;
    view->m_nSelLength = 200;

    // The command-line print into a PDF file, on the view as the main frame routes it.
    const std::string pdf = dir.Path("page.pdf");
    CCommandLineInfo cmd;
    cmd.m_nShellCommand = CCommandLineInfo::FilePrintTo;
    cmd.m_strPrinterName = "PDF";
    cmd.m_strPortName = pdf;
    app.m_pCmdInfo = &cmd;
    app.m_nExitCode = 1;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    app.m_pCmdInfo = nullptr;
    EXPECT_EQ(app.m_nExitCode, 0);

    const QImage page = RenderPage(pdf, 600);
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) renders the page";
    const QRect picture = InkBounds(page);
    EXPECT_NEAR(picture.width(), 600, 1) << "one inch wide";
    EXPECT_NEAR(picture.height(), 400, 1) << "two thirds of an inch high";
    EXPECT_LT(picture.left(), 300) << "at the top left of the printable area";
    EXPECT_LT(picture.top(), 300);

    int tickColumns = 0;
    for (int x = picture.left(); x <= picture.right(); ++x) {
        bool black = false;
        for (int y = picture.top(); y < picture.top() + 4; ++y) black |= IsBlack(page.pixel(x, y));
        tickColumns += black;
    }
    EXPECT_GE(tickColumns, 1) << "a tick at the left edge";
    EXPECT_LE(tickColumns, 2) << "and none at the right edge, one inch on";

    const QPoint origin = picture.topLeft();
    EXPECT_TRUE(IsBlack(page.pixel(origin + QPoint(200, 100)))) << "inside the band, inverted";
    EXPECT_FALSE(IsInk(page.pixel(origin + QPoint(400, 100)))) << "outside it";
    EXPECT_FALSE(IsBlack(page.pixel(origin + QPoint(200, 200)))) << "the centre line inverted to white";
    EXPECT_TRUE(IsInk(page.pixel(origin + QPoint(400, 200)))) << "the centre line outside the band";
}

// The application with one mono recording open in a window 600 x 400 with a selection.
class Interactive : public ::testing::Test {
protected:
    void SetUp() override
    {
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
            if (auto* name = w->findChild<QLineEdit*>("filename"))
                name->setText(QString::fromStdString(pdf));
            if (auto* copies = w->findChild<QSpinBox*>("copies"))
                copies->setValue(2);
            qobject_cast<QDialog*>(w)->accept();
        },
        &seen);
    m_view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(seen.className, "QPrintDialog");
    const QImage page = RenderPage(pdf, 150);
    ASSERT_FALSE(page.isNull()) << "printed into the file the dialog named";
    EXPECT_NEAR(InkBounds(page).width(), 150, 1) << "600 pixels at 600 dpi, one inch";
    EXPECT_EQ(PageCount(pdf), 2) << "two copies of the one page, which a PDF file cannot make itself";
}

TEST_F(Interactive, PrintSetupChoosesTheOrientationThatPrintPreviewShowsOnItsOnePage)
{
    ModalSeen setup;
    AnswerNextModal(
        [](QWidget* w) {
            for (QRadioButton* button : w->findChildren<QRadioButton*>())
                if (button->text().remove('&') == "Landscape") button->click();
            qobject_cast<QDialog*>(w)->accept();
        },
        &setup);
    m_app.OnFilePrintSetup();
    EXPECT_EQ(setup.className, "QPageSetupDialog");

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
    const QRect picture = InkBounds(RenderPage(pdf, 600));
    EXPECT_NEAR(picture.width(), client.Width(), 1);
    EXPECT_NEAR(picture.height(), client.Height(), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 3) << "the recording, the PDF, its rendering";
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
        {"a folder that does not exist", {"/pt", "WAVE", "PDF", "", "OUT/missing/out.pdf"}, "Could not start print job"},
        {"a recording that cannot be opened", {"/pt", "OUT/missing.wav", "PDF", "", "OUT"}, ""},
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
            if (arg.starts_with("OUT")) arg = dir.Path("out.pdf") + arg.substr(3);
            args.push_back(arg);
        }
        CPrintApp app;
        app.SetCommandLine(args);
        ModalAutoAnswer answers;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(app.InitInstance()) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.ExitInstance(), 1) << c.name;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(TempDir::Read(wave), before) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.pdf"))) << c.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 1) << c.name << ": no file left behind";
    }
}

}  // namespace
