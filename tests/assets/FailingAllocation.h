// Makes the program's allocations of one size fail while an object of this lives,
// to show what code does when memory runs out.
#pragma once

#include <cstddef>

class FailingAllocation {
public:
    enum Kind { everyNew, nothrowNewOnly };
    FailingAllocation(size_t bytes, Kind kind);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    static int failures(); // refused since the last object was made
};
