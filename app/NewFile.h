// Files written whole or not at all, and never over one that is there.
#pragma once

#include <functional>
#include <string>

enum class NewFile { written, taken, failed };

// Lets `write` fill a temporary file beside `path`, flushes it to the disk and links
// it in as `path` only if no file of that name exists; the temporary is removed
// whatever happens. `taken` when `path` exists (nothing written then); `failed`
// with the reason in *error.
NewFile writeNewFile(const std::string& path, const std::function<bool(const std::string& temporary, std::string* error)>& write,
                     std::string* error);
