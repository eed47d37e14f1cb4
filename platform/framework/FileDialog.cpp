#include "platform/framework/FileDialog.h"

#include "platform/framework/AfxImpl.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace {

CString Trim(const CString& s)
{
    const size_t first = s.find_first_not_of(" \t");
    // The test for an all-blank string is needed because substr throws when its start is npos.
    return first == CString::npos ? CString() : s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

// "Name (*.a)|*.a|All Files (*.*)|*.*||" as Qt's filters: "Name (*.a)", "All Files (*)".
QStringList QtFilters(const CString& filter)
{
    QStringList filters;
    std::vector<CString> parts;
    for (size_t from = 0; from < filter.size();) {
        const size_t bar = filter.find('|', from);
        const size_t end = bar == CString::npos ? filter.size() : bar;
        parts.push_back(Trim(filter.substr(from, end - from)));
        from = end + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        QString patterns = ToQ(parts[i + 1]).replace(QStringLiteral("*.*"), QStringLiteral("*")).replace(';', ' ');
        QString description = ToQ(parts[i]).replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        // Qt reads the patterns from the description's last parentheses.
        if (!description.endsWith(QStringLiteral("(") + patterns + QStringLiteral(")")))
            description += QStringLiteral(" (") + patterns + QStringLiteral(")");
        filters << description;
    }
    return filters;
}

// The folder of the last file chosen in any file dialog; the next one opens there, as the window
// system's dialogs do within one program.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

// Qt sizes the detail view's columns for "128.88 GB", "mp3Folder" and a short American date, so
// sizes in KiB, types such as "WAV audio" and dates in this locale came out elided. Once the folder
// is listed those columns take the width of what they show, in a dialog with room for them.
void FitDetailColumns(QFileDialog& dialog)
{
    const QRect screen = dialog.screen()->availableGeometry();
    const QSize hint = dialog.sizeHint();
    dialog.resize(std::min(std::max(hint.width(), 820), screen.width()),
                  std::min(std::max(hint.height(), 500), screen.height()));
    auto* tree = dialog.findChild<QTreeView*>("treeView");
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!tree || !model) return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [tree] {
        for (int column = 1; column < tree->header()->count(); ++column) tree->resizeColumnToContents(column);
    });
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_dwFlags(dwFlags), m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(lpszDefExt ? lpszDefExt : ""),
      m_strFileName(lpszFileName ? lpszFileName : ""), m_strFilter(lpszFilter ? lpszFilter : ""),
      m_pParentWnd(pParentWnd)
{}

int CFileDialog::DoModal()
{
    if (!qApp) return IDCANCEL;
    const QString title = !m_strTitle.empty() ? ToQ(m_strTitle)
                          : m_bOpenFileDialog ? QStringLiteral("Open")
                                              : QStringLiteral("Save As");
    QFileDialog dialog(AfxGetSafeOwnerWidget(m_pParentWnd), title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, m_bOpenFileDialog || !(m_dwFlags & OFN_OVERWRITEPROMPT));
    const QStringList filters = QtFilters(m_strFilter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpenFileDialog && (m_dwFlags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                            : QFileDialog::AnyFile);
    if (!m_strDefExt.empty()) dialog.setDefaultSuffix(ToQ(m_strDefExt));
    if (!m_strInitialDir.empty())
        dialog.setDirectory(ToQ(m_strInitialDir));
    else if (!LastFolder().isEmpty() && m_strFileName.find('/') == CString::npos)
        dialog.setDirectory(LastFolder());
    if (!m_strFileName.empty()) dialog.selectFile(ToQ(m_strFileName));
    FitDetailColumns(dialog);
    ++AfxModalDisableCount();
    const int result = dialog.exec();
    --AfxModalDisableCount();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    const QFileInfo chosen(dialog.selectedFiles().front());
    m_strPathName = FromQ(chosen.absoluteFilePath());
    LastFolder() = chosen.absolutePath();
    return IDOK;
}
