// Reading the command line as the framework does.
#include "platform/framework/App.h"

#include <cstring>
#include <strings.h>

namespace {

// '/' also starts every absolute path here, so after '/' only the framework's switch names
// count as switches; anything else is a file name. '-' always starts a switch.
bool IsSwitchName(const char* s)
{
    return std::strcmp(s, "p") == 0 || std::strcmp(s, "pt") == 0 || std::strcmp(s, "dde") == 0 ||
           strcasecmp(s, "Embedding") == 0 || strcasecmp(s, "Automation") == 0;
}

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
    if (m_strFileName.empty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.empty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.empty())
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
