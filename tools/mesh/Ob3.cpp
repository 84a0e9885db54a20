// Encoding and decoding of .ob3 mesh files.
#include "tools/mesh/Ob3.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Turns an Ob3Mesh into the bytes of an .ob3 file and back. A header with the vertex and face
// counts comes first, then the vertices, then the faces, each field 16 bits wide with the low byte
// first whatever the machine. Encoder and decoder must therefore walk the fields in the same
// order. Reading from disk loads the whole file and leaves the checks of its contents to the
// decoder.
void putU16(std::vector<uint8_t>* out, uint16_t v)
{
    out->push_back(uint8_t(v & 0xff));
    out->push_back(uint8_t(v >> 8));
}

// Works on single bytes, so p needs no alignment; 0x34, 0x12 give 0x1234.
uint16_t getU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

} // namespace

bool encodeOb3(const Ob3Mesh& mesh, std::vector<uint8_t>* bytes, std::string* error)
{
    // Must come before the casts to uint16_t below, which would turn a count of 65536 into 0.
    if (mesh.vertices.size() > ob3MaxCount || mesh.faces.size() > ob3MaxCount) {
        *error = "mesh has " + std::to_string(mesh.vertices.size()) + " vertices and " +
                 std::to_string(mesh.faces.size()) + " faces; the format holds at most 65535 of each";
        return false;
    }
    bytes->clear();
    bytes->reserve(ob3HeaderBytes + ob3VertexBytes * mesh.vertices.size() + ob3FaceBytes * mesh.faces.size());
    putU16(bytes, uint16_t(mesh.vertices.size()));
    putU16(bytes, uint16_t(mesh.faces.size()));
    // Negative coordinates go out as two's complement: -2 becomes the bytes FE FF, and the
    // decoder's cast to int16_t brings it back.
    for (const Ob3Vertex& v : mesh.vertices) {
        putU16(bytes, uint16_t(v.x));
        putU16(bytes, uint16_t(v.y));
        putU16(bytes, uint16_t(v.z));
    }
    for (const Ob3Face& f : mesh.faces) {
        for (uint16_t index : f.vertices)
            putU16(bytes, index);
        putU16(bytes, f.fourth);
        for (int16_t value : f.texCoords)
            putU16(bytes, uint16_t(value));
    }
    return true;
}

bool decodeOb3(const uint8_t* data, size_t size, Ob3Mesh* mesh, std::string* error)
{
    if (size < ob3HeaderBytes) {
        *error = "file of " + std::to_string(size) + " bytes is shorter than the 4-byte header";
        return false;
    }
    const size_t nv = getU16(data), nf = getU16(data + 2);
    const size_t need = ob3HeaderBytes + ob3VertexBytes * nv + ob3FaceBytes * nf;
    // Checked before anything is resized or read, so the loops below stay inside data. For 8
    // vertices and 12 faces need is 4 + 48 + 240 = 292; bytes after that are ignored.
    if (size < need) {
        *error = "file of " + std::to_string(size) + " bytes is shorter than the " + std::to_string(need) +
                 " its counts announce";
        return false;
    }
    mesh->vertices.resize(nv);
    mesh->faces.resize(nf);
    const uint8_t* p = data + ob3HeaderBytes;
    for (Ob3Vertex& v : mesh->vertices) {
        v = {int16_t(getU16(p)), int16_t(getU16(p + 2)), int16_t(getU16(p + 4))};
        p += ob3VertexBytes;
    }
    for (size_t i = 0; i < nf; ++i) {
        Ob3Face& f = mesh->faces[i];
        for (int c = 0; c < 3; ++c) {
            f.vertices[c] = getU16(p + 2 * c);
            // With no vertices this rejects any face. The mesh is already partly filled when it
            // fails, so callers must not use it then.
            if (f.vertices[c] >= nv) {
                *error = "face " + std::to_string(i) + " names vertex " + std::to_string(f.vertices[c]) +
                         " of " + std::to_string(nv);
                return false;
            }
        }
        f.fourth = getU16(p + 6);
        for (int k = 0; k < 6; ++k)
            f.texCoords[k] = int16_t(getU16(p + 8 + 2 * k));
        p += ob3FaceBytes;
    }
    return true;
}

bool readOb3File(const std::string& path, Ob3Mesh* mesh, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end and on an error; ferror tells them apart and has to be asked
    // before the file is closed.
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) {
        *error = path + ": read error";
        return false;
    }
    if (!decodeOb3(bytes.data(), bytes.size(), mesh, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}
