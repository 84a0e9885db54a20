// The two-part name: a text part with '_' for what it cannot show, a zero byte,
// then the wide name in the format's encoding.
#include "data/StoredName.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The UTF-16 code units of a UTF-8 name; none when it is not well-formed UTF-8.
std::optional<std::vector<uint16_t>> utf16Of(const std::string& s)
{
    std::vector<uint16_t> units;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size())
            return std::nullopt;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((t & 0xC0) != 0x80)
                return std::nullopt;
            cp = cp << 6 | (t & 0x3F);
        }
        static constexpr uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            return std::nullopt; // overlong forms and surrogates are not UTF-8
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(uint16_t(0xD800 + (cp >> 10)));
            units.push_back(uint16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(uint16_t(cp));
        }
        i += size_t(extra) + 1;
    }
    return units;
}

// The high byte most characters share, so they take one byte each.
uint8_t commonHigh(const std::vector<uint16_t>& units)
{
    std::array<size_t, 256> seen{};
    for (uint16_t u : units)
        if (u >> 8)
            ++seen[u >> 8];
    size_t best = 0;
    for (size_t h = 1; h < seen.size(); ++h)
        if (seen[h] > seen[best])
            best = h;
    return uint8_t(best);
}

// Kinds 0 (high byte 0), 1 (the common high byte) and 2 (both bytes), four to a
// flags byte, highest bits first.
std::string encodeWide(const std::vector<uint16_t>& units)
{
    const uint8_t high = commonHigh(units);
    std::string out(1, char(high));
    size_t flagsAt = 0;
    int shift = 0;
    for (uint16_t u : units) {
        if (shift == 0) {
            flagsAt = out.size();
            out.push_back('\0');
            shift = 8;
        }
        shift -= 2;
        int kind = (u >> 8) == 0 ? 0 : (u >> 8) == high ? 1 : 2;
        out[flagsAt] = char(uint8_t(out[flagsAt]) | kind << shift);
        out.push_back(char(u & 0xFF));
        if (kind == 2)
            out.push_back(char(u >> 8));
    }
    return out;
}

} // namespace

std::string storedNameOf(const std::string& name, bool* twoPart)
{
    *twoPart = false;
    std::string text = name;
    bool ascii = true;
    for (char& c : text) {
        if (c == '/')
            c = '\\';
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    std::optional<std::vector<uint16_t>> units = ascii ? std::nullopt : utf16Of(text);
    if (!units)
        return text;
    // One text character per code unit, so "the same position" in the wide
    // encoding means the same character.
    std::string shown;
    for (uint16_t u : *units)
        shown.push_back(u < 0x80 ? char(u) : '_');
    *twoPart = true;
    return shown + '\0' + encodeWide(*units);
}
