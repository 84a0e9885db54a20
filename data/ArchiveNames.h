// How a requested entry name matches a stored one.
#pragma once

#include <string_view>

// Case-blind for ASCII letters, with backslash, slash and underscore taken as one
// character; otherwise byte for byte over the whole names.
bool namesMatch(std::string_view requested, std::string_view stored);
