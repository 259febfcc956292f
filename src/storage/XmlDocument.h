#pragma once

#include "storage/FileResult.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing helpers shared by the file readers and writers of this folder.
namespace vexa::xmlfile {

// The text without its document-type line. The line names a DTD on a server that is
// never fetched, and some files of the system write it in a form no XML parser accepts.
// Only a line of the prolog (before the root element) is dropped.
QByteArray withoutDocumentType(const QByteArray& bytes);

// Reads `path` and parses it into `doc`. A missing file is not read (`exists` false, ok).
// A file that cannot be read, that is not well-formed, or whose root element is not
// named `rootName` (ignoring case) gives ok == false and the message to show, naming
// `kindOfFile` ("a strategies file").
FileResult parseFile(const QString& path, std::string_view rootName, std::string_view kindOfFile,
                     QDomDocument& doc, bool& exists);

// Messages of the file readers and writers.
std::string cannotRead(const QString& path, const QString& why);
std::string notOfKind(const QString& path, std::string_view kindOfFile);
std::string cannotSave(const QString& path, const QString& why);

// Lines joined with the platform's line ending, each line ended by it.
QByteArray joinLines(const std::vector<std::string>& lines);

// Saves `lines` to `path` atomically.
FileResult saveLines(const QString& path, const std::vector<std::string>& lines);

// Child elements of `parent`, in order.
std::vector<QDomElement> childElements(const QDomElement& parent);

bool nameIs(const QDomElement& element, std::string_view name);
std::string attribute(const QDomElement& element, const char* name);

} // namespace vexa::xmlfile
