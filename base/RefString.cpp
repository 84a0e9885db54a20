// Shared, counted string buffers. Limits the 16-bit fields cannot hold, and a
// failed allocation, leave the string as it was; a string that cannot get a
// buffer of its own uses the static empty buffer, which is never counted or freed.
#include "base/RefString.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

StringBuffer emptyBuffer = {1, 0, 1, {0}};

int textLength(const char* text, int count)
{
    if (count >= 0)
        return count;
    if (!text)
        return 0;
    size_t n = std::strlen(text);
    return n > size_t(RefString::maxLength) ? RefString::maxLength : int(n);
}

bool isStatic(const StringBuffer* b) { return b == &emptyBuffer; }

} // namespace

StringBuffer* RefString::allocateBuffer(const char* text, int count, int capacity)
{
    count = textLength(text, count);
    if (count > maxLength)
        count = maxLength;
    if (capacity < 0)
        capacity = 32;
    if (capacity < count + 1)
        capacity = count + 1;
    if (capacity > maxLength + 1)
        capacity = maxLength + 1;
    auto* b = static_cast<StringBuffer*>(std::malloc(offsetof(StringBuffer, characters) + size_t(capacity)));
    if (!b)
        return nullptr;
    b->capacity = int16_t(capacity);
    b->length = int16_t(count);
    b->refCount = 1;
    if (text && count != 0)
        std::memcpy(b->characters, text, size_t(count));
    return b;
}

RefString::RefString() : buffer(allocateBuffer(nullptr, 0, 32))
{
    if (!buffer)
        buffer = &emptyBuffer;
}

RefString::RefString(const char* text, int16_t count) : buffer(nullptr)
{
    int n = textLength(text, count);
    buffer = allocateBuffer(text, n, n + 1 > 32 ? n + 1 : 32);
    if (!buffer)
        buffer = &emptyBuffer;
}

RefString::RefString(const RefString& other) : buffer(shareOf(other.buffer)) {}

RefString& RefString::operator=(const RefString& other)
{
    if (this == &other)
        return *this;
    StringBuffer* old = buffer;
    buffer = shareOf(other.buffer);
    release(old);
    return *this;
}

RefString::~RefString()
{
    release(buffer);
}

// A buffer that already has the most sharers a 16-bit count holds is copied instead.
StringBuffer* RefString::shareOf(StringBuffer* other)
{
    if (isStatic(other))
        return other;
    if (other->refCount < maxSharers) {
        ++other->refCount;
        return other;
    }
    StringBuffer* copy = allocateBuffer(other->characters, other->length, other->capacity);
    return copy ? copy : &emptyBuffer;
}

void RefString::release(StringBuffer* b)
{
    if (!isStatic(b) && --b->refCount == 0)
        std::free(b);
}

const char* RefString::cStr() const
{
    // Writing the terminator into a shared buffer is harmless: it lies past every
    // sharer's length, and capacity always leaves room for it.
    buffer->characters[buffer->length] = 0;
    return buffer->characters;
}

int RefString::reserve(int16_t wanted)
{
    bool shared = isStatic(buffer) || buffer->refCount > 1;
    if (!shared && wanted < buffer->capacity)
        return 0;
    int capacity = wanted > buffer->length + 1 ? wanted : buffer->length + 1;
    StringBuffer* fresh = allocateBuffer(buffer->characters, buffer->length, capacity);
    if (!fresh)
        return 0;
    release(buffer);
    buffer = fresh;
    return 1;
}

int16_t RefString::append(const char* text, int16_t count)
{
    int n = textLength(text, count);
    if (n <= 0)
        return buffer->length;
    if (buffer->length + n > maxLength)
        return buffer->length;
    const char* first = buffer->characters;
    bool own = buffer->refCount == 1 && !isStatic(buffer) && text >= first && text <= first + buffer->length;
    RefString temporary;
    if (own) {
        temporary = RefString(text, int16_t(n));
        if (temporary.length() != n)
            return buffer->length;
        text = temporary.buffer->characters;
    }
    reserve(int16_t(buffer->length + n + 1));
    if (isStatic(buffer) || buffer->refCount > 1 || buffer->capacity < buffer->length + n + 1)
        return buffer->length; // no buffer of our own with room: unchanged
    std::memcpy(buffer->characters + buffer->length, text, size_t(n));
    buffer->length = int16_t(buffer->length + n);
    return buffer->length;
}

RefString& RefString::append(const char* text)
{
    append(text, -1);
    return *this;
}

int RefString::findLast(char c) const
{
    for (int i = buffer->length - 1; i >= 0; --i)
        if (buffer->characters[i] == c)
            return i;
    return -1;
}

RefString RefString::substring(int16_t start, int16_t count) const
{
    int first = start;
    int len = buffer->length;
    if (first < 0)
        first += len;
    if (first < 0 || first >= len)
        return RefString();
    int n = count;
    if (n < 0 || first + n > len)
        n = len - first;
    return RefString(buffer->characters + first, int16_t(n));
}
