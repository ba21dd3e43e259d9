/*
 * Reduces the cut plan to the distinct tracks its runs touch, has the reader judge those against
 * the cut's layout, and sums up one cut's facts as a single outcome. The verdict JudgeLayout
 * returns is what JudgeCut takes to explain a short read. No state is held here, but JudgeLayout
 * leaves its sector range set on the reader.
 */
#include "cut_plan.h"

using namespace dorvak;

int PlanTracks(const D88File& image, int (&tracks)[kTrackCount]) {
    int count = 0;
    for (const PlannedCut& cut : kCutPlan) {
        RunStep steps[kMaxCutSteps];
        const int stepCount = image.RunSteps(cut.start, cut.skip + cut.length, steps, kMaxCutSteps);
        // The second bound keeps the loop inside steps even if the returned count is larger.
        for (int k = 0; k < stepCount && k < kMaxCutSteps; ++k) {
            bool known = false;
            for (int j = 0; j < count; ++j) {
                known = known || tracks[j] == steps[k].at.track;
            }
            // DRIVER and MUS00 both start on track 3, which is entered once.
            if (!known && count < kTrackCount) {
                tracks[count++] = steps[k].at.track;
            }
        }
    }
    return count;
}

LayoutVerdict JudgeLayout(D88File& image) {
    image.SetSectorRange(kPlanFirstR, kPlanLastR);
    int tracks[kTrackCount];
    const int count = PlanTracks(image, tracks);
    return image.JudgeLayout(tracks, count, kCutLayout);
}

// With total 2048, done 1024 and 300 bytes copied by the failing step, this gives 1324.
int FilledBytes(const RunRead& run, int total) { return run.done < total ? run.done + run.failure.copied : total; }

const char* CutOutcomeName(CutOutcome outcome) {
    switch (outcome) {
        case CutOutcome::kWhole: return "whole";
        case CutOutcome::kOtherDisk: return "other-disk";
        case CutOutcome::kDamaged: return "damaged";
        case CutOutcome::kRefusedImage: return "refused-image";
        case CutOutcome::kRefusedEarlier: return "refused-earlier";
        case CutOutcome::kRefusedStream: return "refused-stream";
        case CutOutcome::kMarked: return "marked";
        case CutOutcome::kNotWritten: return "not-written";
    }
    return "not-written";
}

CutOutcome JudgeCut(const CutFacts& facts, DiskVerdict verdict) {
    if (!facts.whole) {
        return verdict == DiskVerdict::kOtherLayout ? CutOutcome::kOtherDisk : CutOutcome::kDamaged;
    }
    switch (facts.write) {
        case CutWrite::kRefusedImage: return CutOutcome::kRefusedImage;
        case CutWrite::kRefusedEarlier: return CutOutcome::kRefusedEarlier;
        case CutWrite::kRefusedStream: return CutOutcome::kRefusedStream;
        case CutWrite::kWritten:
        case CutWrite::kNotWritten: break;
    }
    // Tested after the refusals but before a failed write, so a marked cut the system would not
    // write is still kMarked.
    if (facts.marked) {
        return CutOutcome::kMarked;
    }
    return facts.write == CutWrite::kWritten ? CutOutcome::kWhole : CutOutcome::kNotWritten;
}
