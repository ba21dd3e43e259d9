// Where each disk of an image lies: what d88 split writes of it, and what
// d88 join puts one after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../image/d88_file.h"

// One disk's bytes in the file, as d88ls --hashes hashes them: from its
// header to its stated size, or to the file's end when that comes first.
struct DiskExtent {
    int64_t offset;
    int64_t end;
    uint32_t stated;   // its stated size
    std::string name;  // as stored
};

// The disks of the open `image`; false, with why, when it holds none.
bool Extents(dorvak::D88File& image, std::vector<DiskExtent>* disks, std::string* why);
