// The data layer's fixed settings: the archive's name and its passphrase.
#pragma once

#include <cstddef>

inline constexpr const char* archiveName = "blow.job";
inline constexpr const char* defaultArchivePassphrase = "lemonkit";
// The environment variable that gives another passphrase.
inline constexpr const char* archivePassphraseVariable = "TROX_ARCHIVE_PASSPHRASE";

// A secret held in a fixed buffer that is wiped when the holder ends; it cannot be
// copied, so no stray copy outlives it.
class SecretText {
public:
    static constexpr size_t capacity = 256; // bytes, terminator included

    explicit SecretText(const char* text);
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const char* cStr() const { return text; }

private:
    char text[capacity];
};

// The archive passphrase: the environment variable when it is set, else the default.
SecretText archivePassphrase();
