// The data stream: a plain file when it exists, else the entry of the same file
// name in the data archive, read whole into memory.
#include "data/DataStream.h"

#include "data/ArchiveReader.h"
#include "data/Settings.h"
#include "platform/HostFile.h"

#include <cstdlib>
#include <cstring>

DataStream::DataStream(RefString path, const char* mode)
    : source(0), file(nullptr), data(nullptr), position(0), size(0), error(0)
{
    open(path, mode);
}

void DataStream::open(RefString path, const char* mode)
{
    error = 0;
    file = openHostFile(path.cStr(), mode);
    if (file) {
        source = 1;
        return;
    }
    int pos = path.findLast('\\');
    RefString entryName = pos == -1 ? path : path.substring(int16_t(pos + 1));
    SecretText passphrase = archivePassphrase();
    uint8_t* bytes = nullptr;
    int count = 0;
    if (readArchiveEntry(&bytes, &count, entryName.cStr(), archiveName, passphrase.cStr())) {
        data = bytes;
        size = count;
        position = 0;
        source = 2;
        return;
    }
    error = 1;
    source = 0;
    data = nullptr;
}

int DataStream::hasError() const { return error; }

// Bytes missing at the end of the data read as zeros.
int16_t DataStream::readU16()
{
    uint8_t bytes[2] = {0, 0};
    if (source == 1)
        std::fread(bytes, 1, 2, file);
    else if (source == 2)
        readMemory(bytes, 1, 2);
    return int16_t(bytes[0] | bytes[1] << 8);
}

// Never reads beyond the data: the result is the number of bytes copied.
int DataStream::readMemory(void* destination, int elementSize, int count)
{
    int64_t wanted = int64_t(elementSize) * count;
    if (wanted <= 0)
        return 0;
    if (source == 1)
        return int(std::fread(destination, 1, size_t(wanted), file));
    if (source != 2)
        return 0;
    int64_t left = int64_t(size) - position;
    int n = int(wanted < left ? wanted : left);
    if (n <= 0)
        return 0;
    std::memcpy(destination, data + position, size_t(n));
    position += n;
    return n;
}

void DataStream::close()
{
    if (file)
        std::fclose(file);
    std::free(data);
    file = nullptr;
    data = nullptr;
    source = 0;
    position = size = 0;
}
