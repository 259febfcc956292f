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
    // Whether the line `next` gave last ended in a line end; false only for a last line
    // that stops at the end of the stream.
    bool lineEnded() const { return ended_; }

private:
    std::streambuf* buf_;
    bool ended_ = false;
};

} // namespace vexa
