// How a requested entry name matches a stored one.
#pragma once

#include <string_view>

// Case-blind for ASCII letters, with backslash, slash and underscore taken as one
// character; otherwise byte for byte over the whole names, each ending at its
// first zero byte if it has one.
bool namesMatch(std::string_view requested, std::string_view stored);
