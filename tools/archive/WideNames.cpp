// Two-part names: a text part, a zero byte, then 16-bit characters packed with a
// shared high byte and runs that borrow from the text part.
#include "tools/archive/WideNames.h"

#include <cstdint>
#include <vector>

namespace {

// One run item of two or three bytes can yield 129 characters, so this cap, not the input length,
// bounds the output of wideCharacters.
constexpr size_t longestName = 4096; // characters: beyond any path this host takes

// Expects c to be at most 0x10FFFF and not a surrogate; decodeStoredName replaces lone halves
// before calling. For example, 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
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

// Input that ends inside an item is no error: the characters decoded up to there are returned, and
// an empty range gives none.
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
        // One flag byte describes the next four items, two bits each from the top: 0x1B means
        // kinds 0, 1, 2 and 3 in turn.
        if (kindsLeft == 0) {
            flags = *p++;
            kindsLeft = 4;
        }
        const uint32_t kind = flags >> 6;
        // The mask drops the bits already used, so that flags >> 6 stays within 0 to 3.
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
            // Low byte first; the shared high byte plays no part here.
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
            // The low seven bits hold the length less two, so n = 0x03 copies five characters.
            for (uint32_t i = 0; i < (n & 0x7F) + 2 && chars.size() < longestName; ++i) {
                // The output position is also the text position, so this must be read before the
                // push. Past the end of the text it yields 0, which later ends the name.
                const uint8_t t = textByte(chars.size());
                // The sum wraps within its byte and never carries into the high byte. With high
                // 0x04, t 0x61 and correction 0x10, the result is 0x0471.
                chars.push_back(n & 0x80 ? uint16_t(high << 8 | ((t + correction) & 0xFF)) : t);
            }
        }
    }
    return chars;
}

// Code page 437 from 0x80 to 0xFF.
constexpr uint16_t dosCodePage[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0, 0x00A0,
};

std::string fromDosCodePage(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative; the cast keeps the table index
        // within 0 to 127.
        const uint8_t b = uint8_t(c);
        appendUtf8(out, b < 0x80 ? b : dosCodePage[b - 0x80]);
    }
    return out;
}

} // namespace

std::string decodeStoredName(const std::string& stored, bool oemText)
{
    const size_t zero = stored.find('\0');
    if (zero == std::string::npos)
        return oemText ? fromDosCodePage(stored) : stored;
    const std::string text = stored.substr(0, zero);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stored.data());
    const std::vector<uint16_t> chars = wideCharacters(text, bytes + zero + 1, bytes + stored.size());
    std::string out;
    // A zero character ends the name, even if more were decoded after it.
    for (size_t i = 0; i < chars.size() && chars[i] != 0; ++i) {
        uint32_t c = chars[i];
        // A high half and the low half after it make one character, and ++i consumes the second:
        // 0xD83D, 0xDE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // half a pair: no character of its own
        appendUtf8(out, c);
    }
    // An empty wide part says nothing; the text is the name then.
    if (out.empty())
        return oemText ? fromDosCodePage(text) : text;
    return out;
}
