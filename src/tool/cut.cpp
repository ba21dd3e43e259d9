#include "cut.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../messages/messages.h"

using namespace dorvak;

namespace {

// Where each cut is read to and written from, for the whole run; what a cut
// reads is zero past the bytes its run filled, so nothing of an earlier cut
// shows through.
unsigned char g_stagingBuffer[kStagingBufferSize];

// Says `sentence` about cut `name` on `out`: "dorvak: NAME: SENTENCE".
void SayOfCut(FILE* out, const char* name, const Sentence& sentence) {
    fprintf(out, "dorvak: %s: %s\n", name, sentence.text);
}

// Tells why the output of cut `name` was not written, if it was not: on
// standard error, but a refusal of a standard stream's file on the other
// stream, and not at all when both streams write to that file.
void TellOutput(const OutputFiles& outputs, const char* name, const OutputResult& result) {
    if (result.written) {
        return;
    }
    FILE* out = result.refusal == Refusal::kStandardError ? stdout : stderr;
    if (result.refusal == Refusal::kStandardOutput && outputs.StreamsShareFile()) {
        return;
    }
    fprintf(out, "dorvak: %s\n", OutputText(name, result).text);
}

CutWrite WriteOf(const CutResult& cut) {
    switch (cut.refusal) {
        case Refusal::kIsImage: return CutWrite::kRefusedImage;
        case Refusal::kEarlierFile: return CutWrite::kRefusedEarlier;
        case Refusal::kStandardOutput:
        case Refusal::kStandardError: return CutWrite::kRefusedStream;
        case Refusal::kNone:
        case Refusal::kSystem:
        case Refusal::kDanglingLink: break;
    }
    return cut.written ? CutWrite::kWritten : CutWrite::kNotWritten;
}

}  // namespace

CutFacts FactsOf(const CutResult& cut) { return CutFacts{cut.whole, cut.run.marked, WriteOf(cut)}; }

RunRead ReadPiece(D88File& image, SectorAddress start, unsigned char* dest, int total) {
    const RunRead run = image.ReadRun(start, dest, total);
    // Nothing of an earlier cut may show through: what the run did not fill is zero.
    const int filled = FilledBytes(run, total);
    memset(dest + filled, 0, static_cast<size_t>(total - filled));
    return run;
}

CutResult CutFile(D88File& image, OutputFiles& outputs, const PlannedCut& cut) {
    const char* name = cut.name;
    const int skip = cut.skip;
    const int length = cut.length;
    // A cut is read into the staging buffer from its start: one that would
    // not fit is no cut, and nothing is read or written.
    if (skip < 0 || length < 0 || skip > kStagingBufferSize - length) {
        SayOfCut(stderr, name, CutDoesNotFitText(skip, length, kStagingBufferSize));
        return CutResult{false, false, 0, RunRead{}, Refusal::kNone, 0, CutOutcome::kNotWritten};
    }
    const int total = skip + length;
    const RunRead run = ReadPiece(image, cut.start, g_stagingBuffer, total);
    const int filled = FilledBytes(run, total);
    CutResult result = {run.done == total, false, 0, run, Refusal::kNone, filled > skip ? filled - skip : 0,
                        CutOutcome::kWhole};
    // The progress line, written piece by piece: the cheapest way through stdio.
    if (fputs(kProgressLead, stdout) == EOF || fputs(name, stdout) == EOF || fputs("\n", stdout) == EOF) {
        result.progressError = errno;
    }
    if (run.marked) {
        SayOfCut(stderr, name, MarkText(run));
    }
    if (!result.whole) {
        SayOfCut(stderr, name, DamageText(run, total));
    }
    const OutputResult output = outputs.Write(name, g_stagingBuffer + skip, static_cast<size_t>(length));
    TellOutput(outputs, name, output);
    result.written = output.written;
    result.refusal = output.refusal;
    result.outcome = JudgeCut(FactsOf(result), DiskVerdict::kLayoutRead);
    return result;
}

void RunCutPlan(D88File& image, OutputFiles& outputs, PlanResult* plan) {
    plan->whole = true;
    plan->progressError = 0;
    plan->presence = DiskPresence::kHoldsDisk;
    plan->fileSize = image.GetFileSize();
    plan->layout = LayoutVerdict{DiskVerdict::kLayoutRead, 0, 0, 0, 0, 0, 0, {}};
    plan->allRead = true;
    for (int i = 0; i < kPlannedCutCount; ++i) {
        const CutResult result = CutFile(image, outputs, kCutPlan[i]);
        plan->cuts[i] = result;
        plan->allRead = plan->allRead && result.whole;
        plan->whole = plan->whole && result.whole && !result.run.marked && result.written;
        if (plan->progressError == 0) {
            plan->progressError = result.progressError;
        }
    }
    if (plan->allRead) {
        return;
    }
    plan->presence = image.JudgeDiskPresence();
    if (plan->presence != DiskPresence::kHoldsDisk) {
        return;
    }
    plan->layout = JudgeLayout(image);
    for (CutResult& cut : plan->cuts) {
        cut.outcome = JudgeCut(FactsOf(cut), plan->layout.verdict);
    }
    Sentence room;
    const char* closing = VerdictText(plan->layout, &room);
    if (closing != nullptr) {
        fprintf(stderr, "dorvak: %s\n", closing);
    }
}
