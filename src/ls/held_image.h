// HeldImage: an open image held in memory while it is read, so that its
// walks cost no system call a header. A file too large, or memory that
// can't be had, is read through its stream as before.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "../image/d88_file.h"

class HeldImage {
public:
    // A file up to this size is read into memory whole.
    static constexpr int64_t kMaxHeld = int64_t{1} << 30;

    explicit HeldImage(dorvak::D88File& opened) : image(opened), held(nullptr) {
        const int64_t size = image.GetFileSize();
        held = size > 0 && size <= kMaxHeld ? static_cast<unsigned char*>(malloc(static_cast<size_t>(size))) : nullptr;
        if (held != nullptr && !image.HoldInMemory(held, size)) {
            free(held);
            held = nullptr;
        }
    }
    // Closes the image, and lets its memory go.
    ~HeldImage() {
        image.Close();
        free(held);
    }
    HeldImage(const HeldImage&) = delete;
    HeldImage& operator=(const HeldImage&) = delete;

private:
    dorvak::D88File& image;
    unsigned char* held;
};
