// A finished archive cut into a set of volumes of a given size.
#pragma once

#include <cstdint>
#include <string>

// Writes the archive at `whole` as the volumes firstVolume, then the names that
// follow it (name.r00, name.r01 ...), none larger than volumeSize bytes: entries are
// split across volumes where a volume fills. No volume that exists is replaced; each
// appears whole, and on failure (false, one line in *error) none is left.
bool splitIntoVolumes(const std::string& whole, const std::string& firstVolume, uint64_t volumeSize,
                      std::string* error);

// The smallest volume size worth asking for: the heads of a volume, a file header
// with a long name and some data.
constexpr uint64_t smallestVolume = 1024;
