// The .ob3 loader: little-endian 16-bit counts, vertex records and face records.
#include "assets/Mesh.h"

#include "data/DataStream.h"
#include "platform/Desktop.h"

#include <cstdio>
#include <new>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr long headerBytes = 4;
constexpr long vertexBytes = 6;
constexpr long faceBytes = 20;

// Bytes the stream can still deliver, so a file shorter than its counts is
// rejected instead of read past its end.
long bytesLeft(const DataStream& stream)
{
    if (stream.source == 2)
        return long(stream.size) - long(stream.position);
    if (stream.source != 1 || !stream.file)
        return 0;
    struct stat st;
    if (::fstat(::fileno(stream.file), &st) != 0)
        return 0;
    return long(st.st_size) - std::ftell(stream.file);
}

uint16_t readUnsigned(DataStream& stream)
{
    return uint16_t(stream.readU16());
}

int16_t readSigned(DataStream& stream)
{
    return stream.readU16();
}

// Reads everything into `mesh`; false when the data contradicts itself.
bool readBody(DataStream& stream, Mesh& mesh)
{
    long available = bytesLeft(stream);
    if (available < headerBytes)
        return false;
    int vertexCount = readUnsigned(stream);
    int faceCount = readUnsigned(stream);
    if (available < headerBytes + vertexBytes * vertexCount + faceBytes * faceCount)
        return false;
    mesh.vertexCount = vertexCount;
    mesh.faceCount = faceCount;
    mesh.allocate();
    if (!mesh.allocated)
        return false;
    for (float& coordinate : mesh.positions)
        coordinate = float(readSigned(stream));
    for (MeshFace& face : mesh.faces) {
        for (int& index : face.vertices)
            index = readUnsigned(stream);
        face.fourth = readUnsigned(stream);
        for (auto& st : face.texCoords) {
            st[0] = float(double(readSigned(stream)) / 256.0);
            st[1] = float(1.0 - double(readSigned(stream)) / 256.0);
        }
        for (int index : face.vertices)
            if (index >= vertexCount)
                return false;
    }
    return true;
}


} // namespace

void Mesh::load(RefString path)
{
    DataStream stream(path, "rb");
    Mesh loaded; // a rejected file leaves this mesh as it was
    bool ok = !stream.hasError() && readBody(stream, loaded);
    stream.close();
    if (!ok) {
        RefString message = path;
        message.append(" cannot load 3dobject");
        reportError(message);
        return;
    }
    *this = std::move(loaded);
    computeNormals();
    buildDisplayList();
}

void Mesh::allocate()
{
    // Out of memory leaves the mesh without arrays, for the loader to report.
    try {
        vertexNormals.assign(size_t(vertexCount) * 3, 0.0f);
        faceNormals.assign(size_t(faceCount) * 3, 0.0f);
        positions.assign(size_t(vertexCount) * 3, 0.0f);
        faces.assign(size_t(faceCount), MeshFace{});
        allocated = true;
    } catch (const std::bad_alloc&) {
        *this = Mesh();
    }
}

void Mesh::reportError(RefString message)
{
    desktop().showCursor(true);
    desktop().messageBox(message.cStr(), "Error", BoxIcon::error);
    desktop().postQuitMessage(0);
}
