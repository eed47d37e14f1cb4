// The INI file of the profile.
#include "platform/framework/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>

namespace {

// A blank string ends as an empty one: b reaches e and the second loop never runs. The casts
// matter because isspace is undefined for negative char values.
CString Trim(const CString& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The size test comes first because this form of std::equal takes no end for b and would read past
// a shorter one.
bool SameName(const CString& a, const CString& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A value that the line form could not hold as it is (a line break, blanks at either end that
// reading trims, a leading quote) is written quoted with backslash escapes; any other value is
// written as it stands, so names without such characters keep the file's usual look.
bool NeedsQuotes(const CString& v)
{
    // front() and back() below need at least one character.
    if (v.empty()) return false;
    if (v.front() == '"' || std::isspace(static_cast<unsigned char>(v.front())) ||
        std::isspace(static_cast<unsigned char>(v.back())))
        return true;
    return v.find_first_of("\n\r") != CString::npos;
}

// A value is escaped only when it is quoted: C:\new is written as it stands, while one starting
// with a blank gets quotes and doubled backslashes. Decode relies on the same split.
CString Encode(const CString& v)
{
    if (!NeedsQuotes(v)) return v;
    CString out = "\"";
    for (char c : v) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default: out += c;
        }
    }
    return out + "\"";
}

CString Decode(const CString& v)
{
    // Text without both quotes is returned untouched, so the backslash in C:\new is not taken for
    // an escape. The size test keeps a lone quote from counting as both ends.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return v;
    CString out;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        char c = v[i];
        // The escaped character must lie before the closing quote. In "a\" the backslash is the
        // last character inside, so it is kept as itself.
        if (c == '\\' && i + 2 < v.size()) {
            char n = v[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Each line is kept with its raw text, understood or not, and tagged with the section in force;
// lines above the first header get an empty section name.
void CIniFile::Parse(const CString& text)
{
    m_lines.clear();
    CString section;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        CString raw = text.substr(pos, end == CString::npos ? CString::npos : end - pos);
        pos = end == CString::npos ? text.size() : end + 1;
        // Format ends lines with a bare line feed, so a file read with CR LF is saved without the
        // CR.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line line{raw, section, {}, {}};
        CString t = Trim(raw);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            section = Trim(t.substr(1, t.size() - 2));
            // The header belongs to the section it opens, so Remove takes it along and Set can
            // insert right below it.
            line.section = section;
        } else if (!t.empty() && t.front() != ';' && t.find('=') != CString::npos) {
            // The first equals sign splits the line: a=b=c has key a and value b=c.
            size_t eq = t.find('=');
            line.key = Trim(t.substr(0, eq));
            line.value = Decode(Trim(t.substr(eq + 1)));
        }
        m_lines.push_back(line);
    }
}

// Only text is written, so a change to key or value must rebuild text as well.
CString CIniFile::Format() const
{
    CString out;
    for (const Line& l : m_lines) out += l.text + "\n";
    return out;
}

BOOL CIniFile::Load(const CString& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.exists()) {
        m_lines.clear();
        return TRUE;
    }
    if (!f.open(QIODevice::ReadOnly)) return FALSE;
    Parse(f.readAll().toStdString());
    return TRUE;
}

BOOL CIniFile::Save(const CString& path) const
{
    QString qpath = QString::fromStdString(path);
    QDir().mkpath(QFileInfo(qpath).absolutePath());
    QSaveFile f(qpath);
    if (!f.open(QIODevice::WriteOnly)) return FALSE;
    CString text = Format();
    if (f.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        // QSaveFile leaves the old file in place until commit, so a short write loses nothing.
        f.cancelWriting();
        return FALSE;
    }
    return f.commit() ? TRUE : FALSE;
}

// The first of duplicate keys wins. A key with an empty value returns an empty string, not
// nullopt.
std::optional<CString> CIniFile::Get(const CString& section, const CString& key) const
{
    for (const Line& l : m_lines)
        if (!l.key.empty() && SameName(l.section, section) && SameName(l.key, key)) return l.value;
    return std::nullopt;
}

void CIniFile::Set(const CString& section, const CString& key, const CString& value)
{
    for (Line& l : m_lines)
        if (!l.key.empty() && SameName(l.section, section) && SameName(l.key, key)) {
            // value holds the plain form that Get returns, text the encoded one that Format
            // writes.
            l.value = value;
            l.text = l.key + "=" + Encode(value);
            return;
        }
    // After the last line of the section, or a new section at the end.
    auto last = m_lines.end();
    // Blank lines don't count as the section's end, so a new key goes above the gap before the
    // next header.
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it)
        if (SameName(it->section, section) && (it->key.size() || Trim(it->text).size())) last = it;
    Line line{key + "=" + Encode(value), section, key, value};
    if (last == m_lines.end()) {
        // The separating blank line is tagged with the section above it and goes when that section
        // is removed.
        if (!m_lines.empty() && !Trim(m_lines.back().text).empty())
            m_lines.push_back({"", m_lines.back().section, {}, {}});
        m_lines.push_back({"[" + section + "]", section, {}, {}});
        m_lines.push_back(line);
    } else {
        m_lines.insert(last + 1, line);
    }
}

// An empty key removes the whole section with its header, comments and blank lines. Otherwise
// every duplicate of the key goes, so no later one shows up in Get.
void CIniFile::Remove(const CString& section, const CString& key)
{
    std::erase_if(m_lines, [&](const Line& l) {
        if (!SameName(l.section, section)) return false;
        if (key.empty()) return true;
        return !l.key.empty() && SameName(l.key, key);
    });
}
