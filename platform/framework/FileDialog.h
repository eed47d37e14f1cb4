// The system's Open and Save As file dialogs, as the framework's CFileDialog offers them.
#pragma once

#include "platform/framework/AfxTypes.h"

class CWnd;

// Flags of the file dialog that this layer honours.
enum : DWORD {
    OFN_READONLY = 0x00000001,
    OFN_OVERWRITEPROMPT = 0x00000002,  // Save As asks before an existing file is replaced
    OFN_HIDEREADONLY = 0x00000004,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
};

class CFileDialog {
public:
    // lpszFilter is the framework's form: description and pattern pairs, each ended by '|', the
    // list by a further '|' ("Wave Files (*.wav)|*.wav||"); blanks around either are ignored and
    // "*.*" means every file. lpszDefExt (no dot) is appended to a name typed without one.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    // Shows the dialog modally over its owner, in m_strInitialDir if set, else in the folder of
    // the last file chosen (unless lpszFileName names a folder); IDOK with a file chosen,
    // IDCANCEL otherwise.
    int DoModal();
    // The chosen file's full path, absolute.
    CString GetPathName() const { return m_strPathName; }

    CString m_strTitle;  // empty: "Open" or "Save As"
    CString m_strInitialDir;
    DWORD m_dwFlags;

private:
    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName;
    CString m_strFilter;
    CWnd* m_pParentWnd;
    CString m_strPathName;
};
