// The whole cut plan on the input image, through the plan's reading step:
// each of the fifteen pieces is read into a buffer as dorvak
// reads it, checked (whole steps, zero where the run fell short) and its
// damage sentence made and checked; no file is written.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh): room for the disk
// header and seven 1 KiB sectors, enough for a whole run of four (DRIVER), for
// data past 4 KiB that a walk seeks over, and for 64 disks (a disk size of 0
// repeats one header). Track entries can share sectors, so more bytes only
// repeat what these reach; the walk bound is the long-track target's ground.
#include <cstring>

#include "cut.h"
#include "messages.h"
#include "fuzz_support.h"

using namespace dorvak;

namespace {

// Where each piece is read, as dorvak reads it into its own buffer.
unsigned char g_piece[kStagingBufferSize];

// A sentence: printable, without a line end, and not cut short by its room.
void CheckSentence(const Sentence& sentence, const char* start) {
    const size_t length = static_cast<size_t>(sentence.length);
    FUZZ_CHECK(length > 0 && length + 1 < sizeof sentence.text && std::strlen(sentence.text) == length);
    FUZZ_CHECK(std::strncmp(sentence.text, start, std::strlen(start)) == 0);
    FUZZ_CHECK(PrintableLines(sentence.text, length) && std::strchr(sentence.text, '\n') == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    D88File image;
    FUZZ_CHECK(image.OpenStream(MemoryStream(data, size)));
    image.SelectDisk(kPlanDisk);
    image.SetSectorRange(kPlanFirstR, kPlanLastR);
    for (const PlannedCut& cut : kCutPlan) {
        const int total = cut.skip + cut.length;
        // What an earlier piece left must not show through.
        std::memset(g_piece, 0xA5, static_cast<size_t>(total));
        const RunRead run = ReadPiece(image, cut.start, g_piece, total);
        FUZZ_CHECK(run.done >= 0 && run.done <= total && run.done % 1024 == 0);
        if (run.done < total) {
            FUZZ_CHECK(run.failure.copied >= 0 && run.failure.copied < 1024);
            const int filled = run.done + run.failure.copied;
            FUZZ_CHECK(AllZero(g_piece + filled, total - filled));
            CheckSentence(DamageText(run, total), "sector (");
        }
    }
    // The verdict on the plan's tracks, and its line when it has one.
    const LayoutVerdict verdict = JudgeLayout(image);
    FUZZ_CHECK(verdict.layoutRead + verdict.otherLayout + verdict.irregular <= verdict.tracks);
    FUZZ_CHECK(verdict.otherNumbering <= verdict.layoutRead);
    int shared = 0;
    for (int i = 0; i < verdict.shareCount; ++i) {
        shared += verdict.shares[i].tracks;
        FUZZ_CHECK(i == 0 || verdict.shares[i].tracks <= verdict.shares[i - 1].tracks);
    }
    FUZZ_CHECK(shared == verdict.layoutRead + verdict.otherLayout);
    if (verdict.verdict == DiskVerdict::kOtherLayout) {
        CheckSentence(OtherLayoutText(verdict), "the plan's tracks hold ");
    }
    return 0;
}
