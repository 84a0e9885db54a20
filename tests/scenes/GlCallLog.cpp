// Stand-ins for the GL entry points whose order and arguments the tests check.
#include "tests/scenes/GlCallLog.h"

#include <GL/gl.h>
#include <dlfcn.h>

namespace {

// Off at start-up, so GL calls made before startGlCallLog pass straight through and leave no
// entry.
bool logging = false;
// Holds the calls in the order they were made, which is what lets a test check their sequence.
std::vector<GlCall> logged;

// RTLD_NEXT searches the objects after this one, so it finds the library's function. A default
// search could return the wrapper of the same name, which would then call itself without end.
template <typename Fn>
Fn realGl(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Doubles hold a float or a 32-bit enum or object name exactly, so tests can compare logged
// arguments with ==. The argument vector is built by the wrapper even while logging is off.
void note(const char* name, std::vector<double> args)
{
    if (logging)
        logged.push_back({name, std::move(args)});
}

} // namespace

// Clearing drops the calls of an earlier run and also gives the vector a known state after
// stopGlCallLog has moved from it.
void startGlCallLog()
{
    logged.clear();
    logging = true;
}

// Moves the log out instead of copying it, so a new startGlCallLog must come before the next stop.
std::vector<GlCall> stopGlCallLog()
{
    logging = false;
    return std::move(logged);
}

// The static makes the lookup run once per wrapper, on its first call. #name turns the function's
// name into the string to look up.
#define TROX_GL_REAL(name, type) static const auto real = realGl<type>(#name)

extern "C" {

// C linkage gives the wrapper the same symbol name as the library's function, so the test
// program's calls land here first. Integer arguments need the explicit double() because a braced
// list refuses a narrowing conversion, while floats widen without one.
void glBegin(GLenum mode)
{
    TROX_GL_REAL(glBegin, void (*)(GLenum));
    note("glBegin", {double(mode)});
    real(mode);
}

void glEnd()
{
    TROX_GL_REAL(glEnd, void (*)());
    note("glEnd", {});
    real();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    TROX_GL_REAL(glVertex3f, void (*)(GLfloat, GLfloat, GLfloat));
    note("glVertex3f", {x, y, z});
    real(x, y, z);
}

void glTexCoord2f(GLfloat s, GLfloat t)
{
    TROX_GL_REAL(glTexCoord2f, void (*)(GLfloat, GLfloat));
    note("glTexCoord2f", {s, t});
    real(s, t);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    TROX_GL_REAL(glNormal3f, void (*)(GLfloat, GLfloat, GLfloat));
    note("glNormal3f", {x, y, z});
    real(x, y, z);
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    TROX_GL_REAL(glColor4f, void (*)(GLfloat, GLfloat, GLfloat, GLfloat));
    note("glColor4f", {r, g, b, a});
    real(r, g, b, a);
}

void glBlendFunc(GLenum src, GLenum dst)
{
    TROX_GL_REAL(glBlendFunc, void (*)(GLenum, GLenum));
    note("glBlendFunc", {double(src), double(dst)});
    real(src, dst);
}

void glFogi(GLenum pname, GLint param)
{
    TROX_GL_REAL(glFogi, void (*)(GLenum, GLint));
    note("glFogi", {double(pname), double(param)});
    real(pname, param);
}

void glFogf(GLenum pname, GLfloat param)
{
    TROX_GL_REAL(glFogf, void (*)(GLenum, GLfloat));
    note("glFogf", {double(pname), param});
    real(pname, param);
}

// Copies the values rather than the pointer, as the caller's array may be gone when the log is
// read. It reads four floats whatever pname is, so params must point to at least four, as it does
// for GL_FOG_COLOR.
void glFogfv(GLenum pname, const GLfloat* params)
{
    TROX_GL_REAL(glFogfv, void (*)(GLenum, const GLfloat*));
    note("glFogfv", {double(pname), params[0], params[1], params[2], params[3]});
    real(pname, params);
}

void glHint(GLenum target, GLenum mode)
{
    TROX_GL_REAL(glHint, void (*)(GLenum, GLenum));
    note("glHint", {double(target), double(mode)});
    real(target, mode);
}

void glEnable(GLenum cap)
{
    TROX_GL_REAL(glEnable, void (*)(GLenum));
    note("glEnable", {double(cap)});
    real(cap);
}

void glDisable(GLenum cap)
{
    TROX_GL_REAL(glDisable, void (*)(GLenum));
    note("glDisable", {double(cap)});
    real(cap);
}

void glDepthMask(GLboolean flag)
{
    TROX_GL_REAL(glDepthMask, void (*)(GLboolean));
    note("glDepthMask", {double(flag)});
    real(flag);
}

void glShadeModel(GLenum mode)
{
    TROX_GL_REAL(glShadeModel, void (*)(GLenum));
    note("glShadeModel", {double(mode)});
    real(mode);
}

void glBindTexture(GLenum target, GLuint name)
{
    TROX_GL_REAL(glBindTexture, void (*)(GLenum, GLuint));
    note("glBindTexture", {double(target), double(name)});
    real(target, name);
}

void glPushMatrix()
{
    TROX_GL_REAL(glPushMatrix, void (*)());
    note("glPushMatrix", {});
    real();
}

void glPopMatrix()
{
    TROX_GL_REAL(glPopMatrix, void (*)());
    note("glPopMatrix", {});
    real();
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    TROX_GL_REAL(glRotatef, void (*)(GLfloat, GLfloat, GLfloat, GLfloat));
    note("glRotatef", {angle, x, y, z});
    real(angle, x, y, z);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    TROX_GL_REAL(glTranslatef, void (*)(GLfloat, GLfloat, GLfloat));
    note("glTranslatef", {x, y, z});
    real(x, y, z);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    TROX_GL_REAL(glScalef, void (*)(GLfloat, GLfloat, GLfloat));
    note("glScalef", {x, y, z});
    real(x, y, z);
}

// Logs the list's number alone. The commands inside the list are replayed within the GL library
// and do not come back through these wrappers, so they appear in the log just when they are issued
// while logging is on.
void glCallList(GLuint list)
{
    TROX_GL_REAL(glCallList, void (*)(GLuint));
    note("glCallList", {double(list)});
    real(list);
}

} // extern "C"
