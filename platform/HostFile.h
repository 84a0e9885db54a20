// The one door to the host's files: every loader opens through it with the show's
// own paths ("data\peto.ob3"), whatever their case on disk.
#pragma once

#include <cstdio>
#include <string>

// The host path a show path names: backslashes become '/', and a component that
// does not exist as written is matched without regard to ASCII case. A component
// with no match is kept as written, so the result names what a plain open would.
std::string resolveHostPath(const char* showPath);

// Opens the regular file a show path names, for reading ("rb") or writing ("wb"),
// or returns null. Only regular files: never a directory, device or pipe.
std::FILE* openHostFile(const char* showPath, const char* mode = "rb");
