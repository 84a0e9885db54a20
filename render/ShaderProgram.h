// Compiling and linking a GLSL program, the one way every shaded path does it.
#pragma once

#include <GL/gl.h>
#include <initializer_list>
#include <string>

// One stage of a program: its type and the pieces of its source, joined in order.
struct ShaderStage {
    GLenum type; // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER
    std::initializer_list<const char*> sources;
};

// True where the context has GLSL at all (GL 2.0 or later).
bool glslAvailable();

// The linked program, or 0 where the driver would not compile or link it; then every
// object made is freed, and the driver's info log goes to `log` and standard error.
GLuint linkShaderProgram(std::initializer_list<ShaderStage> stages, std::string* log = nullptr);
