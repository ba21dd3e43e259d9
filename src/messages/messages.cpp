/*
 * Builds each message as a Sentence returned by value, so no shared buffer or allocation is
 * involved. A builder starts from Empty, or from another builder's result, and appends with Add,
 * which keeps the text terminated and its length in step. Longer messages take in shorter ones
 * through their `text`. An empty sentence means there is nothing to report. A few functions return
 * plain C strings instead, where the words are fixed or come from elsewhere.
 */
#include "messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "../console/standard_streams.h"
#include "../plan/cut_plan.h"

using namespace dorvak;

namespace {

// Adds formatted text to `s`, as much as fits.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Add(Sentence& s, const char* format, ...) {
    // The room counts the terminator: at length 1020 it is 4, which takes three more characters.
    // At 1 the sentence is full and further text is dropped.
    const int room = kSentenceSize - s.length;
    if (room <= 1) {
        return;
    }
    va_list args;
    va_start(args, format);
    const int wrote = vsnprintf(s.text + s.length, static_cast<size_t>(room), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, not what it stored. With room 4
    // and a text of 10 the length grows by 3, so it stays on the terminator; a negative result
    // leaves it unchanged.
    if (wrote > 0) {
        s.length += wrote < room ? wrote : room - 1;
    }
}

// The terminator is set at once because callers print the text even when nothing was added to it.
Sentence Empty() {
    Sentence s;
    s.text[0] = '\0';
    s.length = 0;
    return s;
}

// Where a step of a run is: "sector (C,H,R,N) of track T".
void AddSector(Sentence& s, const SectorAddress& at) {
    Add(s, "sector (%d,%d,%d,%d) of track %d", at.c, at.h, at.r, at.n, at.track);
}

// One layout: "16 sectors of 128 bytes (N 0)"; sectors that differ from the
// cut's only in their R are told by their R, "sectors 0 to 4 of ...".
void AddTrackLayout(Sentence& s, const TrackLayout& layout) {
    if (layout.sizeCode == kCutLayout.sizeCode && layout.sectors == kCutLayout.sectors) {
        Add(s, "sectors %d to %d", layout.firstR, layout.lastR);
    } else {
        Add(s, "%d %s", layout.sectors, CountNoun(layout.sectors, "sector", "sectors"));
    }
    Add(s, " of %d bytes (N %d)", SectorSizeForCode(layout.sizeCode), layout.sizeCode);
}

// Why a file holds no disk, in words that follow its size.
const char* NoDiskWhy(DiskPresence presence) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when one is added.
    switch (presence) {
        case DiskPresence::kHoldsDisk: return "";
        case DiskPresence::kShorterThanHeader: return "shorter than a disk header (688 bytes)";
        case DiskPresence::kNoSector: return "no track of its first disk holds a sector";
    }
    return "";
}

}  // namespace

Sentence NotFoundText(const SectorSearch& search) {
    Sentence s = Empty();
    switch (search.end) {
        case SearchEnd::kFound: break;
        // Without a disk every track is missing; the run's closing line says
        // that the file holds none.
        case SearchEnd::kNoDisk:
        case SearchEnd::kNoTrack: Add(s, "the disk has no such track"); break;
        case SearchEnd::kTrackPastDisk: Add(s, "the track's entry lies past the end of the disk"); break;
        case SearchEnd::kTrackUnreachable: Add(s, "the track lies beyond what the file can reach"); break;
        case SearchEnd::kCountEnded:
            Add(s, "not among the track's %d %s", search.headers, CountNoun(search.headers, "sector", "sectors"));
            break;
        case SearchEnd::kZeroCount:
            // Here `headers` serves as the number of the header that ended the search; in the
            // cases around it, it is a count.
            Add(s, "sector header %d of the track has a sector count of 0, which ends the search", search.headers);
            break;
        case SearchEnd::kFileEnded:
            Add(s, "the image ends after %d %s of the track", search.headers,
                CountNoun(search.headers, "sector header", "sector headers"));
            break;
        case SearchEnd::kWalkBound: Add(s, "the search gave up after %d sector headers", search.headers); break;
    }
    return s;
}

Sentence DamageText(const RunRead& run, int total) {
    Sentence s = Empty();
    const int step = SectorSizeForCode(run.failedAt.n);
    // The last sector of a run may be needed only in part. With 2560 bytes in all, 2048 done and N
    // 3, the step is 1024 but only 512 are wanted, and the message measures the shortfall against
    // 512.
    const int wanted = total - run.done < step ? total - run.done : step;
    AddSector(s, run.failedAt);
    // A failure whose search ended in kFound means the sector is there but gave too few bytes.
    if (run.failure.end == SearchEnd::kFound) {
        Add(s, " came up short: %d of %d bytes", run.failure.copied, wanted);
        // The end of the image is blamed only when fewer bytes are present than the sector's data
        // size; a short sector that is held whole gets no such reason.
        if (run.failure.present < run.failure.dataSize) {
            Add(s, ", cut off by the end of the image");
        }
    } else {
        // The temporary Sentence lives until the end of this call, so its text can be used here
        // but must not be kept by pointer.
        Add(s, " not found: %s", NotFoundText(run.failure).text);
    }
    return s;
}

