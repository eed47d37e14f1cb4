// Reading the command line as the framework does, and carrying out its shell command.
#include "platform/framework/AfxImpl.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScreen>

#include <cstring>
#include <strings.h>
#include <utility>

namespace {

// '/' also starts every absolute path here, so after '/' only the framework's switch names
// count as switches; anything else is a file name. '-' always starts a switch.
bool IsSwitchName(const char* s)
{
    return std::strcmp(s, "p") == 0 || std::strcmp(s, "pt") == 0 || std::strcmp(s, "dde") == 0 ||
           strcasecmp(s, "Embedding") == 0 || strcasecmp(s, "Automation") == 0;
}

// The page has the size of the view's window, so a print from the command line lays the main
// window out at the size it shows with (maximized) while nothing of it reaches the screen; the
// document window then gets the size it would have there.
class OffScreenLayout {
public:
    explicit OffScreenLayout(CWnd* pMainWnd) : m_window(pMainWnd ? pMainWnd->m_hWnd : nullptr)
    {
        if (!m_window) return;
        m_window->setAttribute(Qt::WA_DontShowOnScreen);
        if (QScreen* screen = m_window->screen()) m_window->setGeometry(screen->availableGeometry());
        m_window->show();
    }
    ~OffScreenLayout()
    {
        if (!m_window) return;
        m_window->hide();
        m_window->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    OffScreenLayout(const OffScreenLayout&) = delete;
    OffScreenLayout& operator=(const OffScreenLayout&) = delete;

    // Lays out what was added since (the document window and its view).
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

private:
    QPointer<QWidget> m_window;
};

}  // namespace

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* pszParam)
{
    // Shell switches match case, the automation ones do not.
    if (std::strcmp(pszParam, "pt") == 0) {
        m_nShellCommand = FilePrintTo;
    } else if (std::strcmp(pszParam, "p") == 0) {
        m_nShellCommand = FilePrint;
    } else if (std::strcmp(pszParam, "dde") == 0) {
        m_nShellCommand = FileDDE;
    } else if (strcasecmp(pszParam, "Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (strcasecmp(pszParam, "Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const char* pszParam)
{
    const int index = m_nPlainParams++;
    if (index == 0)
        m_strFileName = pszParam;
    else if (m_nShellCommand != FilePrintTo)
        return;
    else if (index == 1)
        m_strPrinterName = pszParam;
    else if (index == 2)
        m_strDriverName = pszParam;
    else if (index == 3)
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    if (!bLast) return;
    if (m_nShellCommand == FileNew && !m_strFileName.empty()) m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (size_t i = 0; i < m_args.size(); ++i) {
        const CString& arg = m_args[i];
        BOOL bLast = i + 1 == m_args.size();
        bool flag = !arg.empty() && (arg[0] == '-' || (arg[0] == '/' && IsSwitchName(arg.c_str() + 1)));
        rCmdInfo.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag, bLast);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!m_templateList.empty() && !m_templateList.front()->OpenDocumentFile(nullptr)) return FALSE;
        return TRUE;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(rCmdInfo.m_strFileName.c_str()) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Printing from the command line ends the program, with status 0 only once the view's
        // print has put the page out (a file that does not open is reported by its document).
        {
            m_nCmdShow = SW_HIDE;
            m_nExitCode = 1;
            // Nobody answers a box: what would ask is said on stderr (the status says it failed).
            const bool unattended = std::exchange(AfxUnattended(), true);
            OffScreenLayout layout(m_pMainWnd);
            if (OpenDocumentFile(rCmdInfo.m_strFileName.c_str())) {
                layout.Settle();
                m_pCmdInfo = &rCmdInfo;
                if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
                    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_PRINT_DIRECT, 0), 0);
                m_pCmdInfo = nullptr;
            }
            AfxUnattended() = unattended;
            return FALSE;
        }
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::AppUnregister:
    case CCommandLineInfo::FileNothing:
    default: return TRUE;
    }
}
