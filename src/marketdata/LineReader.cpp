#include "marketdata/LineReader.h"

namespace vexa {

bool LineReader::next(std::string& line) {
    line.clear();
    if (!buf_) return false;
    using Traits = std::char_traits<char>;
    int c = buf_->sbumpc();
    if (c == Traits::eof()) return false;
    while (c != Traits::eof()) {
        if (c == '\n') return true;
        if (c == '\r') {
            if (buf_->sgetc() == '\n') buf_->sbumpc();
            return true;
        }
        line.push_back(static_cast<char>(c));
        c = buf_->sbumpc();
    }
    return true;
}

} // namespace vexa
