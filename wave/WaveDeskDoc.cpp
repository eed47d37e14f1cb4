#include "WaveDeskDoc.h"

#include "platform/base/TemporaryFile.h"
#include "platform/framework/App.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

IMPLEMENT_DYNCREATE(CWaveDeskDoc, CDocument)

BEGIN_MESSAGE_MAP(CWaveDeskDoc, CDocument)
END_MESSAGE_MAP()

namespace {

// However it is spelled (links, "./"), or when it is gone and the names agree.
bool SameFile(const CString& a, const CString& b)
{
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error) && !error) return true;
    return std::filesystem::absolute(a, error).lexically_normal() ==
           std::filesystem::absolute(b, error).lexically_normal();
}

// Copies source to target byte for byte. The bytes go to a temporary file beside target, which
// replaces target only once everything is written, so a failure leaves target as it was.
void CopyFileBytes(const CString& source, const CString& target)
{
    CFile input(source, CFile::modeRead | CFile::shareDenyWrite);

    std::string pattern;
    const int fd = CreateTemporaryBeside(target, pattern, target);

    try {
        CFile output(fd, pattern);
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const UINT got = input.Read(buffer.data(), UINT(buffer.size()));
            if (got == 0) break;
            output.Write(buffer.data(), got);
        }
        output.Flush();
        output.Close();
        if (std::rename(pattern.c_str(), target.c_str()) != 0)
            throw CFileException(CFileException::OsErrorToCause(errno), errno, target);
    } catch (const CFileException& e) {
        ::unlink(pattern.c_str());
        // Report the path the user chose, not the temporary one.
        throw CFileException(e.m_cause, e.m_lOsError, e.m_strFileName == pattern ? target : e.m_strFileName);
    }
}

}  // namespace

CWaveDeskDoc::CWaveDeskDoc() = default;

CWaveDeskDoc::~CWaveDeskDoc() = default;

void CWaveDeskDoc::Serialize(CArchive&) {}

BOOL CWaveDeskDoc::OnNewDocument()
{
    m_bLoaded = FALSE;
    m_pSamples.reset();
    return CDocument::OnNewDocument() ? TRUE : FALSE;
}

BOOL CWaveDeskDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    DeleteContents();
    BeginWaitCursor();
    std::unique_ptr<WaveSampleSource> source;
    try {
        source = WaveSampleSource::Open(lpszPathName);
    } catch (const CFileException& e) {
        EndWaitCursor();
        ReportSaveLoadException(lpszPathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    EndWaitCursor();

    if (!source) {
        // The path first, as a file that cannot be found is reported: with several files opened
        // at once it says which one failed.
        const CString text = CString(lpszPathName) + "\n" + AfxLoadString(IDS_NOT_A_WAVE_FILE);
        MessageBox(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }

    m_waveInfo = source->Info();
    m_pSamples = std::move(source);
    m_bLoaded = TRUE;
    m_fileIdentity = IdentifyFile(lpszPathName);
    SetPathName(lpszPathName, TRUE);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CWaveDeskDoc::ReopenSampleSource()
{
    if (GetPathName().empty()) return FALSE;
    std::unique_ptr<WaveSampleSource> source = WaveSampleSource::Open(GetPathName());
    if (!source) return FALSE;
    m_waveInfo = source->Info();
    m_pSamples = std::move(source);
    m_bLoaded = TRUE;
    return TRUE;
}

CWaveDeskDoc::FileChange CWaveDeskDoc::CheckFileOnDisk()
{
    if (GetPathName().empty() || (!m_bLoaded && !m_bFileLost)) return FileChange::None;
    const std::optional<FileIdentity> now = IdentifyFile(GetPathName());
    if (now == m_fileIdentity && (now || m_bFileLost)) return FileChange::None;
    m_fileIdentity = now;
    BOOL bReopened = FALSE;
    try {
        bReopened = now && ReopenSampleSource();
    } catch (const CFileException&) {
        // Unreadable after all: lost, as a file that is gone.
    }
    if (bReopened) {
        m_bFileLost = FALSE;
        UpdateAllViews(nullptr, kHintFileChanged);
        return FileChange::Reloaded;
    }
    if (m_bFileLost) return FileChange::None;  // still no file to show
    // A header that no longer describes the file would draw garbage: nothing is drawn instead.
    m_pSamples.reset();
    m_bLoaded = FALSE;
    m_bFileLost = TRUE;
    UpdateAllViews(nullptr, kHintFileChanged);
    return FileChange::Lost;
}

BOOL CWaveDeskDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    // A null name means the user is asked for one: Save As, or Save of an untitled document.
    if (!m_bLoaded) {
        AfxMessageBox(IDS_NOTHING_TO_SAVE, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    m_bSavingAs = !lpszPathName || !*lpszPathName;
    const BOOL bDone = CDocument::DoSave(lpszPathName, bReplace);
    m_bSavingAs = FALSE;
    return bDone;
}

BOOL CWaveDeskDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (!m_bLoaded) return FALSE;
    if (SameFile(lpszPathName, GetPathName())) {
        if (m_bSavingAs) {
            AfxMessageBox(IDS_SAVE_AS_OWN_FILE, MB_OK | MB_ICONINFORMATION);
            return FALSE;
        }
        return TRUE;  // nothing in the document differs from its file
    }
    try {
        CopyFileBytes(GetPathName(), lpszPathName);
    } catch (const CFileException& e) {
        ReportSaveLoadException(lpszPathName, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CWaveDeskDoc::GetWaveInfo(WaveFileInfo& info) const
{
    if (!m_bLoaded) return FALSE;
    info = m_waveInfo;
    return TRUE;
}
