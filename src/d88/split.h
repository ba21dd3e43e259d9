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

// The name of an image without folders or extension ("game" for
// "sets/game.d88"), and the file d88 split writes disk `disk` (from 0) of
// it to: "game (Disk 1).d88".
std::string ImageBase(const std::string& path);
std::string DiskFileName(const std::string& base, size_t disk);

// The disks of the open `image`; false, with why, when it holds none.
bool Extents(dorvak::D88File& image, std::vector<DiskExtent>* disks, std::string* why);
