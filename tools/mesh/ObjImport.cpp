// Wavefront OBJ reader: v, vt and f statements; everything else is skipped.
#include "tools/mesh/ObjImport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Limits that keep memory bounded whatever the input: the format's counts, and a
// line length no real OBJ statement comes near.
constexpr size_t maxLineBytes = 1 << 16;
// A triangle has three corners, so a mesh at the triangle limit cannot refer to more texture
// coordinates than this.
constexpr size_t maxTexCoords = 3 * ob3MaxCount;

struct TexCoord {
    double s, t;
};

// An OBJ index: 1-based, or negative counting back from the latest element.
bool resolveIndex(const std::string& text, size_t count, int* out)
{
    // strtol stops at the first character that is not part of a number, so anything but the
    // terminator there means a malformed index. Empty text also ends on the terminator and needs
    // its own test. A value too big for long comes back as the largest or smallest long and then
    // fails the range check.
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v == 0)
        return false;
    // With 8 elements read, "3" gives 2 and "-1" gives 7, while "9" gives 8 and "-9" gives -1,
    // which the next test rejects.
    const long resolved = v > 0 ? v - 1 : long(count) + v;
    if (resolved < 0 || size_t(resolved) >= count)
        return false;
    *out = int(resolved);
    return true;
}

// Accepts v, v/vt, v//vn and v/vt/vn; whatever follows a second slash is ignored unchecked.
// Indices resolve against the elements read so far, so a face cannot refer to a later line. On
// failure the corner may be partly filled.
bool parseCorner(const std::string& word, const FloatMesh& mesh, const std::vector<TexCoord>& uvs, Corner* corner)
{
    const size_t slash = word.find('/');
    // Without a slash the length is npos, and substr takes the whole word.
    if (!resolveIndex(word.substr(0, slash), mesh.positions.size(), &corner->vertex))
        return false;
    corner->s = corner->t = 0;
    if (slash == std::string::npos)
        return true;
    const size_t second = word.find('/', slash + 1);
    // For "7/2/5" the slashes are at 1 and 3, so one character, "2", is taken. For "7//5" the
    // length is zero, and the corner keeps the coordinates 0, 0.
    const std::string uvText = word.substr(slash + 1, second == std::string::npos ? std::string::npos : second - slash - 1);
    if (uvText.empty())
        return true;
    int uv;
    if (!resolveIndex(uvText, uvs.size(), &uv))
        return false;
    corner->s = uvs[uv].s;
    corner->t = uvs[uv].t;
    return true;
}

// Words beyond required + optional stay unread, so a fourth number on a v line is accepted and
// ignored. When the words run out early, the remaining entries of values keep what the caller put
// there.
bool parseNumbers(std::istringstream& in, double* values, int required, int optional)
{
    for (int i = 0; i < required + optional; ++i) {
        std::string word;
        if (!(in >> word))
            return i >= required;
        char* end = nullptr;
        values[i] = std::strtod(word.c_str(), &end);
        // A word with a tail, such as "1.5x", is rejected as a whole instead of being read as 1.5.
        if (*end != '\0')
            return false;
    }
    return true;
}

// One line, but never more than maxLineBytes + 1 of it in memory: a longer one is
// reported by its length and the rest of it is not read.
bool readLine(std::istream& in, std::string& line)
{
    line.clear();
    // c is an int so that the end-of-file value stays distinct from the byte 0xFF.
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        if (c == '\n')
            return true;
        line += char(c);
        // The line comes back with one byte too many, which is how parseObj recognises it and
        // stops.
        if (line.size() > maxLineBytes)
            return true;
    }
    // A last line without a newline still counts; an empty result here means the input has ended.
    // Blank lines return true above.
    return !line.empty();
}

} // namespace

// Works in a single pass and clears the mesh first. After a failure the mesh holds what was read
// up to that point, so callers must look at the result before using it.
bool parseObj(std::istream& lines, FloatMesh* mesh, std::string* error)
{
    *mesh = FloatMesh();
    std::vector<TexCoord> uvs;
    std::string line;
    for (int number = 1; readLine(lines, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.size() > maxLineBytes) {
            *error = where + "longer than " + std::to_string(maxLineBytes) + " bytes; is this a Wavefront OBJ file?";
            return false;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back(); // files written on Windows
        std::istringstream in(line);
        std::string keyword;
        // On a blank line the extraction fails first, so keyword[0] is read from a non-empty word.
        if (!(in >> keyword) || keyword[0] == '#')
            continue;
        if (keyword == "v") {
            double p[3];
            if (!parseNumbers(in, p, 3, 0)) {
                *error = where + "a vertex needs three numbers";
                return false;
            }
            // Tested before adding, so the vertex count stops at the limit exactly.
            if (mesh->positions.size() == ob3MaxCount) {
                *error = where + "more than " + std::to_string(ob3MaxCount) + " vertices, the mesh format's limit";
                return false;
            }
            mesh->addVertex({p[0], p[1], p[2]});
        } else if (keyword == "vt") {
            // The zeros stand in for t when the line gives s alone.
            double st[2] = {0, 0};
            if (!parseNumbers(in, st, 1, 1)) {
                *error = where + "a texture coordinate needs one or two numbers";
                return false;
            }
            if (uvs.size() == maxTexCoords) {
                *error = where + "more texture coordinates than the format's 65535 triangles can use";
                return false;
            }
            uvs.push_back({st[0], st[1]});
        } else if (keyword == "f") {
            std::vector<Corner> corners;
            std::string word;
            while (in >> word) {
                Corner c;
                if (!parseCorner(word, *mesh, uvs, &c)) {
                    *error = where + "bad or out-of-range index '" + word + "'";
                    return false;
                }
                corners.push_back(c);
            }
            // This test has to come before the next one, whose unsigned subtraction of 2 could
            // wrap for a face with fewer corners.
            if (corners.size() < 3) {
                *error = where + "a face needs at least three corners";
                return false;
            }
            // A face of n corners makes n - 2 triangles. Counting them up front means a face is
            // added whole or not at all.
            if (mesh->triangles.size() + corners.size() - 2 > ob3MaxCount) {
                *error = where + "more than " + std::to_string(ob3MaxCount) + " triangles, the mesh format's limit";
                return false;
            }
            // Corners 0 to 4 become (0,1,2), (0,2,3) and (0,3,4), which keeps the winding of the
            // polygon.
            for (size_t k = 1; k + 1 < corners.size(); ++k)
                mesh->addTriangle(corners[0], corners[k], corners[k + 1]);
        }
    }
    // readLine ends the loop in the same way for end of file and for a failed read; the stream's
    // bad bit tells them apart.
    if (lines.bad()) {
        *error = "read error";
        return false;
    }
    if (mesh->triangles.empty()) {
        *error = "no faces (f lines); is this a Wavefront OBJ file?";
        return false;
    }
    return true;
}

bool parseObj(const std::string& text, FloatMesh* mesh, std::string* error)
{
    std::istringstream in(text);
    return parseObj(in, mesh, error);
}

bool readObjFile(const std::string& path, FloatMesh* mesh, std::string* error)
{
    // Binary mode hands over the bytes as they are on every platform; parseObj strips the carriage
    // returns itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!parseObj(file, mesh, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}
