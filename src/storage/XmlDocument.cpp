#include "storage/XmlDocument.h"

#include "model/Text.h"
#include "storage/AtomicFile.h"

#include <QDir>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QFileInfo>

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

} // namespace

QByteArray withoutDocumentType(const QByteArray& bytes) {
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start).trimmed();
        if (start == 0 && line.startsWith("\xEF\xBB\xBF")) line = line.sliced(3).trimmed();
        if (startsWithIgnoreCase(line, "<!DOCTYPE")) {
            QByteArray out = bytes.left(start);
            if (end < bytes.size()) out += QByteArrayView(bytes).sliced(end + 1);
            return out;
        }
        // Blank lines, the declaration and comments may stand before it; anything else
        // starts the document proper.
        if (!line.isEmpty() && !line.startsWith("<?") && !line.startsWith("<!--")) break;
        start = end + 1;
    }
    return bytes;
}

FileResult parseFile(const QString& path, std::string_view rootName, std::string_view kindOfFile,
                     QDomDocument& doc, bool& exists) {
    QFile file(path);
    exists = file.exists();
    if (!exists) return {};
    if (!file.open(QIODevice::ReadOnly)) return {false, cannotRead(path, file.errorString())};
    const QByteArray text = withoutDocumentType(file.readAll());
    QString why;
    int line = 0, column = 0;
    if (!doc.setContent(text, false, &why, &line, &column)) {
        if (why.endsWith(u'.')) why.chop(1);
        return {false,
                cannotRead(path, QStringLiteral("%1 (line %2, column %3)").arg(why).arg(line).arg(column))};
    }
    if (!nameIs(doc.documentElement(), rootName)) return {false, notOfKind(path, kindOfFile)};
    return {};
}

std::string cannotRead(const QString& path, const QString& why) {
    return "The file \u201C" + shown(path) + "\u201D could not be read: " + why.toStdString() + ".";
}

std::string notOfKind(const QString& path, std::string_view kindOfFile) {
    return "The file \u201C" + shown(path) + "\u201D is not " + std::string(kindOfFile) + ".";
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

FileResult saveLines(const QString& path, const std::vector<std::string>& lines) {
    const QString why = writeFileAtomically(path, joinLines(lines));
    if (!why.isEmpty()) return {false, cannotSave(path, why)};
    return {};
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
