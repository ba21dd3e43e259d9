// The fix of d88 fix: each disk header of an image put right in a copy of
// its bytes where it can be without guessing, each change a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../image/d88_file.h"

// What the command line asks to set on every disk: a name, the
// write-protect byte (0x00 or 0x10) and the media byte; -1 or nullptr for
// what is left to the fix.
struct FixOptions {
    const char* name = nullptr;
    int protect = -1;
    int media = -1;
};

struct FixResult {
    std::vector<std::string> said;  // a line for each change, and for each thing left wrong
    bool right;                     // nothing is left wrong
    int inside;  // the disk whose header lies inside an earlier disk's tracks, when nothing was fixed; else -1
};

// What d88 fix says of an image with nothing to put right.
constexpr char kNothingToFix[] = "nothing to put right: the copy is the image";
// What it says of one whose disk `disk` lies inside the tracks of one before.
std::string InsideText(int disk);

// Fixes `bytes`, the whole file that `image` has open, in place.
FixResult FixImage(dorvak::D88File& image, const FixOptions& options, std::vector<uint8_t>& bytes);
