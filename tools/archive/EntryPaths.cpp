// Name checks shared by adding and extracting.
#include "tools/archive/EntryPaths.h"

#include <cctype>
#include <fnmatch.h>
#include <vector>

namespace {

// Splits at each '/' and keeps the empty pieces, so "a//b/" gives "a", "", "b" and ""; checked
// drops them.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

std::string withSlashes(std::string s)
{
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
// control characters.
bool isControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// Rebuilds the name from its components, so "./a//b/" comes out as "a/b". *why is written only on
// failure and must not be null.
std::string checked(const std::string& path, std::string* why)
{
    if (path.empty()) {
        *why = "empty name";
        return {};
    }
    for (char c : path)
        if (isControl(c)) {
            // A terminal would act on them in a listing, and a file name keeps them.
            *why = "control characters in the name";
            return {};
        }
    if (path[0] == '/') {
        *why = "absolute path";
        return {};
    }
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        *why = "drive letter";
        return {};
    }
    std::string out;
    for (const std::string& part : components(path)) {
        // Refused wherever it stands, even in "a/../b", and not resolved; the whole component is
        // compared, so "..a" passes.
        if (part == "..") {
            *why = "parent directory (..)";
            return {};
        }
        if (part.empty() || part == ".")
            continue;
        if (!out.empty())
            out += '/';
        out += part;
    }
    // Reached by "." or "./", which pass each check above but leave no component.
    if (out.empty())
        *why = "names no file";
    return out;
}

} // namespace

std::string safeRelativePath(const std::string& storedName, std::string* why)
{
    // The slashes must be turned first, or "..\x" would pass as a single component.
    return checked(withSlashes(storedName), why);
}

std::string entryPath(const std::string& storedName)
{
    return withSlashes(storedName);
}

bool entrySelected(const std::string& given, const std::string& storedName)
{
    const std::string path = withSlashes(storedName);
    std::string wanted = withSlashes(given);
    // Stops at one character, so "/" does not shrink to an empty name.
    while (wanted.size() > 1 && wanted.back() == '/')
        wanted.pop_back();
    // The '/' after the prefix lets "doc" select "doc/a" but not "docs/a". Comparing literally
    // before the pattern test lets a name containing '[' be selected by its exact spelling.
    if (path == wanted || (path.size() > wanted.size() && path.compare(0, wanted.size(), wanted) == 0 &&
                           path[wanted.size()] == '/'))
        return true;
    if (wanted.find_first_of("*?[") == std::string::npos)
        return false;
    // A pattern that matches a directory takes what is inside it too.
    for (size_t end = path.find('/'); end != std::string::npos; end = path.find('/', end + 1))
        if (::fnmatch(wanted.c_str(), path.substr(0, end).c_str(), FNM_PATHNAME) == 0)
            return true;
    // The loop tried only the leading directories, for "a/b/c" these are "a" and "a/b"; the full
    // path is matched here.
    return ::fnmatch(wanted.c_str(), path.c_str(), FNM_PATHNAME) == 0;
}

std::string entryNameForPath(const std::string& path, std::string* why)
{
    return checked(path, why);
}

std::string printableName(const std::string& name)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : name) {
        // Byte 0x1B becomes the four characters \x1b. A backslash already in the name is not
        // escaped, so the result cannot be turned back reliably.
        if (isControl(c)) {
            unsigned char u = static_cast<unsigned char>(c);
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}
