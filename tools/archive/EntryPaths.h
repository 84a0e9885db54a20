// Entry names as paths on this host: stored names are untrusted, so extraction
// takes only those that stay inside the target directory.
#pragma once

#include <string>

// The stored name with '/' between directories when it stays inside the directory
// it is extracted to; otherwise empty, with the reason in *why.
std::string safeRelativePath(const std::string& storedName, std::string* why);

// The name an added file is stored under: the path as given, '/' between
// directories; empty with the reason in *why when it is absolute or climbs up.
std::string entryNameForPath(const std::string& path, std::string* why);

// The stored name as a path: '\' becomes '/', and nothing else changes.
std::string entryPath(const std::string& storedName);

// Whether a name given on the command line selects the entry: the very path; a
// directory (written with or without a trailing '/') selects what is inside it; a
// pattern with *, ? or [...] matches the path, '*' not crossing a '/'.
bool entrySelected(const std::string& given, const std::string& storedName);

// The name with control characters written as \xHH, fit for a terminal.
std::string printableName(const std::string& name);
