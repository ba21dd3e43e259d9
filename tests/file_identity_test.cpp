// Telling files apart: the cut's check that an output name does not reach
// the image, or a file the run wrote before, through any link.
#include "file_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "test_files.h"

namespace {

// One identity taken from the regular file's own path is the yardstick; each other name is then
// checked against it twice, by path and through an open stream.
TEST(FileIdentity, KnowsAFileThroughAnyName) {
    TempDir dir;
    const std::string file = dir.File("image.d88");
    const std::string link = dir.File("link");
    const std::string hard = dir.File("hard");
    WriteFile(file, StandardDisk(1).Build());
    // Holds the same bytes as the image, so a comparison by content would wrongly call the two one
    // file.
    WriteFile(dir.File("other"), StandardDisk(1).Build());
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    // The leading :: is needed because the local string named link hides the POSIX function.
    ASSERT_EQ(::link(file.c_str(), hard.c_str()), 0);
    // symlink() does not need its target to exist, so this succeeds, yet following the link leads
    // nowhere.
    ASSERT_EQ(symlink(dir.File("missing").c_str(), dir.File("dangling").c_str()), 0);
    FileIdentity image = {0, 0};
    ASSERT_TRUE(IdentifyPath(file.c_str(), &image));
    struct Case {
        std::string path;
        bool exists;
        bool same;
    };
    const Case cases[] = {
        {file, true, true},  {link, true, true}, {hard, true, true}, {dir.File("other"), true, false},
        {dir.File("missing"), false, false}, {dir.File("dangling"), false, false},
    };
    for (const Case& c : cases) {
        FileIdentity byPath = {0, 0};
        EXPECT_EQ(IdentifyPath(c.path.c_str(), &byPath), c.exists) << c.path;
        // An identity counts only when IdentifyPath succeeded; for the two paths that lead to no
        // file the && yields false without comparing.
        EXPECT_EQ(c.exists && SameFile(image, byPath), c.same) << c.path;
        // Opening these for reading would fail and trip the assertion below.
        if (!c.exists) {
            continue;
        }
        FILE* stream = std::fopen(c.path.c_str(), "rb");
        ASSERT_NE(stream, nullptr) << c.path;
        FileIdentity byStream = {0, 0};
        EXPECT_TRUE(IdentifyStream(stream, &byStream)) << c.path;
        EXPECT_EQ(SameFile(image, byStream), c.same) << c.path;
        std::fclose(stream);
    }
}

TEST(FileIdentity, AStreamNoFileStandsBehindHasNone) {
    char bytes[4] = {};
    // A stream from fmemopen reads from the array and has no file descriptor to ask about.
    FILE* memory = fmemopen(bytes, sizeof bytes, "rb");
    ASSERT_NE(memory, nullptr);
    FileIdentity identity = {0, 0};
    EXPECT_FALSE(IdentifyStream(memory, &identity));
    std::fclose(memory);
}

// A standard stream is known by the file its bytes stay in: a regular file
// or a FIFO; a device keeps nothing.
TEST(FileIdentity, AWrittenFileIsOneWhoseBytesStay) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(dir.File("file"), Bytes{});
    struct Case {
        std::string path;
        const char* mode;
        bool known;
    };
    // The FIFO is opened for reading and writing because a write-only open would block until a
    // reader came.
    const Case cases[] = {{dir.File("file"), "wb", true}, {fifo, "r+b", true}, {"/dev/null", "wb", false}};
    for (const Case& c : cases) {
        FILE* stream = std::fopen(c.path.c_str(), c.mode);
        ASSERT_NE(stream, nullptr) << c.path;
        FileIdentity written = {0, 0};
        EXPECT_EQ(IdentifyWrittenFile(stream, &written), c.known) << c.path;
        FileIdentity byPath = {0, 0};
        // /dev/null has a path but must give no written identity, so there is nothing to compare.
        if (c.known) {
            ASSERT_TRUE(IdentifyPath(c.path.c_str(), &byPath)) << c.path;
            EXPECT_TRUE(SameFile(written, byPath)) << c.path;
        }
        std::fclose(stream);
    }
}

}  // namespace
