// Building a GLSL program: a working one links, a faulty one gives the driver's log
// and leaves no object behind.
#define GL_GLEXT_PROTOTYPES 1
#include "render/ShaderProgram.h"

#include "tests/support/HeadlessGl.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

namespace {

const char* const plainFragment = "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n";
const char* const faultyFragment = "#version 110\nvoid main() { gl_FragColor = undeclared; }\n";
const char* const unusedVertexOutput = "#version 110\nvarying vec4 v;\nvoid main() { gl_Position = ftransform(); v = vec4(1.0); }\n";
const char* const missingVertexOutput = "#version 110\nvarying vec3 w;\nvoid main() { gl_FragColor = vec4(w, 1.0); }\n";

// A shader name made and deleted at once: the names a build hands out lie between two
// such probes (shaders and programs share one name space).
GLuint nextName()
{
    const GLuint probe = glCreateShader(GL_FRAGMENT_SHADER);
    glDeleteShader(probe);
    return probe;
}

} // namespace

TEST(ShaderProgram, LinksOrReportsTheDriversLogAndFreesWhatItMade)
{
    // Never torn down: unloading the driver would hide its allocations from the leak
    // checker's suppressions.
    static HeadlessGl& gl = *new HeadlessGl(64, 64);
    TROX_REQUIRE_GL(gl);
    if (!glslAvailable())
        GTEST_SKIP() << "this GL context has no GLSL";
    struct Case {
        const char* name;
        std::initializer_list<const char*> vertex, fragment;
        bool links;
        const char* logStarts;
    } cases[] = {
        {"fragment alone", {}, {plainFragment}, true, ""},
        {"pieces joined in order", {}, {"#version 110\n", "void main() { gl_FragColor = vec4(1.0); }\n"}, true, ""},
        {"compile error", {}, {faultyFragment}, false, "compile: "},
        {"link error", {unusedVertexOutput}, {missingVertexOutput}, false, "link: "},
    };
    for (const Case& c : cases) {
        std::string log;
        const GLuint before = nextName();
        const GLuint program = c.vertex.size()
            ? linkShaderProgram({{GL_VERTEX_SHADER, c.vertex}, {GL_FRAGMENT_SHADER, c.fragment}}, &log)
            : linkShaderProgram({{GL_FRAGMENT_SHADER, c.fragment}}, &log);
        EXPECT_EQ(program != 0, c.links) << c.name;
        EXPECT_EQ(log.rfind(c.logStarts, 0), 0u) << c.name << ": " << log;
        if (!c.links) {
            EXPECT_GT(log.size(), std::string(c.logStarts).size()) << c.name << ": the driver's own words";
            const GLuint after = nextName();
            EXPECT_GT(after, before) << c.name << ": the build made no object";
            for (GLuint name = before; name <= after; ++name)
                EXPECT_FALSE(glIsShader(name) || glIsProgram(name)) << c.name << ": object " << name << " kept";
        } else {
            EXPECT_TRUE(glIsProgram(program)) << c.name;
            glDeleteProgram(program);
        }
    }
}
