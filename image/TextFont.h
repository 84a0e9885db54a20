// The show's own 5x7 font, for text drawn into pixels by the program itself.
#pragma once

// The seven rows of a character's 5x7 glyph, top to bottom, its left column in bit 4;
// a character outside printable ASCII is drawn as '?'.
const unsigned char* glyphRows(unsigned char c);
// Rows the glyph is drawn below the others: 2 for the letters with tails.
int glyphDrop(unsigned char c);
