#pragma once

#include "marketdata/MarketContext.h"

#include <functional>
#include <istream>
#include <string>

namespace vexa {

// A reader's message that names the file at `path` (its name only): "This file …" becomes
// "The file “name” …"; any other message gets "In the file “name”, " before it.
std::string aboutFile(const std::string& path, const std::string& message);

// Reads the quote file at `path` (a path in the file system's encoding) with `read`, after
// the checks that need the file itself, which the reader, given only a stream, cannot
// make. A missing file, a folder, a file that cannot be opened or read, an empty file and a
// binary one each get their own message, which names the file, and `read` is not called.
// The reader's kNotAQuoteFile gets the file's name and the reason added. Whatever else
// `read` gives (a chain, a warning, another message) is returned as it is.
ChainResult readQuoteFile(const std::string& path, const std::function<ChainResult(std::istream&)>& read);

// Why the thing at `path` is not read at all: it is a named pipe, a device or a socket, which
// would keep a reader waiting for ever or read without end, or a folder. Empty for a regular
// file and for a path where nothing is (which the reader's own opening names). Asked before
// a file is opened for reading, by every reader of a file the user names.
std::string notAFileProblem(const std::string& path);

// The checks alone: the message readQuoteFile gives before reading, or empty text when
// the file may be read.
std::string quoteFileProblem(const std::string& path);

} // namespace vexa
