// Quick looks at a block of input, for telling data that is compressed already
// from data a parse can shrink.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the bytes' order-0 entropy is at least 99.5 % of 8 bits a byte.
bool nearUniform(const uint8_t* bytes, size_t size);

// Whether more than one in 512 of the 8-byte strings comes again in the bytes.
bool repeatsInside(const uint8_t* bytes, size_t size);
