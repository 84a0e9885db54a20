// Two-part names: a text part, a zero byte, then 16-bit characters packed with a
// shared high byte and runs that borrow from the text part.
#include "tools/archive/WideNames.h"

#include <cstdint>
#include <vector>

namespace {

constexpr size_t longestName = 4096; // characters: beyond any path this host takes

void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::vector<uint16_t> wideCharacters(const std::string& text, const uint8_t* p, const uint8_t* end)
{
    std::vector<uint16_t> chars;
    if (p == end)
        return chars;
    const uint32_t high = *p++;
    uint32_t flags = 0;
    int kindsLeft = 0;
    auto textByte = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
    while (p < end && chars.size() < longestName) {
        if (kindsLeft == 0) {
            flags = *p++;
            kindsLeft = 4;
        }
        const uint32_t kind = flags >> 6;
        flags = (flags << 2) & 0xFF;
        --kindsLeft;
        if (kind == 0) {
            if (p >= end)
                break;
            chars.push_back(*p++);
        } else if (kind == 1) {
            if (p >= end)
                break;
            chars.push_back(uint16_t(high << 8 | *p++));
        } else if (kind == 2) {
            if (end - p < 2)
                break;
            chars.push_back(uint16_t(p[0] | p[1] << 8));
            p += 2;
        } else {
            if (p >= end)
                break;
            const uint32_t n = *p++;
            uint32_t correction = 0;
            if (n & 0x80) {
                if (p >= end)
                    break;
                correction = *p++;
            }
            for (uint32_t i = 0; i < (n & 0x7F) + 2 && chars.size() < longestName; ++i) {
                const uint8_t t = textByte(chars.size());
                chars.push_back(n & 0x80 ? uint16_t(high << 8 | ((t + correction) & 0xFF)) : t);
            }
        }
    }
    return chars;
}

} // namespace

std::string decodeStoredName(const std::string& stored)
{
    const size_t zero = stored.find('\0');
    if (zero == std::string::npos)
        return stored;
    const std::string text = stored.substr(0, zero);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stored.data());
    const std::vector<uint16_t> chars = wideCharacters(text, bytes + zero + 1, bytes + stored.size());
    std::string out;
    for (size_t i = 0; i < chars.size() && chars[i] != 0; ++i) {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // half a pair: no character of its own
        appendUtf8(out, c);
    }
    // An empty wide part says nothing; the text is the name then.
    return out.empty() ? text : out;
}
