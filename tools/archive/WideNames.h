// The wide part of a two-part entry name, decoded for display and for the file system.
#pragma once

#include <string>

// The name the stored bytes stand for, in UTF-8: the decoded wide part when the
// bytes hold a zero followed by one, else the text: as it is, or with oemText (the
// entry was made on DOS, OS/2 or Windows, which write names in the DOS code page,
// 437) each byte from 0x80 up as the character it stands for there.
std::string decodeStoredName(const std::string& stored, bool oemText = false);
