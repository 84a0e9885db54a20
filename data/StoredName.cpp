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

namespace {

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::vector<uint16_t> decodeWide(const std::string& text, const std::string& wide)
{
    std::vector<uint16_t> units;
    auto at = [&](size_t i) { return uint8_t(wide[i]); };
    auto textAt = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
    if (wide.empty())
        return units;
    const uint16_t high = uint16_t(at(0) << 8);
    size_t pos = 1;
    int flags = 0, left = 0;
    constexpr size_t longest = 1024; // characters: no name here is near it
    while (pos < wide.size() && units.size() < longest) {
        if (left == 0) {
            flags = at(pos++);
            left = 4;
        }
        int kind = flags >> 6 & 3;
        flags <<= 2;
        --left;
        if (kind == 0 || kind == 1) {
            if (pos >= wide.size())
                break;
            units.push_back(uint16_t((kind ? high : 0) | at(pos++)));
        } else if (kind == 2) {
            if (pos + 1 >= wide.size())
                break;
            units.push_back(uint16_t(at(pos) | at(pos + 1) << 8));
            pos += 2;
        } else {
            if (pos >= wide.size())
                break;
            int n = at(pos++);
            int correction = -1;
            if (n & 0x80) {
                if (pos >= wide.size())
                    break;
                correction = at(pos++);
            }
            for (int k = 0; k < (n & 0x7F) + 2 && units.size() < longest; ++k) {
                uint8_t t = textAt(units.size());
                units.push_back(correction < 0 ? t : uint16_t(high | uint8_t(t + correction)));
            }
        }
    }
    return units;
}

} // namespace

std::string nameFromStored(const std::string& stored)
{
    size_t zero = stored.find('\0');
    if (zero == std::string::npos)
        return stored;
    std::string text = stored.substr(0, zero);
    std::vector<uint16_t> units = decodeWide(text, stored.substr(zero + 1));
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp < 0xE000)
            cp = 0xFFFD; // a lone surrogate has no UTF-8 form
        appendUtf8(out, cp);
    }
    return out.empty() ? text : out;
}
