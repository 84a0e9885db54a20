// The archive's block layout: the marker, the main header and the file header,
// and their little-endian decoding.
#pragma once

#include <cstdint>

namespace archive {

constexpr int markerSize = 7;           // bytes
constexpr uint8_t standardMarker[markerSize] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint8_t alternativeMarker[markerSize] = {'V', 'o', 'r', 'l', 'i', 'X', '!'};

constexpr uint8_t mainBlock = 0x73;
constexpr uint8_t fileBlock = 0x74;
constexpr uint8_t subBlock = 0x77;

constexpr uint16_t mainSolid = 0x0008;     // main header flag: entries continue each other
constexpr uint16_t fileEncrypted = 0x0004; // file header flags
constexpr uint16_t fileSolid = 0x0010;
constexpr uint16_t dataFollows = 0x8000;   // any block: a 4-byte data size follows

constexpr uint16_t fileTwoPartName = 0x0200; // the name field holds text, a zero, then the wide name
constexpr uint16_t fileDictionaryBits = 0x00E0; // all set: a directory entry

constexpr uint8_t hostUnix = 3; // attributes hold the st_mode

constexpr uint8_t methodStored = 0x30;
constexpr uint8_t firstVersion = 13;       // unpack versions the reader accepts
constexpr uint8_t lastVersion = 20;
constexpr uint8_t cipherVersion = 20;      // from this version on, entries are enciphered

constexpr int mainHeaderSize = 13;         // bytes of the fixed parts
constexpr int fileHeaderSize = 32;
constexpr int minBlockSize = 7;

struct MainHeader {
    uint16_t headerCrc;
    uint8_t headerType;
    uint16_t flags;
    uint16_t headerSize; // bytes of the whole main header
    uint16_t reserved1;
    uint32_t reserved2;
};

struct FileHeader {
    uint16_t headerCrc;
    uint8_t headerType;
    uint16_t flags;
    uint16_t headerSize;   // bytes from the block start to the entry's packed data
    uint32_t packedSize;   // bytes of packed data (any block with dataFollows: its data size)
    uint32_t unpackedSize; // bytes once unpacked
    uint8_t hostOs;
    uint32_t fileCrc;      // CRC-32 of the unpacked bytes
    uint32_t fileTime;
    uint8_t versionNeeded;
    uint8_t method;
    uint16_t nameSize;     // bytes of the name after the fixed part
    uint32_t attributes;
};

MainHeader decodeMainHeader(const uint8_t* bytes); // mainHeaderSize bytes
FileHeader decodeFileHeader(const uint8_t* bytes); // fileHeaderSize bytes

} // namespace archive
