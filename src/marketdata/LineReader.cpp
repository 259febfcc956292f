#include "marketdata/LineReader.h"

namespace vexa {
namespace {
using Traits = std::char_traits<char>;
} // namespace

void LineReader::start() {
    encoding_ = Encoding::Utf8;
    // Up to three bytes are taken to see a mark; those that are not one are text.
    const auto take = [this]() {
        const int c = buf_->sbumpc();
        if (c != Traits::eof()) front_[frontCount_++] = static_cast<unsigned char>(c);
        return c;
    };
    const int first = take();
    if (first == 0xEF) {
        if (take() == 0xBB && take() == 0xBF) frontCount_ = 0;
    } else if (first == 0xFF || first == 0xFE) {
        const int second = take();
        if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) {
            frontCount_ = 0;
            encoding_ = first == 0xFF ? Encoding::Utf16LE : Encoding::Utf16BE;
        }
    }
}

// One UTF-16 code unit, or -1 at the end.
long LineReader::nextUnit() {
    const int a = buf_->sbumpc();
    if (a == Traits::eof()) return -1;
    const int b = buf_->sbumpc();
    if (b == Traits::eof()) return -1;
    return encoding_ == Encoding::Utf16LE ? (b << 8 | a) : (a << 8 | b);
}

int LineReader::nextByte() {
    if (held_ >= 0) {
        const int c = held_;
        held_ = -1;
        return c;
    }
    if (frontAt_ < frontCount_) return front_[frontAt_++];
    if (pendingAt_ < pendingCount_) return pending_[pendingAt_++];
    if (encoding_ == Encoding::Utf8) {
        const int c = buf_->sbumpc();
        return c == Traits::eof() ? -1 : c;
    }
    const long u = nextUnit();
    if (u < 0) return -1;
    unsigned long cp = static_cast<unsigned long>(u);
    if (u >= 0xD800 && u <= 0xDBFF) {
        // A high surrogate takes the low one after it; without one it stands for U+FFFD,
        // and the unit after it goes with it: the file is broken there either way.
        const long low = nextUnit();
        cp = low >= 0xDC00 && low <= 0xDFFF ? 0x10000 + ((static_cast<unsigned long>(u) - 0xD800) << 10) +
                                                  (static_cast<unsigned long>(low) - 0xDC00)
                                            : 0xFFFD;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) return static_cast<int>(cp);
    int n = 0;
    if (cp < 0x800) {
        pending_[n++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        pending_[n++] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        pending_[n++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
        pending_[n++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        pending_[n++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        pending_[n++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    }
    pending_[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    pendingCount_ = n;
    pendingAt_ = 0;
    return pending_[pendingAt_++];
}

bool LineReader::next(std::string& line) {
    line.clear();
    ended_ = false;
    if (!buf_ || overlong_) return false;
    if (encoding_ == Encoding::Unknown) start();
    int c = nextByte();
    if (c < 0) return false;
    ++lineNumber_;
    while (c >= 0) {
        if (c == '\n' || c == '\r') {
            if (c == '\r') {
                // CRLF is one line end; a byte taken to look is handed out next.
                const int after = nextByte();
                if (after >= 0 && after != '\n') held_ = after;
            }
            ended_ = true;
            return true;
        }
        if (line.size() >= maxLength_) {
            overlong_ = true;
            line.clear();
            return false;
        }
        line.push_back(static_cast<char>(c));
        c = nextByte();
    }
    return true;
}

std::string LineReader::limitText() const {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    if (maxLength_ >= kMiB && maxLength_ % kMiB == 0) return std::to_string(maxLength_ / kMiB) + " MiB";
    return std::to_string(maxLength_) + " bytes";
}

} // namespace vexa
