// Entry-name matching.
#include "data/ArchiveNames.h"

namespace {

char fold(char c)
{
    if (c == '\\' || c == '/')
        return '_';
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    return c;
}

} // namespace

bool namesMatch(std::string_view requested, std::string_view stored)
{
    // A stored name may go on after a zero byte with a wide form of itself; the
    // name proper is the text before it.
    requested = requested.substr(0, requested.find('\0'));
    stored = stored.substr(0, stored.find('\0'));
    if (requested.size() != stored.size())
        return false;
    for (size_t i = 0; i < requested.size(); ++i)
        if (fold(requested[i]) != fold(stored[i]))
            return false;
    return true;
}
