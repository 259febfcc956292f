#include "storage/XmlDocument.h"

#include "model/Text.h"
#include "storage/AtomicFile.h"

#include <QDir>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>

namespace vexa::xmlfile {
namespace {

bool startsWithIgnoreCase(QByteArrayView line, QByteArrayView prefix) {
    return line.size() >= prefix.size() &&
           text::equalsIgnoreCase(std::string_view(line.data(), prefix.size()),
                                  std::string_view(prefix.data(), prefix.size()));
}

std::string shown(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

// Where the line that begins at `start` ends (its first line feed or carriage return).
qsizetype lineEnd(const QByteArray& bytes, qsizetype start) {
    for (qsizetype i = start; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || bytes[i] == '\r') return i;
    return bytes.size();
}

// The start of the line after the one that ends at `end`: CR LF is one line ending.
qsizetype nextLine(const QByteArray& bytes, qsizetype end) {
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') return end + 2;
    return end + 1;
}

// What the elements below a root are, for the message of a file that holds too many.
std::string_view recordsOf(std::string_view root) {
    if (text::equalsIgnoreCase(root, "portfolio")) return "positions";
    if (text::equalsIgnoreCase(root, "strategies")) return "strategy templates";
    if (text::equalsIgnoreCase(root, "assetlist")) return "assets";
    if (text::equalsIgnoreCase(root, "expcalendar")) return "expiration dates";
    if (text::equalsIgnoreCase(root, "preferences")) return "settings";
    return "elements below its root";
}

std::string withThousands(qint64 n) {
    std::string digits = std::to_string(n);
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

const char* encodingName(QStringConverter::Encoding e) {
    switch (e) {
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
    case QStringConverter::Utf16:
        return "UTF-16";
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
    case QStringConverter::Utf32:
        return "UTF-32";
    default:
        return "UTF-8";
    }
}

} // namespace

QByteArray withoutDocumentType(const QByteArray& bytes) {
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = lineEnd(bytes, start);
        QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start).trimmed();
        if (start == 0 && line.startsWith("\xEF\xBB\xBF")) line = line.sliced(3).trimmed();
        if (startsWithIgnoreCase(line, "<!DOCTYPE")) {
            QByteArray out = bytes.left(start);
            const qsizetype next = nextLine(bytes, end);
            if (next < bytes.size()) out += QByteArrayView(bytes).sliced(next);
            return out;
        }
        // Blank lines, the declaration and comments may stand before it; anything else
        // starts the document proper.
        if (!line.isEmpty() && !line.startsWith("<?") && !line.startsWith("<!--")) break;
        start = nextLine(bytes, end);
    }
    return bytes;
}

Status readText(const QString& path, XmlText& text) {
    text = {};
    // A named pipe or a device would keep the opening or the reading waiting: only files are read.
    if (const QFileInfo info(path); info.exists() && !info.isFile())
        return Status::failure(cannotRead(path, info.isDir()
                                                    ? QStringLiteral("it is a folder, not a file")
                                                    : QStringLiteral("it is a named pipe or a device, "
                                                                     "not a file")));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Status::failure(cannotRead(path, file.errorString()));
    const auto tooLarge = [&] {
        return Status::failure(cannotRead(path, QStringLiteral("it is larger than %1 MiB, more than such a "
                                                               "file ever holds")
                                                    .arg(kMaxFileBytes / (qint64{1024} * 1024))));
    };
    if (file.size() > kMaxFileBytes) return tooLarge();
    // A file that does not tell its size is read a piece at a time up to the limit; asking
    // for the limit at once would set that much memory aside every time.
    QByteArray bytes;
    if (!file.isSequential()) {
        bytes = file.readAll();
    } else {
        while (bytes.size() <= kMaxFileBytes) {
            const QByteArray piece = file.read(1 << 16);
            if (piece.isEmpty()) break; // the end, or an error, which the parser then meets
            bytes += piece;
        }
    }
    if (bytes.size() > kMaxFileBytes) return tooLarge();
    if (const auto encoding = QStringDecoder::encodingForData(bytes, u'<')) {
        QStringDecoder decoder(*encoding); // drops the byte-order mark
        const QString decoded = decoder(bytes);
        if (decoder.hasError())
            return Status::failure(
                cannotRead(path, QStringLiteral("it begins as %1 text but is not %1 throughout")
                                     .arg(QString::fromLatin1(encodingName(*encoding)))));
        text.bytes = decoded.toUtf8();
        text.decoded = true;
    } else {
        text.bytes = std::move(bytes);
    }
    return {};
}

Status checkText(const QString& path, XmlText& text) {
    text.bytes = withoutDocumentType(text.bytes);
    const std::string problem = limitProblem(text.bytes);
    if (!problem.empty()) return Status::failure(cannotRead(path, QString::fromStdString(problem)));
    return {};
}

std::string limitProblem(QByteArrayView text) {
    // One pass over the markup: comments, processing instructions and character data are
    // passed over whole, a tag is read to its ">" outside quoted values, its attributes
    // counted by their "=". Where the text is not well-formed the pass stops and leaves the
    // error to the parser.
    const qsizetype n = text.size();
    qsizetype counted = 0; // the text before this has its line breaks counted in `line`
    qint64 line = 1;
    const auto onLine = [&](qsizetype at) {
        line += std::count(text.data() + counted, text.data() + at, '\n');
        counted = at;
        return " (line " + std::to_string(line) + ")";
    };
    const auto after = [&](QByteArrayView end, qsizetype from) {
        const qsizetype at = text.indexOf(end, from);
        return at < 0 ? n : at + end.size();
    };
    // The first of `stops` at or after `from` outside a quoted value; n when none.
    const auto unquoted = [&](qsizetype from, std::string_view stops) {
        char quote = 0;
        for (qsizetype j = from; j < n; ++j) {
            const char c = text[j];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (stops.find(c) != std::string_view::npos) {
                return j;
            }
        }
        return n;
    };
    // A text far longer than any field would only keep the parser busy for seconds.
    const auto tooLong = [&](qsizetype from, qsizetype to) { return to - from > kMaxTextBytes; };
    const auto longText = [&](qsizetype at) {
        return "it holds a text longer than " + std::to_string(kMaxTextBytes >> 20) + " MiB" + onLine(at) +
               ", far longer than any field of such a file";
    };
    int depth = 0;
    qint64 records = 0;
    std::string root;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype textStart = i;
        i = text.indexOf('<', i);
        if (tooLong(textStart, i < 0 ? n : i)) return longText(textStart);
        if (i < 0) break;
        const QByteArrayView rest = text.sliced(i);
        if (rest.startsWith("<!--")) {
            i = after("-->", i + 4);
        } else if (rest.startsWith("<![CDATA[")) {
            const qsizetype start = i;
            i = after("]]>", i + 9);
            if (tooLong(start, i)) return longText(start);
        } else if (rest.startsWith("<?")) {
            i = after("?>", i + 2);
        } else if (rest.startsWith("<!")) {
            // A document type. Its internal subset ("[…]") is where entities and default
            // attributes are declared: these files never have one.
            const qsizetype j = unquoted(i + 2, "[>");
            if (j < n && text[j] == '[')
                return "its document type declares entities or other markup of its own" + onLine(j) +
                       ", which these files never do";
            i = j + 1;
        } else if (rest.startsWith("</")) {
            if (depth > 0) --depth;
            i = after(">", i + 2);
        } else {
            qsizetype j = i + 1;
            while (j < n && text[j] != '>' && text[j] != '/' &&
                   !std::isspace(static_cast<unsigned char>(text[j])))
                ++j;
            const QByteArrayView name = text.sliced(i + 1, j - i - 1);
            int attributes = 0;
            for (j = unquoted(j, "=>"); j < n && text[j] == '='; j = unquoted(j + 1, "=>"))
                if (++attributes > kMaxAttributes)
                    return "an element has more than " + std::to_string(kMaxAttributes) + " attributes" +
                           onLine(i);
            if (tooLong(i, j)) return longText(i);
            if (j >= n) break;
            if (depth == 0 && root.empty()) root.assign(name.data(), static_cast<std::size_t>(name.size()));
            if (depth == 1 && ++records > kMaxRecords)
                return "it holds more than " + withThousands(kMaxRecords) + " " +
                       std::string(recordsOf(root)) + onLine(i);
            if (depth + 1 > kMaxDepth)
                return "its elements are nested more than " + std::to_string(kMaxDepth) + " deep" + onLine(i);
            if (text[j - 1] != '/') ++depth;
            i = j + 1;
        }
    }
    return {};
}

