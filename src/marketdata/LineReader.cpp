#include "marketdata/LineReader.h"

#include <cstring>

namespace vexa {
namespace {
using Traits = std::char_traits<char>;
constexpr std::size_t kChunk = std::size_t{64} * 1024;
} // namespace

void LineReader::start() {
    encoding_ = Encoding::Utf8;
    text_.clear();
    pos_ = 0;
    searched_ = false;
    if (!src_) return;
    // Up to three bytes are taken to see a mark; those that are not one are text.
    const auto take = [this]() {
        const int c = src_->sbumpc();
        if (c != Traits::eof()) text_.push_back(static_cast<char>(c));
        return c;
    };
    const int first = take();
    if (first == 0xEF) {
        if (take() == 0xBB && take() == 0xBF) text_.clear();
    } else if (first == 0xFF || first == 0xFE) {
        const int second = take();
        if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) {
            text_.clear();
            encoding_ = first == 0xFF ? Encoding::Utf16LE : Encoding::Utf16BE;
        }
    }
}

void LineReader::put(unsigned long cp) {
    if (cp < 0x80) {
        text_.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        text_.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        text_.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        text_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        text_.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        text_.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        text_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A surrogate without its partner stands for U+FFFD.
void LineReader::decodeUnit(unsigned unit) {
    if (highSurrogate_ != 0) {
        const unsigned high = highSurrogate_;
        highSurrogate_ = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            put(0x10000 + ((static_cast<unsigned long>(high) - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
        put(0xFFFD);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        highSurrogate_ = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF)
        put(0xFFFD);
    else
        put(unit);
}

bool LineReader::fill() {
    // The text not handed out yet stays, at the front.
    text_.erase(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(pos_));
    const std::size_t kept = text_.size();
    pos_ = 0;
    searched_ = false;
    if (!src_) return false;
    if (encoding_ == Encoding::Utf8) {
        text_.resize(kept + kChunk);
        const std::streamsize n = src_->sgetn(text_.data() + kept, static_cast<std::streamsize>(kChunk));
        text_.resize(kept + (n > 0 ? static_cast<std::size_t>(n) : 0));
        return text_.size() > kept;
    }
    char raw[kChunk];
    for (;;) {
        const std::streamsize n = src_->sgetn(raw, static_cast<std::streamsize>(sizeof raw));
        if (n <= 0) {
            // The end: a surrogate left alone, or half a unit, is the end of the text.
            if (highSurrogate_ != 0) {
                highSurrogate_ = 0;
                put(0xFFFD);
            }
            return text_.size() > kept;
        }
        for (std::streamsize i = 0; i < n; ++i) {
            const auto byte = static_cast<unsigned char>(raw[i]);
            if (oddByte_ < 0) {
                oddByte_ = byte;
                continue;
            }
            const auto first = static_cast<unsigned>(oddByte_);
            oddByte_ = -1;
            decodeUnit(encoding_ == Encoding::Utf16LE ? (byte << 8 | first) : (first << 8 | byte));
        }
        if (text_.size() > kept) return true;
    }
}

bool LineReader::next(std::string& line) {
    line.clear();
    ended_ = false;
    if (!src_ || overlong_) return false;
    if (encoding_ == Encoding::Unknown) start();
    if (pos_ == text_.size() && !fill()) return false;
    ++lineNumber_;
    for (;;) {
        const std::size_t size = text_.size();
        if (!searched_ || nextLf_ < pos_) {
            const void* lf = std::memchr(text_.data() + pos_, '\n', size - pos_);
            nextLf_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text_.data()) : size;
        }
        if (!searched_ || nextCr_ < pos_) {
            const void* cr = std::memchr(text_.data() + pos_, '\r', size - pos_);
            nextCr_ = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text_.data()) : size;
        }
        searched_ = true;
        const std::size_t end = nextLf_ < nextCr_ ? nextLf_ : nextCr_;
        if (line.size() + (end - pos_) > maxLength_) {
            overlong_ = true;
            line.clear();
            return false;
        }
        line.append(text_.data() + pos_, end - pos_);
        pos_ = end;
        if (end < size) {
            const bool cr = text_[end] == '\r';
            ++pos_;
            // CRLF is one line end, also when the LF comes with the next piece of text; so is
            // CR CR LF, what a CRLF file becomes when its line ends are converted once more.
            if (cr && pos_ + 1 >= text_.size()) fill();
            if (cr && pos_ + 1 < text_.size() && text_[pos_] == '\r' && text_[pos_ + 1] == '\n')
                pos_ += 2;
            else if (cr && pos_ < text_.size() && text_[pos_] == '\n')
                ++pos_;
            ended_ = true;
            return true;
        }
        if (!fill()) return true;
    }
}

std::string LineReader::limitText() const {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    if (maxLength_ >= kMiB && maxLength_ % kMiB == 0) return std::to_string(maxLength_ / kMiB) + " MiB";
    return std::to_string(maxLength_) + " bytes";
}

} // namespace vexa
