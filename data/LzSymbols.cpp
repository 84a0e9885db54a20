// Slot lookups for the LZ mode's value tables.
#include "data/LzSymbols.h"

#include <algorithm>
#include <iterator>

namespace lz {

namespace {

template <typename T, size_t N>
int slotOf(const T (&base)[N], uint32_t value)
{
    return int(std::upper_bound(std::begin(base), std::end(base), value) - std::begin(base)) - 1;
}

} // namespace

int lengthSlot(uint32_t value)
{
    return slotOf(lengthBase, value);
}

int distanceSlot(uint32_t value)
{
    return slotOf(distanceBase, value);
}

int shortSlot(uint32_t value)
{
    return slotOf(shortBase, value);
}

} // namespace lz