// Does not check that a sector was marked; the caller must ask only for a run that read one.
Sentence MarkText(const RunRead& run) {
    Sentence s = Empty();
    char other[16];
    AddSector(s, run.markedAt);
    Add(s, " is marked %s; its bytes are as the image stores them", StatusName(run.markedStatus, other));
    // The sector named above is part of the count: 3 marked sectors give "and 2 more", and 1 adds
    // nothing.
    const int more = run.markedSectors - 1;
    if (more > 0) {
        Add(s, " (and %d more marked %s)", more, CountNoun(more, "sector", "sectors"));
    }
    return s;
}

Sentence TrackLayoutsText(const LayoutVerdict& verdict) {
    Sentence s = Empty();
    const int holding = verdict.layoutRead + verdict.otherLayout + verdict.irregular;
    // The short form needs one layout on all the tracks counted in `holding`. With 4 tracks of one
    // layout and 1 irregular track, 4 is not 5, so the long form is used and ends "on 4 tracks,
    // and no one layout on 1".
    if (verdict.shareCount == 1 && verdict.shares[0].tracks == holding) {
        AddTrackLayout(s, verdict.shares[0].layout);
        return s;
    }
    for (int i = 0; i < verdict.shareCount; ++i) {
        const LayoutShare& share = verdict.shares[i];
        Add(s, "%s", i == 0 ? "" : ", ");
        AddTrackLayout(s, share.layout);
        Add(s, " on %d", share.tracks);
        // Only the first count carries the noun; later ones are bare numbers.
        if (i == 0) {
            Add(s, " %s", CountNoun(share.tracks, "track", "tracks"));
        }
    }
    if (verdict.irregular > 0) {
        Add(s, ", and no one layout on %d", verdict.irregular);
    }
    return s;
}

Sentence PlanTracksText(const LayoutVerdict& verdict) {
    Sentence s = Empty();
    Add(s, "the plan's tracks hold %s", TrackLayoutsText(verdict).text);
    return s;
}

Sentence OtherLayoutText(const LayoutVerdict& verdict) {
    // Add goes on from the length of the finished sentence, so nothing is copied twice.
    Sentence s = PlanTracksText(verdict);
    Add(s, "; the cut reads ");
    AddTrackLayout(s, kCutLayout);
    Add(s, ": this is probably not the disk dorvak cuts");
    return s;
}

// For example, track 5 is C 5, H 0 on such a disk, while the cut looks for C 2, H 1.
const char* OtherNumberingText() {
    return "the plan's tracks hold the sectors the cut reads, but the disk numbers its tracks one a cylinder "
           "(track T as C T, H 0); the cut reads track T as C T / 2, H T mod 2";
}

// `room` is filled only for kOtherLayout, and the result then points into it, so it must live as
// long as the result is used. The other results are a fixed string or nullptr.
const char* VerdictText(const LayoutVerdict& verdict, Sentence* room) {
    if (verdict.verdict == DiskVerdict::kOtherLayout) {
        *room = OtherLayoutText(verdict);
        return room->text;
    }
    return verdict.verdict == DiskVerdict::kOtherNumbering ? OtherNumberingText() : nullptr;
}

Sentence NoDiskFacts(int64_t size, DiskPresence presence) {
    Sentence s = Empty();
    if (presence != DiskPresence::kHoldsDisk) {
        char bytes[32];
        Add(s, "%s %s, %s", GroupedNumber(size, bytes), CountNoun(size, "byte", "bytes"), NoDiskWhy(presence));
    }
    return s;
}

Sentence NoDiskText(int64_t size, DiskPresence presence) {
    Sentence s = Empty();
    // Checked here as well, or a file that holds a disk would get the lead with nothing after it.
    if (presence != DiskPresence::kHoldsDisk) {
        Add(s, "holds no D88 disk: %s", NoDiskFacts(size, presence).text);
    }
    return s;
}

const char* OpenFailureText(const OpenResult& opened) {
    // `error` is read as a system error number only for kCannotOpen. The string from strerror may
    // be overwritten by a later call, so use it at once.
    return opened.status == OpenStatus::kCannotOpen ? strerror(opened.error) : OpenStatusName(opened.status);
}

Sentence CutDoesNotFitText(int skip, int length, int room) {
    Sentence s = Empty();
    Add(s, "a cut of %d bytes after %d does not fit the %d bytes it is read into", length, skip, room);
    return s;
}

Sentence OutputText(const char* name, const OutputResult& result, const char* image) {
    Sentence s = Empty();
    switch (result.refusal) {
        case Refusal::kNone:
            // With no refusal the output was opened, so a failure here came while writing; hence
            // "cannot write", where kSystem says "cannot create".
            if (!result.written) {
                Add(s, "cannot write %s: %s", name, strerror(result.error));
            }
            break;
        case Refusal::kSystem: Add(s, "cannot create %s: %s", name, strerror(result.error)); break;
        case Refusal::kIsImage: Add(s, "%s: not written, it is %s", name, image); break;
        case Refusal::kEarlierFile:
            // `earlier` points into the names that OutputFiles keeps, so that object must still
            // exist when this sentence is built.
            Add(s, "%s: not written, it is the file %s was written to", name, result.earlier);
            break;
        case Refusal::kDanglingLink:
            Add(s, "cannot create %s: it is a link to a file that does not exist, not followed", name);
            break;
        case Refusal::kStandardOutput: Add(s, "not writing %s: it is standard output", name); break;
        case Refusal::kStandardError: Add(s, "not writing %s: it is standard error", name); break;
    }
    return s;
}
