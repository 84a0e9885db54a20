// Read-only bytes of a plain file or, when the file is missing, of a whole entry
// of the data archive read into memory.
#pragma once

#include "base/RefString.h"

#include <cstdint>
#include <cstdio>

class DataStream {
public:
    DataStream(RefString path, const char* mode);

    void open(RefString path, const char* mode);
    int hasError() const;
    int16_t readU16();
    int readMemory(void* destination, int elementSize, int count);
    void close();

    int source;      // 0 nothing open, 1 plain file, 2 archive entry in memory
    std::FILE* file; // source 1
    uint8_t* data;   // source 2: the entry, owned
    int position;    // bytes into data
    int size;        // bytes in data
    int error;       // 1 when neither source opened
};
