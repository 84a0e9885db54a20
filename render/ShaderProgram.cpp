// GLSL programs built with the driver's own report kept where one fails.
#define GL_GLEXT_PROTOTYPES 1
#include "render/ShaderProgram.h"

#include <GL/glext.h>
#include <cstdio>
#include <vector>

namespace {

// Compiles each stage, links the stages into one program and reports failure as 0 with the
// driver's text. linkShaderProgram leaves through freed on either kind of failure, which deletes
// what was made so far and passes on the text infoLog read. infoLog takes its two GL getters as
// arguments, so shaders and programs share it.
template <typename GetLength, typename GetLog>
std::string infoLog(GLuint object, GetLength getLength, GetLog getLog)
{
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        getLog(object, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// The message must be complete before this runs, because the objects its log comes from are
// deleted here. A program of 0 means that none was created yet; the 0 returned lets the caller
// return the call directly.
GLuint freed(const std::vector<GLuint>& shaders, GLuint program, const std::string& what, std::string* log)
{
    for (GLuint shader : shaders)
        glDeleteShader(shader);
    if (program)
        glDeleteProgram(program);
    std::fprintf(stderr, "trox: the GL driver did not take a shader, so that layer is drawn without it: %s\n",
                 what.c_str());
    if (log)
        *log = what;
    return 0;
}

} // namespace

bool glslAvailable()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    // Only the leading number counts: "1.4" gives 1 and fails, "4.6" gives 4 and passes. A null
    // version, or one that does not start with a number, counts as no GLSL.
    return version && std::sscanf(version, "%d", &major) == 1 && major >= 2;
}

GLuint linkShaderProgram(std::initializer_list<ShaderStage> stages, std::string* log)
{
    std::vector<GLuint> shaders;
    for (const ShaderStage& stage : stages) {
        const GLuint shader = glCreateShader(stage.type);
        // Recorded before compiling, so that a failed stage is freed along with the earlier ones.
        shaders.push_back(shader);
        std::vector<const char*> sources(stage.sources);
        // The null length array tells GL that each source piece ends at its terminating zero.
        glShaderSource(shader, GLsizei(sources.size()), sources.data(), nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
            return freed(shaders, 0, "compile: " + infoLog(shader, glGetShaderiv, glGetShaderInfoLog), log);
    }
    const GLuint program = glCreateProgram();
    for (GLuint shader : shaders)
        glAttachShader(program, shader);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
        return freed(shaders, program, "link: " + infoLog(program, glGetProgramiv, glGetProgramInfoLog), log);
    // Flagged for deletion, the shaders go with the program.
    for (GLuint shader : shaders)
        glDeleteShader(shader);
    return program;
}
