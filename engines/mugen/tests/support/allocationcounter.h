#pragma once

namespace EngineTest {

// Counts the heap allocations of the plain forms of new while it lives. Linking it replaces
// the global operator new and delete of the test program (through malloc and free).
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long count() const;
};

} // namespace EngineTest
