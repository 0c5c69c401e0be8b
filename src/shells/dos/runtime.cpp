// The little of a C and C++ runtime that the freestanding DOS build needs:
// bulk copy and fill, a heap over the extended memory the stub took,
// operator new and delete on it, and the few maths functions the vendored
// sine code names. Nothing here is reached on the modern shells.
#include <cstddef>
#include <cstdint>
#include <new>

#include "shells/dos/heap_region.hpp"
#include "shells/dos/runtime.hpp"

extern "C" {

// ------------------------------------------------------------ memory
void* memcpy(void* __restrict to, const void* __restrict from, std::size_t n) {
    void* d = to;
    std::size_t words = n / 4;
    asm volatile("rep movsl" : "+D"(d), "+S"(from), "+c"(words) : : "memory");
    std::size_t rest = n % 4;
    asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(rest) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (d <= s || d >= s + n) return memcpy(to, from, n);
    while (n-- > 0) d[n] = s[n];  // overlapping, copied from the end
    return to;
}

void* memset(void* to, int value, std::size_t n) {
    void* d = to;
    const std::uint32_t byte = static_cast<unsigned char>(value);
    const std::uint32_t word = byte * 0x01010101u;
    std::size_t words = n / 4;
    asm volatile("rep stosl" : "+D"(d), "+c"(words) : "a"(word) : "memory");
    std::size_t rest = n % 4;
    asm volatile("rep stosb" : "+D"(d), "+c"(rest) : "a"(word) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
}

std::size_t strlen(const char* s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// ------------------------------------------------------------- maths
// Exact by construction, like any correct C library's.
double sqrt(double x) { return __builtin_sqrt(x); }  // FSQRT (no errno here)
double fabs(double x) { return __builtin_fabs(x); }

double floor(double x) {
    std::uint64_t bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    if (exponent >= 52) return x;  // integral, infinite or NaN
    if (exponent < 0) return (bits >> 63) ? ((bits << 1) ? -1.0 : x) : 0.0 * x;
    const std::uint64_t fraction = (std::uint64_t{1} << (52 - exponent)) - 1;
    if ((bits & fraction) == 0) return x;
    if (bits >> 63) bits += fraction;  // negative: away from zero
    bits &= ~fraction;
    double result;
    __builtin_memcpy(&result, &bits, sizeof result);
    return result;
}

double scalbn(double x, int n) {
    // Steps of at most 2^1023 (or 2^-1022), each product exact or rounded once
    // at the end, as C requires.
    const double up = 0x1p1023, down = 0x1p-1022 * 0x1p53;
    if (n > 1023) {
        x *= up;
        n -= 1023;
        if (n > 1023) {
            x *= up;
            n -= 1023;
            if (n > 1023) n = 1023;
        }
    } else if (n < -1022) {
        x *= down;
        n += 1022 - 53;
        if (n < -1022) {
            x *= down;
            n += 1022 - 53;
            if (n < -1022) n = -1022;
        }
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(0x3FF + n) << 52;
    double factor;
    __builtin_memcpy(&factor, &bits, sizeof factor);
    return x * factor;
}

// ------------------------------------------------- 64-bit division
// What GCC calls for 64-bit / and % on a 32-bit target. (Debian's own
// libgcc is built for a 686 and uses instructions a 486 does not have.)
// A divisor of 32 bits takes two DIVs, a wider one a shift-and-subtract.
static std::uint64_t divide_unsigned(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder) {
    if ((d >> 32) == 0) {
        const std::uint32_t d32 = static_cast<std::uint32_t>(d);  // 0 faults like any DIV by zero
        std::uint32_t q_high, q_low, r;
        asm("divl %[d]" : "=a"(q_high), "=d"(r) : "a"(static_cast<std::uint32_t>(n >> 32)), "d"(0u), [d] "rm"(d32));
        asm("divl %[d]" : "=a"(q_low), "=d"(r) : "a"(static_cast<std::uint32_t>(n)), "d"(r), [d] "rm"(d32));
        if (remainder) *remainder = r;
        return std::uint64_t{q_high} << 32 | q_low;
    }
    std::uint64_t q = 0, r = 0;
    for (int bit = 63; bit >= 0; --bit) {
        r = r << 1 | ((n >> bit) & 1);
        if (r >= d) {
            r -= d;
            q |= std::uint64_t{1} << bit;
        }
    }
    if (remainder) *remainder = r;
    return q;
}

std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* r) { return divide_unsigned(n, d, r); }
std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return divide_unsigned(n, d, nullptr); }
std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
    std::uint64_t r;
    divide_unsigned(n, d, &r);
    return r;
}

// Signed: the quotient truncates toward zero, the remainder takes the sign
// of the dividend.
std::int64_t __divmoddi4(std::int64_t n, std::int64_t d, std::int64_t* r) {
    const std::uint64_t un = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const std::uint64_t ud = d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
    std::uint64_t ur;
    const std::uint64_t uq = divide_unsigned(un, ud, &ur);
    if (r) *r = static_cast<std::int64_t>(n < 0 ? 0 - ur : ur);
    return static_cast<std::int64_t>((n < 0) != (d < 0) ? 0 - uq : uq);
}
std::int64_t __divdi3(std::int64_t n, std::int64_t d) { return __divmoddi4(n, d, nullptr); }
std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
    std::int64_t r;
    __divmoddi4(n, d, &r);
    return r;
}

// ------------------------------------------------------------ C++ ABI
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }  // the program never unwinds its statics
void __cxa_pure_virtual() { __builtin_trap(); }

}  // extern "C"

// -------------------------------------------------------------- heap
namespace ringzoom::dos {

namespace {
HeapRegion heap;
}

void heap_init(std::uint32_t begin, std::uint32_t end) {
    heap.init(reinterpret_cast<std::uint8_t*>(begin), reinterpret_cast<std::uint8_t*>(end));
}
void* heap_allocate(std::size_t bytes) { return heap.allocate(bytes); }
void heap_release(void* block) { heap.release(block); }

}  // namespace ringzoom::dos

extern "C" {
void* malloc(std::size_t bytes) { return ringzoom::dos::heap_allocate(bytes); }
void free(void* block) { ringzoom::dos::heap_release(block); }
}

namespace std {
const nothrow_t nothrow{};
}

// Without exceptions a failed new can only give null, which the callers
// that can cope (the nothrow forms) check.
void* operator new(std::size_t bytes) { return ringzoom::dos::heap_allocate(bytes); }
void* operator new[](std::size_t bytes) { return ringzoom::dos::heap_allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return ringzoom::dos::heap_allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return ringzoom::dos::heap_allocate(bytes); }
void operator delete(void* block) noexcept { ringzoom::dos::heap_release(block); }
void operator delete[](void* block) noexcept { ringzoom::dos::heap_release(block); }
void operator delete(void* block, std::size_t) noexcept { ringzoom::dos::heap_release(block); }
void operator delete[](void* block, std::size_t) noexcept { ringzoom::dos::heap_release(block); }
