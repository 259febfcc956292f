#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDomDocument>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing helpers shared by the file readers and writers of this folder.
namespace vexa::xmlfile {

// What a file of this system may hold before it is refused unread: far beyond anything the
// program writes (a settings file is some 30 elements three levels deep, a portfolio of a
// hundred positions under 100 KB), low enough that no file can make reading it cost more
// than its length. The parsers are not linear beyond them: the event reader's time grows
// with the square of an element's attributes, the document reader's with the square of
// its nesting. A portfolio of kMaxRecords options as the program writes them is some
// 87 MB: the size limit leaves room for it.
inline constexpr qint64 kMaxFileBytes = qint64{128} * 1024 * 1024;
inline constexpr int kMaxDepth = 64;          // elements within elements, the root counted
inline constexpr int kMaxAttributes = 64;     // attributes of one element
inline constexpr qint64 kMaxRecords = 100000; // elements directly below the root
// One text, tag or attribute: no field of these files comes near it.
inline constexpr qint64 kMaxTextBytes = qint64{1} << 20;

// The text of a file as its parser takes it.
struct XmlText {
    QByteArray bytes;
    // The bytes are the UTF-8 form of a file written in UTF-16 or UTF-32 or begun by a
    // byte-order mark: the parser takes them as text, whatever encoding the file's
    // declaration names. Otherwise it reads the bytes and their declaration.
    bool decoded = false;
};

// Reads `path`, no more than kMaxFileBytes, into `text`, decoding a file in UTF-16 or
// UTF-32 (with or without its byte-order mark) or begun by a UTF-8 byte-order mark.
// ok == false with the message when the file cannot be read or is too large.
Status readText(const QString& path, XmlText& text);
// Drops the document-type line (withoutDocumentType) and checks `text` against the limits
// above and for markup declared in a document type: ok == false with the message, naming
// `path`, at the first thing beyond them. Linear in the text's length.
Status checkText(const QString& path, XmlText& text);
// What checkText finds wrong with the (ASCII-compatible) text, in words for "could not be
// read: …" with its line; empty when nothing is.
std::string limitProblem(QByteArrayView text);

// The text without its document-type line. The line names a DTD on a server that is
// never fetched, and some files of the system write it in a form no XML parser accepts.
// Only a line of the prolog (before the root element) is dropped; lines end at a line
// feed, a carriage return or both.
QByteArray withoutDocumentType(const QByteArray& bytes);

// Reads `path` and parses it into `doc`. A missing file is not read (`exists` false, ok).
// A file that cannot be read, is beyond the limits above, is not well-formed, or whose
// root element is not named `rootName` (ignoring case) gives ok == false and the message
// to show, naming `kindOfFile` ("a strategies file").
Status parseFile(const QString& path, std::string_view rootName, std::string_view kindOfFile,
                 QDomDocument& doc, bool& exists);

// Messages of the file readers and writers.
std::string cannotRead(const QString& path, const QString& why);
std::string notOfKind(const QString& path, std::string_view kindOfFile);
std::string cannotSave(const QString& path, const QString& why);
// "In the file “…”, " and the message: a warning about a file that was read.
std::string inFile(const QString& path, const std::string& message);

// Lines joined with the platform's line ending, each line ended by it.
QByteArray joinLines(const std::vector<std::string>& lines);

// Saves `lines` to `path` atomically.
Status saveLines(const QString& path, const std::vector<std::string>& lines);

// Child elements of `parent`, in order.
std::vector<QDomElement> childElements(const QDomElement& parent);

bool nameIs(const QDomElement& element, std::string_view name);
std::string attribute(const QDomElement& element, const char* name);

} // namespace vexa::xmlfile
