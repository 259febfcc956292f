/*
 * Implements JsonWriter by appending text straight to out_, with one flag, needComma_, carrying
 * the only state between calls. key() writes the separating comma and the quoted name. Each begin
 * call then clears the flag so the first member gets no comma, and each value or end call sets it
 * again. Nesting is not tracked, so callers must balance begin and end themselves. jsonString does
 * the escaping for both keys and string values.
 */
#include "cli/Json.h"

#include "model/Format.h"

#include <cmath>
#include <cstdio>

namespace vexa::cli {

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

// An empty key writes no name, which is how array elements and the top-level object are written.
// For example, beginObject(), value("a",1), value("b",2) and endObject() give {"a":1,"b":2}.
void JsonWriter::key(std::string_view k) {
    if (needComma_) out_ += ',';
    if (!k.empty()) out_ += jsonString(k) + ':';
    needComma_ = true;
}

JsonWriter& JsonWriter::beginObject(std::string_view k) {
    key(k);
    out_ += '{';
    needComma_ = false;
    return *this;
}
JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    needComma_ = true;
    return *this;
}
JsonWriter& JsonWriter::beginArray(std::string_view k) {
    key(k);
    out_ += '[';
    needComma_ = false;
    return *this;
}
JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    needComma_ = true;
    return *this;
}
JsonWriter& JsonWriter::value(std::string_view k, std::string_view v) {
    key(k);
    out_ += jsonString(v);
    return *this;
}
JsonWriter& JsonWriter::value(std::string_view k, double v) {
    key(k);
    // JSON has no NaN or infinity, so any non-finite double is written as null.
    out_ += std::isfinite(v) ? decimalText(v) : std::string("null");
    return *this;
}
JsonWriter& JsonWriter::value(std::string_view k, std::int32_t v) {
    key(k);
    out_ += std::to_string(v);
    return *this;
}
JsonWriter& JsonWriter::value(std::string_view k, bool v) {
    key(k);
    out_ += v ? "true" : "false";
    return *this;
}
JsonWriter& JsonWriter::null(std::string_view k) {
    key(k);
    out_ += "null";
    return *this;
}

} // namespace vexa::cli
