// The number masks: any figure under any mask prints only digits, signs, separators and
// the mask's own characters, in a length bounded by the mask's.
#include "FuzzSupport.h"
#include "model/Format.h"

#include <cstring>

using namespace vexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const std::string mask(fuzz::asText(data + sizeof value, size - sizeof value));
    const std::string out = formatNumber(value, mask);
    for (const char c : out) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ',' || mask.find(c) != std::string::npos;
        fuzz::require(allowed, "the output holds only digits, signs and the mask's characters", out);
    }
    // 309 integer digits of the largest double and 2 more for a percentage, with their
    // separators, and a decimal per placeholder of the mask.
    fuzz::require(out.size() <= 2 * mask.size() + 450, "the output is as long as the figure and the mask",
                  out);
    const std::string shortest = decimalText(value);
    fuzz::require(!shortest.empty() && shortest.size() <= 32, "the shortest text is short", shortest);
    return 0;
}
