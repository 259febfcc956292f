#include "marketdata/LineReader.h"

namespace vexa {

bool LineReader::next(std::string& line) {
    line.clear();
    ended_ = false;
    if (!buf_) return false;
    using Traits = std::char_traits<char>;
    int c = buf_->sbumpc();
    if (c == Traits::eof()) return false;
    while (c != Traits::eof()) {
        if (c == '\n' || c == '\r') {
            if (c == '\r' && buf_->sgetc() == '\n') buf_->sbumpc();
            ended_ = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
        c = buf_->sbumpc();
    }
    return true;
}

} // namespace vexa
