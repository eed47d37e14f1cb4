// A small INI file: sections and keys matched without regard to case, as the profile functions
// of the window system do; lines it does not understand survive a rewrite.
#pragma once

#include "platform/framework/AfxTypes.h"

#include <optional>
#include <vector>

class CIniFile {
public:
    // An empty document when the file is missing; FALSE only for a file that exists and
    // cannot be read.
    BOOL Load(const CString& path);
    // Writes a temporary file beside it and renames it over the old one; creates the folder.
    BOOL Save(const CString& path) const;
    void Parse(const CString& text);
    CString Format() const;

    std::optional<CString> Get(const CString& section, const CString& key) const;
    // Adds the section and key when missing, keeping their order.
    void Set(const CString& section, const CString& key, const CString& value);
    void Remove(const CString& section, const CString& key);

private:
    struct Line {
        CString text;     // the line as read (or made)
        CString section;  // section it belongs to
        CString key;      // empty unless "key=value"
        CString value;
    };
    std::vector<Line> m_lines;
};
