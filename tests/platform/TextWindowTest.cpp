// The message window's text: broken into lines where a reader expects, and a glyph
// for every character it may be given.
#include "platform/sdl/TextWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TextWindow, TextIsBrokenAtSpacesAndLineBreaks)
{
    struct Case {
        const char* name;
        std::string text;
        size_t columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", "Cannot load the music", 64, {"Cannot load the music"}},
        {"its own lines", "Cannot initialize device\n--mute plays", 64, {"Cannot initialize device", "--mute plays"}},
        {"at the last space that fits", "aaa bbb ccc", 8, {"aaa bbb", "ccc"}},
        {"a word longer than a line is cut", "abcdefghijk", 8, {"abcdefgh", "ijk"}},
        {"an empty line kept", "a\n\nb", 8, {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapText(c.text, c.columns), c.lines);
    }
}

TEST(TextWindow, EveryCharacterHasAGlyphAndOnlySpaceIsBlank)
{
    for (int c = 0; c < 256; ++c) {
        const unsigned char* rows = glyphRows(static_cast<unsigned char>(c));
        int lit = 0;
        for (int row = 0; row < 7; ++row) {
            EXPECT_EQ(rows[row] & ~0x1F, 0) << c;
            lit += rows[row] != 0;
        }
        EXPECT_EQ(lit == 0, c == ' ') << c;
    }
    // Outside printable ASCII, the question mark.
    EXPECT_EQ(glyphRows(200), glyphRows('?'));
}

} // namespace
