#pragma once

#include <istream>
#include <string>

namespace vexa {

// Reads text lines ending in CR, LF or CRLF. The line is returned as raw bytes without
// its end; decoding is the caller's.
class LineReader {
public:
    explicit LineReader(std::istream& in) : buf_(in.rdbuf()) {}

    // False at the end of the stream (a last line without an end is still returned).
    bool next(std::string& line);

private:
    std::streambuf* buf_;
};

} // namespace vexa
