#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vexa {

// A whole number read from a file, truncated and held within 32 bits.
inline std::int32_t toInt32(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Money figures that are summed are first rounded to three decimals (half away from zero).
inline double round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

// Sums of volumes stay within 32 bits instead of wrapping on absurd files.
inline std::int32_t addSaturated(std::int32_t a, std::int32_t b) {
    const std::int64_t s = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace vexa
