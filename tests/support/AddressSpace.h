// How much address space a piece of work takes: a buffer taken for a size that a
// damaged header claims shows here even when none of it is ever touched.
#pragma once

#include <cstdint>
#include <functional>

// Runs `work` in a child process of its own, so that every call starts from the same
// peak; true when it returned true and the peak of address space grew by less than
// `limit` bytes meanwhile.
bool runsWithin(uint64_t limit, const std::function<bool()>& work);
