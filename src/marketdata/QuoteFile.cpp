#include "marketdata/QuoteFile.h"

#include "marketdata/CboeReader.h"
#include "model/Text.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace vexa {
namespace {

// The file's name as the messages show it, without its folder.
std::string displayName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name =
        slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
    return "\u201C" + text::decodeUtf8OrLatin1(name) + "\u201D";
}

// The system's reason for an error, starting in lower case: "permission denied".
std::string reason(int error) {
    std::string r = std::generic_category().message(error);
    if (!r.empty() && r[0] >= 'A' && r[0] <= 'Z') r[0] = static_cast<char>(r[0] - 'A' + 'a');
    return r;
}

// Text files hold no NUL byte and few control characters; the exchange's files none but
// line ends and perhaps tabs. Zipped, pictures, programs and word-processor files hold NUL
// bytes within their first few kilobytes.
// Text in UTF-16, after its byte-order mark, is looked at a code unit at a time.
bool looksBinary(const unsigned char* bytes, std::size_t n) {
    const bool le = n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool be = n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    const std::size_t width = le || be ? 2 : 1;
    const std::size_t from = width == 2 ? 2 : 0;
    const std::size_t units = (n - from) / width;
    std::size_t control = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const unsigned char* at = bytes + from + i * width;
        const unsigned c = width == 1 ? at[0] : le ? (at[1] << 8 | at[0]) : (at[0] << 8 | at[1]);
        if (c == 0) return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') ++control;
    }
    return control * 10 > units;
}

// The largest quote files run to some 25 MB.
constexpr std::uintmax_t kMaxQuoteFileBytes = std::uintmax_t{512} << 20;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::string notAFileProblem(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    const char* what = nullptr;
    switch (status.type()) {
    case std::filesystem::file_type::directory:
        what = "a folder";
        break;
    case std::filesystem::file_type::fifo:
        what = "a named pipe";
        break;
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        what = "a device";
        break;
    case std::filesystem::file_type::socket:
        what = "a socket";
        break;
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none:
        return {};
    default:
        what = "of an unknown kind";
        break;
    }
    return displayName(path) + " is " + what + ", not a file; only files are read.";
}

std::string quoteFileProblem(const std::string& path) {
    const std::string name = displayName(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "The file " + name + " does not exist.";
    if (status.type() == std::filesystem::file_type::directory)
        return name + " is a folder, not a CBOE quote file. Please select a quote file.";
    if (std::string problem = notAFileProblem(path); !problem.empty()) return problem;

    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return "The file " + name + " cannot be read (" + reason(errno != 0 ? errno : EACCES) + ").";
    unsigned char head[8192];
    errno = 0;
    const std::size_t n = std::fread(head, 1, sizeof head, file.get());
    if (std::ferror(file.get()))
        return "The file " + name + " cannot be read (" + reason(errno != 0 ? errno : EIO) + ").";
    if (n == 0) return "The file " + name + " is empty: it holds no quotes.";
    if (const std::uintmax_t size = std::filesystem::file_size(path, error);
        !error && size > kMaxQuoteFileBytes)
        return "The file " + name + " is not a CBOE quote file: it is larger than " +
               std::to_string(kMaxQuoteFileBytes >> 20) + " MiB, far larger than any quote file.";
    if (looksBinary(head, n))
        return "The file " + name + " is not a CBOE quote file: it holds binary data, not text.";
    return {};
}

std::string aboutFile(const std::string& path, const std::string& message) {
    const std::string thisFile = "This file ";
    if (message.compare(0, thisFile.size(), thisFile) == 0)
        return "The file " + displayName(path) + message.substr(thisFile.size() - 1);
    return "In the file " + displayName(path) + ", " + message;
}

ChainResult readQuoteFile(const std::string& path, const std::function<ChainResult(std::istream&)>& read) {
    if (std::string problem = quoteFileProblem(path); !problem.empty())
        return ChainResult::failure(std::move(problem));
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return ChainResult::failure("The file " + displayName(path) + " cannot be read.");
    ChainResult result = read(in);
    if (!result.ok() && result.message() == kNotAQuoteFile)
        result.message() +=
            "\n\nFile: " + displayName(path) +
            ". Its third line is not the column heading of any layout of the exchange's quote files.";
    else if (!result.ok() && result.message().rfind("This file ", 0) == 0)
        result.message() = aboutFile(path, result.message());
    // The summary of the lines left out names the file.
    for (std::string& warning : result.warnings())
        if (warning.find(" skipped: ") != std::string::npos) warning = aboutFile(path, warning);
    return result;
}

} // namespace vexa
