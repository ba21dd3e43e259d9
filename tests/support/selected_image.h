// An image written to a scratch file and opened, with disk 0 selected and
// the sector range R 1 to 5 set, as the tests of the reader want it.
#pragma once

#include <gtest/gtest.h>

#include "d88_file.h"
#include "test_files.h"

class SelectedImage {
public:
    explicit SelectedImage(const Bytes& bytes) : file(bytes) {
        EXPECT_TRUE(reader.Open(file.Path().c_str()));
        EXPECT_TRUE(reader.SelectDisk(0));
        reader.SetSectorRange(1, 5);
    }
    dorvak::D88File& operator*() { return reader; }
    dorvak::D88File* operator->() { return &reader; }

private:
    ImageFile file;
    dorvak::D88File reader;
};
