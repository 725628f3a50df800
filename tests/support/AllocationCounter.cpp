/*
 * Replaces the plain global operator new and delete forms so each goes to malloc and free. Every
 * new made on a thread whose counting flag is set adds one to the shared atomic count.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace allocation
{
thread_local bool counting = false;
std::atomic<int> count { 0 };

namespace
{
void* allocate (std::size_t size)
{
    if (counting)
        count.fetch_add (1);
    // A zero-byte request asks malloc for one byte, since new must return a usable non-null
    // pointer.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace
} // namespace allocation

void* operator new (std::size_t size) { return allocation::allocate (size); }
void* operator new[] (std::size_t size) { return allocation::allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
