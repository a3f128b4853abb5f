#include "engine/scene/utf8.hpp"

namespace engine {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

bool isNoncharacter(char32_t code) {
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

// The length of a sequence opened by `lead`, the bits of the code point it carries, and the
// range its second byte must lie in (narrower after E0, ED, F0 and F4, which rules out
// overlong forms, surrogates and code points above U+10FFFF). Length 0 for a byte that opens
// nothing.
struct Lead {
    std::size_t length;
    char32_t bits;
    unsigned secondLow;
    unsigned secondHigh;
};

Lead readLead(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, char32_t(lead & 0x1F), 0x80, 0xBF};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return {3, char32_t(lead & 0x0F), lead == 0xE0 ? 0xA0u : 0x80u,
                lead == 0xED ? 0x9Fu : 0xBFu};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, char32_t(lead & 0x07), lead == 0xF0 ? 0x90u : 0x80u,
                lead == 0xF4 ? 0x8Fu : 0xBFu};
    }
    return {0, 0, 0, 0};
}

}  // namespace

std::string replaceInvalidUtf8(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto first = static_cast<unsigned char>(text[pos]);
        if (first < 0x80) {
            clean += text[pos++];
            continue;
        }
        const Lead lead = readLead(first);
        char32_t code = lead.bits;
        std::size_t taken = 1;
        for (; taken < lead.length && pos + taken < text.size(); ++taken) {
            const auto next = static_cast<unsigned char>(text[pos + taken]);
            const unsigned low = taken == 1 ? lead.secondLow : 0x80;
            const unsigned high = taken == 1 ? lead.secondHigh : 0xBF;
            if (next < low || next > high) {
                break;
            }
            code = code << 6 | (next & 0x3F);
        }
        if (lead.length > 0 && taken == lead.length && !isNoncharacter(code)) {
            clean.append(text.substr(pos, taken));
        } else {
            clean.append(REPLACEMENT);
        }
        pos += taken;
    }
    return clean;
}

}  // namespace engine
