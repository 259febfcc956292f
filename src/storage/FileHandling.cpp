/*
 * Writes XML lines by hand and reads values back without a full parser. writeTag and writeEndTag
 * build tab-indented lines, escaping attribute values and plain text through appendEscaped.
 * convertString makes numeric references for the asset list; convertFromHTML undoes only "&amp;",
 * while decodeReferences undoes every reference it knows. getValue takes the text from an element,
 * whether serialised or parsed. The folder functions find the settings folder, and
 * deliveredDataFolder searches upward from the executable's folder for any of the strategies,
 * asset-list or calendar files.
 */
#include "storage/FileHandling.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace vexa::FileHandling {
namespace {

// Control characters other than tab, line feed and carriage return cannot appear in an
// XML 1.0 document, not even as references.
bool xmlCannotCarry(char32_t c) {
    // Lone surrogates, the noncharacters U+FFFE and U+FFFF, and values beyond U+10FFFF are refused
    // as well, so referencedCharacter treats a numeric reference to any of them as unknown, and
    // convertString drops such characters.
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF ||
           (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
}

enum class Where { Text, Attribute };

// Works byte by byte. Bytes of 0x80 and above pass xmlCannotCarry, so multi-byte UTF-8 sequences
// are copied whole, while control bytes that XML cannot carry are dropped without notice. Single
// quotes are never escaped; writeTag always delimits attribute values with double quotes.
void appendEscaped(std::string& out, std::string_view s, Where where) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break; // a parser would turn a bare one into a line feed
        case '"':
            if (where == Where::Attribute)
                out += "&quot;";
            else
                out += ch;
            break;
        case '\t':
        case '\n':
            // Attribute values have their white space normalised to blanks unless it is
            // written as a reference.
            if (where == Where::Attribute)
                out += c == '\t' ? "&#9;" : "&#10;";
            else
                out += ch;
            break;
        default:
            if (!xmlCannotCarry(c)) out += ch;
        }
    }
}

// Encodes one code point as UTF-8 in one to four bytes. It is only called with values that
// referencedCharacter accepted. Example: U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character a reference name ("amp", "#38", "#x26") stands for; false when unknown.
bool referencedCharacter(std::string_view name, char32_t& c) {
    if (name == "amp")
        c = U'&';
    else if (name == "lt")
        c = U'<';
    else if (name == "gt")
        c = U'>';
    else if (name == "quot")
        c = U'"';
    else if (name == "apos")
        c = U'\'';
    else if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t v = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
        if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
        c = v;
        return !xmlCannotCarry(c);
    } else {
        return false;
    }
    return true;
}

// Any one of the three delivered files is enough for the folder to count as the data folder.
bool holdsDeliveredFiles(const QDir& dir) {
    return dir.exists(QString::fromUtf8(kStrategiesFileName)) ||
           dir.exists(QString::fromUtf8(kAssetListFileName)) ||
           dir.exists(QString::fromUtf8(kCalendarFileName));
}

} // namespace

std::string writeTag(std::string_view name, const std::vector<TagAttributes>& attributes,
                     std::string_view text, bool close, int indent, TextIs textIs) {
    std::string line(static_cast<std::size_t>(std::max(indent, 0)), '\t');
    line += '<';
    line += name;
    for (const TagAttributes& a : attributes) {
        line += ' ';
        line += a.name;
        line += "=\"";
        appendEscaped(line, a.value, Where::Attribute);
        line += '"';
    }
    line += '>';
    // Markup text is inserted raw, so the caller must already have made it valid XML, as
    // convertString's output is.
    if (textIs == TextIs::Markup)
        line += text;
    else
        appendEscaped(line, text, Where::Text);
    // Without close the start tag stays open for child lines; a writeEndTag at the same indent
    // closes it.
    if (close) {
        line += "</";
        line += name;
        line += '>';
    }
    return line;
}

std::string writeEndTag(std::string_view name, int indent) {
    std::string line(static_cast<std::size_t>(std::max(indent, 0)), '\t');
    line += "</";
    line += name;
    line += '>';
    return line;
}

