// The output layer as another program uses it: each name written whole, or
// refused with its reason, and nothing of one run's outputs in another's.
#include "output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "test_files.h"

namespace {

const Bytes kData = {'d', 'a', 't', 'a'};

// Each way a name can be written or refused, in a fresh folder that holds
// the image and, before the name is written, a file A the run wrote.
TEST(OutputFiles, WritesANameOrSaysWhyNot) {
    struct Case {
        const char* what;
        std::function<void(const TempDir& dir)> prepare;
        const char* refusal;
        bool written;
        int error;  // when not written and refused by the system
    };
    const Case cases[] = {
        {"a new name", nullptr, "none", true, 0},
        {"an existing file, emptied first",
         [](const TempDir& dir) { WriteFile(dir.File("out"), Bytes(5000, 'x')); }, "none", true, 0},
        {"a link to the image",
         [](const TempDir& dir) { ASSERT_EQ(symlink("image.d88", dir.File("out").c_str()), 0); }, "image", false, 0},
        {"a hard link to the image a user may not write",
         [](const TempDir& dir) {
             ASSERT_EQ(link(dir.File("image.d88").c_str(), dir.File("out").c_str()), 0);
             ASSERT_EQ(chmod(dir.File("image.d88").c_str(), 0444), 0);
         },
         "image", false, 0},
        {"a link to a file written earlier in the run",
         [](const TempDir& dir) { ASSERT_EQ(symlink("A", dir.File("out").c_str()), 0); }, "earlier-file", false, 0},
        {"a link to nothing",
         [](const TempDir& dir) { ASSERT_EQ(symlink("nowhere", dir.File("out").c_str()), 0); }, "dangling-link", false,
         ENOENT},
        {"a folder", [](const TempDir& dir) { ASSERT_EQ(mkdir(dir.File("out").c_str(), 0700), 0); }, "system", false,
         EISDIR},
        {"a FIFO that no one reads",
         [](const TempDir& dir) { ASSERT_EQ(mkfifo(dir.File("out").c_str(), 0600), 0); }, "system", false, ENXIO},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string image = dir.File("image.d88");
        ASSERT_TRUE(WriteFile(image, StandardDisk(1).Build()));
        OutputFiles outputs(image.c_str());
        ASSERT_TRUE(outputs.Write(dir.File("A").c_str(), kData.data(), kData.size()).written);
        if (c.prepare) {
            c.prepare(dir);
        }
        const Bytes before = ReadFile(image);
        const OutputResult result = outputs.Write(dir.File("out").c_str(), kData.data(), kData.size());
        EXPECT_STREQ(RefusalName(result.refusal), c.refusal) << c.what;
        EXPECT_EQ(result.written, c.written) << c.what;
        if (c.written) {
            EXPECT_EQ(ReadFile(dir.File("out")), kData) << c.what;
        }
        if (!c.written && c.error != 0 && c.refusal == std::string("system")) {
            EXPECT_EQ(result.error, c.error) << c.what << ": " << strerror(result.error);
        }
        if (c.refusal == std::string("earlier-file")) {
            EXPECT_EQ(std::string(result.earlier), dir.File("A")) << c.what;
        }
        EXPECT_EQ(ReadFile(image), before) << c.what << ": the image changed";
        EXPECT_EQ(ReadFile(dir.File("A")), kData) << c.what << ": the earlier output changed";
    }
}

// A file standard output writes to is refused, and said so; the layer
// looks where the streams are aimed when it is made.
TEST(OutputFiles, NeverWritesAStandardStreamsFile) {
    TempDir dir;
    const std::string aimed = dir.File("out.txt");
    fflush(stdout);
    const int saved = dup(1);
    const int fd = open(aimed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    OutputResult result;
    bool shared;
    {
        OutputFiles outputs(nullptr);
        result = outputs.Write(aimed.c_str(), kData.data(), kData.size());
        shared = outputs.StreamsShareFile();
    }
    dup2(saved, 1);
    close(saved);
    close(fd);
    EXPECT_STREQ(RefusalName(result.refusal), "standard-output");
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(shared);
    EXPECT_EQ(ReadFile(aimed), Bytes{});
}

// Two runs' outputs are each their own: a second run writes over the files
// of the first, as it would in a folder of an earlier cut.
TEST(OutputFiles, EachRunKnowsOnlyItsOwnOutputs) {
    TempDir dir;
    const std::string name = dir.File("X");
    OutputFiles first(nullptr);
    ASSERT_TRUE(first.Write(name.c_str(), kData.data(), kData.size()).written);
    OutputFiles second(nullptr);
    const Bytes other = {'o', 't', 'h', 'e', 'r'};
    const OutputResult again = second.Write(name.c_str(), other.data(), other.size());
    EXPECT_TRUE(again.written);
    EXPECT_EQ(ReadFile(name), other);
    // The first run still refuses it: it is the file it wrote.
    EXPECT_STREQ(RefusalName(first.Write(name.c_str(), kData.data(), kData.size()).refusal), "earlier-file");
}

// A whole output takes its name only when committed: abandoned, the old
// file stays as it was, and no temporary file is left either way.
TEST(OutputFiles, AWholeOutputTakesItsNameOnlyWhenCommitted) {
    TempDir dir;
    const std::string image = dir.File("image.d88");
    ASSERT_TRUE(WriteFile(image, StandardDisk(1).Build()));
    const std::string name = dir.File("out");
    ASSERT_TRUE(WriteFile(name, Bytes(5, 'o')));
    OutputFiles outputs(image.c_str());
    WholeOutput out;
    EXPECT_STREQ(RefusalName(outputs.OpenWhole(image.c_str(), &out).refusal), "image");
    ASSERT_EQ(outputs.OpenWhole(name.c_str(), &out).error, 0);
    OutputFiles::Append(&out, kData.data(), kData.size());
    EXPECT_EQ(ReadFile(name), Bytes(5, 'o'));
    OutputFiles::Abandon(&out);
    EXPECT_EQ(ReadFile(name), Bytes(5, 'o'));
    EXPECT_EQ(dir.List().size(), 2u);
    ASSERT_EQ(outputs.OpenWhole(name.c_str(), &out).error, 0);
    OutputFiles::Append(&out, kData.data(), kData.size());
    EXPECT_TRUE(outputs.Commit(&out).written);
    EXPECT_EQ(ReadFile(name), kData);
    EXPECT_EQ(dir.List().size(), 2u);
    // Written once, it is an earlier output; and a folder is no output.
    EXPECT_STREQ(RefusalName(outputs.OpenWhole(name.c_str(), &out).refusal), "earlier-file");
    mkdir(dir.File("folder").c_str(), 0700);
    const OutputResult folder = outputs.OpenWhole(dir.File("folder").c_str(), &out);
    EXPECT_EQ(folder.error, EISDIR);
    EXPECT_FALSE(folder.written);
}

}  // namespace
