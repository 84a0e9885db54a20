// Writing extracted entries below a target directory without ever leaving it: each
// directory on the way is opened without following symbolic links, and a file is
// written under a temporary name and renamed into place only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes to directory/relative ('/' between its parts, already checked to stay
// inside); false when the file exists (without overwrite) or cannot be written, with
// the reason in *why and nothing left behind.
bool writeExtractedFile(const std::string& directory, const std::string& relative,
                        const std::vector<uint8_t>& bytes, bool overwrite, std::string* why);

// Makes directory/relative and the directories above it; false with the reason in *why.
bool makeExtractedDirectory(const std::string& directory, const std::string& relative, std::string* why);
