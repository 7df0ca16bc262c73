/*
 * Splits a form body at "&" and at the first "=" of each part, then decodes names and values
 * separately. Decoding comes after splitting, so an escaped "%26" or "%3D" ends up inside a value
 * instead of cutting it.
 */
#include "gmdev/detail/FormDecoder.h"

namespace gmdev::detail {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string FormDecoder::DecodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size()) {
            // Both digits must exist: a "%4" at the end of the text fails the length test and is
            // copied unchanged.
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                // Just the "%" is copied; the next two characters go through the loop themselves,
                // so "%+1" becomes "% 1".
                out.push_back(c);
                continue;
            }
            // "%4A" gives 4 << 4 | 10 = 74, the letter "J".
            out.push_back(static_cast<char>(static_cast<unsigned char>((high << 4) | low)));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<FormField> FormDecoder::Decode(std::string_view body) {
    std::vector<FormField> fields;
    std::size_t start = 0;
    // Start may equal the size, which is valid for substr and yields an empty part; the last part
    // sets start to size + 1 and ends the loop.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        const std::string_view pair = body.substr(start, end - start);
        // Empty parts are dropped: "a=1&&b" gives ("a", "1") and ("b", "").
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos) {
                fields.push_back({DecodeComponent(pair), {}});
            } else {
                fields.push_back({DecodeComponent(pair.substr(0, equals)), DecodeComponent(pair.substr(equals + 1))});
            }
        }
        start = end + 1;
    }
    return fields;
}

} // namespace gmdev::detail
