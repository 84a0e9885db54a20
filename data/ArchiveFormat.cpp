// Decoding of the fixed header parts from their little-endian bytes.
#include "data/ArchiveFormat.h"

namespace archive {
namespace {

// Builds each header field from single bytes at fixed offsets, so host byte order and struct
// padding play no part: bytes 0x34 0x12 give 0x1234.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t u32(const uint8_t* p)
{
    // Each byte is widened to unsigned first; as a promoted int, a top byte of 0x80 or more would
    // shift into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

MainHeader decodeMainHeader(const uint8_t* b)
{
    return MainHeader{u16(b), b[2], u16(b + 3), u16(b + 5), u16(b + 7), u32(b + 9)};
}

FileHeader decodeFileHeader(const uint8_t* b)
{
    FileHeader h{};
    h.headerCrc = u16(b);
    h.headerType = b[2];
    h.flags = u16(b + 3);
    h.headerSize = u16(b + 5);
    h.packedSize = u32(b + 7);
    h.unpackedSize = u32(b + 11);
    h.hostOs = b[15];
    h.fileCrc = u32(b + 16);
    h.fileTime = u32(b + 20);
    h.versionNeeded = b[24];
    h.method = b[25];
    h.nameSize = u16(b + 26);
    h.attributes = u32(b + 28);
    return h;
}

} // namespace archive
