#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace vexa {

// Reads text lines ending in CR, LF or CRLF. The line is returned as raw bytes without
// its end; decoding is the caller's. A byte-order mark at the start is dropped; a file
// that starts with a UTF-16 mark (either byte order) is decoded to UTF-8 as it is read,
// so its lines reach the caller as those of the same text in UTF-8.
class LineReader {
public:
    // No line of a text file that any reader here takes comes near this.
    static constexpr std::size_t kMaxLineLength = 1 << 20;

    explicit LineReader(std::istream& in, std::size_t maxLength = kMaxLineLength)
        : buf_(in.rdbuf()), maxLength_(maxLength) {}

    // False at the end of the stream (a last line without an end is still returned), and
    // at a line longer than the limit, which stops the reading (`overlong`).
    bool next(std::string& line);
    // Whether the line `next` gave last ended in a line end; false only for a last line
    // that stops at the end of the stream.
    bool lineEnded() const { return ended_; }
    // Whether the reading stopped at a line longer than the limit: the file is not one
    // the caller can read.
    bool overlong() const { return overlong_; }
    // The number of the line `next` gave last, counted from 1.
    std::int64_t lineNumber() const { return lineNumber_; }
    // The limit as the messages give it: "1 MiB".
    std::string limitText() const;

private:
    enum class Encoding { Unknown, Utf8, Utf16LE, Utf16BE };
    // The next byte of the text in UTF-8; -1 at the end (a lone trailing byte of UTF-16
    // included).
    int nextByte();
    long nextUnit();
    void start();

    std::streambuf* buf_;
    std::size_t maxLength_;
    Encoding encoding_ = Encoding::Unknown;
    // Bytes to hand out before the stream's next ones: a byte taken to look past a CR,
    // then bytes read at the start that were not a byte-order mark, then the rest of a
    // decoded UTF-16 character.
    int held_ = -1;
    unsigned char front_[3] = {};
    int frontCount_ = 0, frontAt_ = 0;
    unsigned char pending_[4] = {};
    int pendingCount_ = 0, pendingAt_ = 0;
    bool ended_ = false;
    bool overlong_ = false;
    std::int64_t lineNumber_ = 0;
};

} // namespace vexa
