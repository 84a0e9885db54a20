// SHA-256, to compare extracted entries with the digests their archives' notes list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string sha256Hex(const std::vector<uint8_t>& bytes);
