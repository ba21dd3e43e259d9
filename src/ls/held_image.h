// HeldImage: an open image held in memory while it is read, so that its
// walks cost no system call a header. A file too large, or memory that
// can't be had, is read through its stream as before.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "../image/d88_file.h"

// The memory that the files held at the same time share: a file is held only
// while there is room for it, and gives its room back when it is closed.
class HoldBudget {
public:
    explicit HoldBudget(int64_t bytes) : left(bytes) {}
    HoldBudget(const HoldBudget&) = delete;
    HoldBudget& operator=(const HoldBudget&) = delete;

    // Takes `bytes` of the room; false, and nothing taken, when there isn't so much.
    bool Take(int64_t bytes) {
        int64_t now = left.load();
        while (now >= bytes) {
            if (left.compare_exchange_weak(now, now - bytes)) {
                return true;
            }
        }
        return false;
    }
    void Give(int64_t bytes) { left += bytes; }

private:
    std::atomic<int64_t> left;
};

class HeldImage {
public:
    // A file up to this size is read into memory whole.
    static constexpr int64_t kMaxHeld = int64_t{1} << 30;

    // Holds the image when it is at most kMaxHeld bytes and, with a
    // budget, when the budget has room for it.
    explicit HeldImage(dorvak::D88File& opened, HoldBudget* shared = nullptr)
        : image(opened), budget(shared), size(opened.GetFileSize()), held(nullptr) {
        if (size <= 0 || size > kMaxHeld || (budget != nullptr && !budget->Take(size))) {
            budget = nullptr;
            return;
        }
        held = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
        if (held != nullptr && !image.HoldInMemory(held, size)) {
            free(held);
            held = nullptr;
        }
    }
    // Closes the image, and lets its memory go.
    ~HeldImage() {
        image.Close();
        free(held);
        if (budget != nullptr) {
            budget->Give(size);
        }
    }
    HeldImage(const HeldImage&) = delete;
    HeldImage& operator=(const HeldImage&) = delete;

private:
    dorvak::D88File& image;
    HoldBudget* budget;  // where the room it holds was taken, or nullptr
    int64_t size;
    unsigned char* held;
};
