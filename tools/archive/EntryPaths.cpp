// Name checks shared by adding and extracting.
#include "tools/archive/EntryPaths.h"

#include <cctype>
#include <vector>

namespace {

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

std::string checked(const std::string& path, std::string* why)
{
    if (path.empty()) {
        *why = "empty name";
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
    if (out.empty())
        *why = "names no file";
    return out;
}

} // namespace

std::string safeRelativePath(const std::string& storedName, std::string* why)
{
    return checked(withSlashes(storedName), why);
}

std::string entryNameForPath(const std::string& path, std::string* why)
{
    return checked(path, why);
}
