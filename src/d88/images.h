// The images d88 is given: files, folders walked for the images in them,
// and the members of zip archives, each hashed as d88ls --hashes hashes a
// file, reading its bytes once and holding none of them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "disk_hashes.h"

// One image to check: a file, or a member of a zip archive.
struct ImageSource {
    std::string path;    // the file, or the archive
    std::string member;  // the member's name in the archive; empty for a file
    // How it is shown: the path, or "ARCHIVE/MEMBER".
    std::string Shown() const { return member.empty() ? path : path + "/" + member; }
    // Its name without folders or extension, as a dat names its entries.
    std::string Base() const;
};

// What could not be walked or opened while the images were gathered: the
// path and why.
struct ImageProblem {
    std::string path;
    std::string why;
};

// The images `operand` stands for, in a stable order, after those of
// `images`: the file itself (each member of it, for a zip archive), or
// every D88 image and zip archive under a folder, by name, byte for byte.
// What cannot be read is added to `problems`.
void GatherImages(const char* operand, std::vector<ImageSource>* images, std::vector<ImageProblem>* problems);

// Whether zip archives are read at all in this build.
bool ReadsZipArchives();

// Hashes one image into `hashes`; false, with why, when it cannot be read
// whole or holds no D88 disk.
bool HashImage(const ImageSource& image, HashScratch& scratch, FileHashes* hashes, std::string* why);

// One image hashed: its hashes, or why it could not be.
struct HashedImage {
    bool read;
    std::string why;
    FileHashes hashes;
};

// Hashes every image of `images`, several at once where the system allows
// (a thread a processor, up to 8), and hands each to `take` in their order.
void HashEach(const std::vector<ImageSource>& images, const std::function<void(size_t, const HashedImage&)>& take);
