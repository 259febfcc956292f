#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace vexa {

// Reads text lines ending in CR, LF, CRLF or CR CR LF. The line is returned as raw bytes without
// its end; decoding is the caller's. A byte-order mark at the start is dropped; a file
// that starts with a UTF-16 mark (either byte order) is decoded to UTF-8 as it is read,
// so its lines reach the caller as those of the same text in UTF-8.
class LineReader {
public:
    // No line of a text file that any reader here takes comes near this.
    static constexpr std::size_t kMaxLineLength = 1 << 20;

    explicit LineReader(std::istream& in, std::size_t maxLength = kMaxLineLength)
        : src_(in.rdbuf()), maxLength_(maxLength) {}

    // False at the end of the stream (a last line without an end is still returned), and
    // at a line longer than the limit, which stops the reading (`overlong`).
    bool next(std::string& line);
    // Whether the line `next` gave last ended in a line end; false only for a last line
    // that stops at the end of the stream.
    bool lineEnded() const { return ended_; }
    // Whether the reading stopped at a line longer than the limit: the file is not one
    // the caller can read.
    bool overlong() const { return overlong_; }
    // The number of the line `next` gave last (or stopped at), counted from 1.
    std::int64_t lineNumber() const { return lineNumber_; }
    // The limit as the messages give it: "1 MiB".
    std::string limitText() const;

private:
    enum class Encoding { Unknown, Utf8, Utf16LE, Utf16BE };
    void start();
    // Refills the text buffer from the stream (decoding UTF-16); false at the end.
    bool fill();
    void decodeUnit(unsigned unit);
    void put(unsigned long codePoint);

    std::streambuf* src_;
    std::size_t maxLength_;
    Encoding encoding_ = Encoding::Unknown;
    // Text in UTF-8 still to be handed out: [pos_, text_.size()).
    std::vector<char> text_;
    std::size_t pos_ = 0;
    // Where the next LF and CR at or after pos_ are (text_.size() when none): each search
    // runs once per line end, whichever kind the file uses.
    std::size_t nextLf_ = 0, nextCr_ = 0;
    bool searched_ = false;
    // UTF-16: a byte of a unit whose other byte is still to come, and a high surrogate
    // waiting for its low one.
    int oddByte_ = -1;
    unsigned highSurrogate_ = 0;
    bool ended_ = false;
    bool overlong_ = false;
    std::int64_t lineNumber_ = 0;
};

} // namespace vexa