Status parseFile(const QString& path, std::string_view rootName, std::string_view kindOfFile,
                 QDomDocument& doc, bool& exists) {
    exists = QFileInfo::exists(path);
    if (!exists) return {};
    XmlText text;
    if (Status r = readText(path, text); !r.ok()) return r;
    if (Status r = checkText(path, text); !r.ok()) return r;
    QString why;
    int line = 0, column = 0;
    const bool parsed = text.decoded
                            ? bool(doc.setContent(QString::fromUtf8(text.bytes), false, &why, &line, &column))
                            : bool(doc.setContent(text.bytes, false, &why, &line, &column));
    if (!parsed) {
        if (why.endsWith(u'.')) why.chop(1);
        return Status::failure(
            cannotRead(path, QStringLiteral("%1 (line %2, column %3)").arg(why).arg(line).arg(column)));
    }
    if (!nameIs(doc.documentElement(), rootName)) return Status::failure(notOfKind(path, kindOfFile));
    return {};
}

std::string cannotRead(const QString& path, const QString& why) {
    return "The file \u201C" + shown(path) + "\u201D could not be read: " + why.toStdString() + ".";
}

std::string notOfKind(const QString& path, std::string_view kindOfFile) {
    return "The file \u201C" + shown(path) + "\u201D is not " + std::string(kindOfFile) + ".";
}

std::string inFile(const QString& path, const std::string& message) {
    return "In the file \u201C" + shown(path) + "\u201D, " + message;
}

std::string cannotSave(const QString& path, const QString& why) {
    return "The file \u201C" + shown(path) + "\u201D could not be saved: " + why.toStdString() + ".";
}

QByteArray joinLines(const std::vector<std::string>& lines) {
    QByteArray out;
    for (const std::string& l : lines) {
        out.append(l.data(), static_cast<qsizetype>(l.size()));
        out.append('\n');
    }
    return out;
}

Status saveLines(const QString& path, const std::vector<std::string>& lines) {
    return writeFileAtomically(path, joinLines(lines));
}

std::vector<QDomElement> childElements(const QDomElement& parent) {
    std::vector<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out.push_back(e);
    return out;
}

bool nameIs(const QDomElement& element, std::string_view name) {
    return !element.isNull() && text::equalsIgnoreCase(element.tagName().toStdString(), name);
}

std::string attribute(const QDomElement& element, const char* name) {
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        if (text::equalsIgnoreCase(a.name().toStdString(), name)) return a.value().toStdString();
    }
    return {};
}

} // namespace vexa::xmlfile
