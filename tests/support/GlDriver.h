// Which GL driver the tests draw on, for the few that hold only on llvmpipe's arithmetic.
#pragma once

#include <gtest/gtest.h>
#include <string>

// GL_RENDERER of the current context; where none is current, of a hidden context made
// once for the asking and kept, as tests that start the tools as processes have none.
// Empty when no context can be made.
std::string glRenderer();

// llvmpipe's rasterizer draws for this renderer: llvmpipe itself, or lavapipe under zink.
bool drawsWithLlvmpipe(const std::string& renderer);

// Skips the current test, saying why, on a driver that is not llvmpipe. `needs` names
// what of llvmpipe's the test relies on.
#define TROX_REQUIRE_LLVMPIPE(needs)                                                     \
    do {                                                                                 \
        const std::string renderer_ = glRenderer();                                      \
        if (!drawsWithLlvmpipe(renderer_))                                               \
            GTEST_SKIP() << "needs llvmpipe's " << (needs) << "; this driver is "        \
                         << (renderer_.empty() ? std::string("(none)") : renderer_);     \
    } while (0)