std::string writeNumber(double value) {
    // NaN and the infinities have no decimal form, so they become 0.
    if (!std::isfinite(value)) return "0";
    // Fixed notation without a precision gives the fewest digits that read back as the same
    // double. The longest such text, a sign and the 324 places after the point of the
    // smallest values, fits the buffer.
    std::array<char, 400> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    return std::string(buf.data(), r.ptr);
}

// Decodes the input as UTF-8 and walks code points, not bytes, so a multi-byte character becomes
// one reference: "é" gives "&#233;".
std::string convertString(std::string_view text) {
    std::string out;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (const char32_t c : s.toUcs4()) {
        if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U' ') {
            out += static_cast<char>(c);
        } else if (!xmlCannotCarry(c)) {
            out += "&#";
            out += std::to_string(static_cast<std::uint32_t>(c));
            out += ';';
        }
    }
    return out;
}

// Scans from each "&" to the next ";" and keeps only the "amp" reference: "a&amp;b&#46;c" gives
// "a&bc". An "&" with no later ";" ends the scan, and it is copied unchanged with the rest of the
// text.
std::string convertFromHTML(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        const std::size_t semi = amp == std::string_view::npos ? amp : text.find(';', amp + 1);
        if (semi == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, amp - i);
        if (text.substr(amp + 1, semi - amp - 1) == "amp") out += '&';
        i = semi + 1;
    }
    return out;
}

// Unlike convertFromHTML, decodes every named and numeric reference to UTF-8 and keeps as text
// what it cannot decode. In "a &b; c" the "&" is copied, scanning resumes just after it, and "b;
// c" follows unchanged.
std::string decodeReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, amp - i);
        const std::size_t semi = text.find(';', amp + 1);
        char32_t c = 0;
        if (semi != std::string_view::npos && referencedCharacter(text.substr(amp + 1, semi - amp - 1), c)) {
            appendUtf8(out, c);
            i = semi + 1;
        } else {
            out += '&';
            i = amp + 1;
        }
    }
    return out;
}

// Example: from <v k="a>b">x &amp; y</v>, the ">" inside quotes is passed over, the text runs up
// to "</v>", and the result is "x & y".
std::string getValue(std::string_view serialised) {
    // The start tag ends at the first ">" outside a quoted attribute value.
    std::size_t i = serialised.find('<');
    if (i == std::string_view::npos) return {};
    char quote = 0;
    for (; i < serialised.size(); ++i) {
        const char c = serialised[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    // No closing ">" at all, or a start tag ending in "/>", gives an empty text.
    if (i >= serialised.size() || (i > 0 && serialised[i - 1] == '/')) return {};
    const std::string_view rest = serialised.substr(i + 1);
    return decodeReferences(rest.substr(0, rest.find('<')));
}

// Joins text and CDATA nodes in order. Comments and processing instructions are skipped, so
// "a<!--x-->b" reads "ab".
std::string getValue(const QDomElement& element) {
    QString text;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement()) break;
        if (n.isText() || n.isCDATASection()) text += n.toCharacterData().data();
    }
    return text.toStdString();
}

QString pathIn(const QString& folder, const char* name) {
    return QDir(folder).filePath(QString::fromUtf8(name));
}

// Each fallback is tried only when the location before it comes back empty.
QString getPrefsFolder() {
    const QString name = QStringLiteral("Options Vexa Folder");
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = executableFolder();
    return QDir(base).filePath(name);
}

QString executableFolder() {
    // On Linux /proc/self/exe links to the running binary. canonicalFilePath resolves the link and
    // gives an empty path where it does not exist.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.canonicalFilePath();
    if (!target.isEmpty()) return QFileInfo(target).absolutePath();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString deliveredDataFolder() {
    return deliveredDataFolder(executableFolder());
}

QString deliveredDataFolder(const QString& startFolder) {
    QDir dir(startFolder);
    if (holdsDeliveredFiles(dir)) return dir.absolutePath();
    // Installed: <prefix>/bin beside <prefix>/share/optionsvexa. Build tree: the
    // executables sit one or two folders below <build>/share/optionsvexa.
    for (int up = 0; up < 4; ++up) {
        const QDir share(dir.filePath(QStringLiteral("share/optionsvexa")));
        if (holdsDeliveredFiles(share)) return share.absolutePath();
        if (!dir.cdUp()) break;
    }
    return {};
}

} // namespace vexa::FileHandling
