// The process-wide choice of sound library.
#include "audio/SoundLibrary.h"

#include "audio/sdl/SdlSoundLibrary.h"

namespace {
SoundLibrary* chosen = nullptr;
}

SoundLibrary& soundLibrary()
{
    static SdlSoundLibrary sdl;
    return chosen ? *chosen : sdl;
}

void setSoundLibrary(SoundLibrary* library)
{
    chosen = library;
}
