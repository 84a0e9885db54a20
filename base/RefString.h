// The show's one string type: 8-bit characters in a counted, shared buffer with
// copy-on-write, used for asset paths and error texts.
#pragma once

#include <cstdint>

struct StringBuffer {
    int16_t capacity; // bytes for characters, terminator included; >= length + 1
    int16_t length;   // characters
    int16_t refCount; // RefString objects sharing this buffer
    char characters[1];
};

class RefString {
public:
    // The 16-bit fields bound every string and every buffer's sharers.
    static constexpr int16_t maxLength = 32766;
    static constexpr int16_t maxSharers = 32767;

    RefString();
    RefString(const char* text, int16_t count = -1);
    RefString(const RefString& other);
    RefString& operator=(const RefString& other);
    virtual ~RefString();

    const char* cStr() const;
    int16_t append(const char* text, int16_t count);
    RefString& append(const char* text);
    int findLast(char c) const;
    RefString substring(int16_t start, int16_t count = -1) const;
    int reserve(int16_t wanted);

    int16_t length() const { return buffer->length; }
    int16_t capacity() const { return buffer->capacity; }
    int16_t refCount() const { return buffer->refCount; }
    const StringBuffer* bufferAddress() const { return buffer; }

private:
    static StringBuffer* allocateBuffer(const char* text, int count, int capacity);
    static StringBuffer* shareOf(StringBuffer* other);
    static void release(StringBuffer* b);

    StringBuffer* buffer;
};
