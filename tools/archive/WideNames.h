// The wide part of a two-part entry name, decoded for display and for the file system.
#pragma once

#include <string>

// The name the stored bytes stand for, in UTF-8: the decoded wide part when the
// bytes hold a zero followed by one, else the text as it is.
std::string decodeStoredName(const std::string& stored);
