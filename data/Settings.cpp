// The passphrase setting and its wiped holder.
#include "data/Settings.h"

#include <cstdlib>
#include <cstring>
#include <string.h>

// Holds the passphrase in a zero-filled buffer, cut to 255 bytes so a terminator remains;
// archivePassphrase fills it from the environment or the default.
SecretText::SecretText(const char* source)
{
    std::memset(text, 0, capacity);
    if (source)
        std::memcpy(text, source, strnlen(source, capacity - 1));
}

SecretText::~SecretText() { explicit_bzero(text, capacity); }

SecretText archivePassphrase()
{
    const char* given = std::getenv(archivePassphraseVariable);
    return SecretText(given ? given : defaultArchivePassphrase);
}
