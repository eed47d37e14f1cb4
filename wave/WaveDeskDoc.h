// The wave document: one open WAV file, known by its path, its header record and the sample source
// that pictures read it through; it never writes to its file.
#pragma once

#include "FileIdentity.h"
#include "SampleSource.h"
#include "WaveFileInfo.h"
#include "platform/framework/DocView.h"

#include <cstdint>
#include <memory>
#include <optional>

enum : UINT {
    IDS_NOT_A_WAVE_FILE = 61446,
    IDS_NOTHING_TO_SAVE = 200,
    IDS_SAVE_AS_OWN_FILE = 201,
};

// The hint of the views' update when the document's file changed on disk (see CheckFileOnDisk).
inline constexpr LPARAM kHintFileChanged = 1;

class CWaveDeskDoc : public CDocument {
    DECLARE_DYNCREATE(CWaveDeskDoc)
public:
    CWaveDeskDoc();
    ~CWaveDeskDoc() override;

    // Stores and loads nothing: the file is the document.
    void Serialize(CArchive& ar) override;
    // An untitled document with no file.
    BOOL OnNewDocument() override;
    // Opens the file's sample source (the header walked once, no samples read but for a short
    // file's summary) and names the document after the file; every failure is reported to the user.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // Save leaves the document's file as it is. Save As writes a byte copy of it to the new path
    // (through a temporary file, so a failed copy leaves an existing file there untouched) and
    // refuses the document's own file.
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;

    // Copies the header record out; FALSE, leaving info untouched, while no file is loaded.
    BOOL GetWaveInfo(WaveFileInfo& info) const;
    // The data's frames by the header, 0 while no file is loaded.
    int64_t FrameCount() const { return m_bLoaded ? int64_t{m_waveInfo.dwFrameCount} : 0; }

    // The loaded file's samples for pictures; null while no file is loaded.
    WaveSampleSource* GetSampleSource() const { return m_pSamples.get(); }
    // Opens the document's file again (it changed on disk): a new header record, chunk list and
    // summary, and the document holds its file again if it had lost it. Leaves everything as it
    // was and throws CFileException when the file cannot be opened, and returns FALSE when it is
    // no longer a WAV file or the document has no path.
    BOOL ReopenSampleSource();

    // Compares the file on disk with the one read (FileIdentity). When it changed, reads it again;
    // when it is gone, unreadable or no longer a WAV file, drops its samples: the document then
    // holds no file (m_bLoaded FALSE, the path kept; FileLost) until a check finds it back. A
    // change updates the views with kHintFileChanged. Untitled documents never change.
    enum class FileChange { None, Reloaded, Lost };
    FileChange CheckFileOnDisk();
    // Whether the document's file was lost since it was opened.
    BOOL FileLost() const { return m_bFileLost; }

    WaveFileInfo m_waveInfo{};  // meaningful only while m_bLoaded
    BOOL m_bLoaded = FALSE;

protected:
    BOOL m_bSavingAs = FALSE;  // inside a Save As (a name was asked for)
    std::unique_ptr<WaveSampleSource> m_pSamples;
    std::optional<FileIdentity> m_fileIdentity;  // of the file when it was last looked at
    BOOL m_bFileLost = FALSE;
    DECLARE_MESSAGE_MAP()
};
