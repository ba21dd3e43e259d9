// What every fuzz target shares: the input as an in-memory image stream,
// destination buffers made once whose end AddressSanitizer guards, and
// contract checks that abort, so that the fuzzer keeps the input.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// A broken contract is a crash, so the fuzzer keeps the input. The message
// goes to standard error, which the fuzz runs leave open.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "contract broken at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

// `size` bytes of `data` as a binary stream, for D88File::OpenStream.
inline FILE* MemoryStream(const uint8_t* data, size_t size) {
    static uint8_t empty;
    FILE* stream = fmemopen(size > 0 ? const_cast<uint8_t*>(data) : &empty, size, "rb");
    FUZZ_CHECK(stream != nullptr);
    return stream;
}

// A destination buffer, made once, handed out `length` bytes at a time:
// every byte is the sentinel, and the bytes past `length` are poisoned, so
// that a write past what was passed is caught on the spot.
template <int kCapacity>
class Dest {
public:
    static constexpr uint8_t kSentinel = 0xA5;

    // The first `length` bytes (0 when negative), ready for one call.
    uint8_t* Take(int length) {
        size = length < 0 ? 0 : length > kCapacity ? kCapacity : length;
        ASAN_UNPOISON_MEMORY_REGION(bytes, kCapacity);
        std::memset(bytes, kSentinel, static_cast<size_t>(size));
        ASAN_POISON_MEMORY_REGION(bytes + size, static_cast<size_t>(kCapacity - size));
        return bytes;
    }
    int Size() const { return size; }
    const uint8_t* Bytes() const { return bytes; }

    // True when no byte from `from` on was written.
    bool UntouchedFrom(int from) const {
        uint8_t written = 0;
        for (int i = from; i < size; ++i) {
            written |= bytes[i] ^ kSentinel;
        }
        return written == 0;
    }

private:
    uint8_t bytes[kCapacity];
    int size = 0;
};

// Bytes held in memory, read `length` at `at` (false past their end), and
// bytes appended to a vector: the source and the sink of the flat-image
// targets, in the shape raw.h's ByteSource and ByteSink take.
struct HeldBytes {
    const uint8_t* data;
    size_t size;
};
inline bool ReadHeld(void* held, int64_t at, unsigned char* bytes, int length) {
    const HeldBytes& from = *static_cast<HeldBytes*>(held);
    if (at < 0 || length < 0 || static_cast<size_t>(at) + static_cast<size_t>(length) > from.size) {
        return false;
    }
    std::memcpy(bytes, from.data + at, static_cast<size_t>(length));
    return true;
}
inline void AppendBytes(void* to, const unsigned char* bytes, size_t length) {
    std::vector<unsigned char>& into = *static_cast<std::vector<unsigned char>*>(to);
    into.insert(into.end(), bytes, bytes + length);
}

// True when the `length` bytes at `a` and at `b` are the same. A loop the
// compiler vectorizes (no early exit), not memcmp: a call of memcmp reaches
// the sanitizer's and the fuzzer's hooks, which cost more than the comparison
// and steer nothing in a check.
inline bool SameBytes(const uint8_t* a, const uint8_t* b, size_t length) {
    uint8_t differ = 0;
    for (size_t i = 0; i < length; ++i) {
        differ |= a[i] ^ b[i];
    }
    return differ == 0;
}

// True when all `length` bytes at `at` are zero.
inline bool AllZero(const uint8_t* at, int length) {
    for (int i = 0; i < length; ++i) {
        if (at[i] != 0) {
            return false;
        }
    }
    return true;
}

// True when the text holds printable ASCII and line ends only.
inline bool PrintableLines(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '\n' && (c < 0x20 || c > 0x7E)) {
            return false;
        }
    }
    return true;
}
