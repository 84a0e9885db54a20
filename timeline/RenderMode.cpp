// The render mode, from the environment unless set.
#include "timeline/RenderMode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Holds one process-wide render mode, seeded from TROX_RENDER on first use and replaceable later;
// unset, empty and unknown values all give fast.
RenderMode fromEnvironment()
{
    const char* value = std::getenv("TROX_RENDER");
    if (!value || !*value || std::strcmp(value, "fast") == 0)
        return RenderMode::fast;
    if (std::strcmp(value, "literal") == 0)
        return RenderMode::literal;
    std::fprintf(stderr, "trox: TROX_RENDER=%s is not a render mode (literal or fast); drawing fast\n", value);
    return RenderMode::fast;
}

RenderMode& current()
{
    static RenderMode mode = fromEnvironment();
    return mode;
}

} // namespace

RenderMode renderMode()
{
    return current();
}

void setRenderMode(RenderMode mode)
{
    // Even a set before the first read parses the environment, through current(), and then
    // overwrites the result.
    current() = mode;
}
