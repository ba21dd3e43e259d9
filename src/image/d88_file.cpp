#include "d88_file.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <algorithm>

#include "d88_layout.h"
#include "little_endian.h"
#include "wide_path.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dorvak {

namespace {

// Positions the stream with a 64-bit offset, so that files past 2 GiB and
// 32-bit builds both work. False when the stream refuses the position.
bool SeekStream(FILE* file, int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(file, offset, whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

int64_t TellStream(FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

// Reads up to `length` bytes; returns how many arrived. The stream belongs to
// one reader and no other thread, so where the C library offers a read that
// skips the stream's lock, it is used: a walk makes many small reads.
int ReadBytes(FILE* file, void* dest, int length) {
#ifdef __GLIBC__
    return static_cast<int>(fread_unlocked(dest, 1, static_cast<size_t>(length), file));
#else
    return static_cast<int>(fread(dest, 1, static_cast<size_t>(length), file));
#endif
}


// Opens `path` for binary reading if it is a regular file, and gives its size.
// Anything else (a directory, FIFO, device or socket) is refused without a
// blocking read: the POSIX open does not wait for a FIFO's writer, and the
// type is taken from the descriptor itself, so nothing can be swapped in.
FILE* OpenRegularFile(const char* path, int64_t* size, OpenResult* result) {
#ifdef _WIN32
    wchar_t wide[kWidePathUnits];
    const bool named = WidePath(path, wide);
    FILE* file = named ? _wfopen(wide, L"rb") : nullptr;
    if (file == nullptr) {
        // Windows refuses to open a folder as a file (EACCES): it is no regular file, as elsewhere.
        const int error = named ? errno : EINVAL;
        const DWORD attributes = named ? GetFileAttributesW(wide) : INVALID_FILE_ATTRIBUTES;
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        *result = folder ? OpenResult{OpenStatus::kNotRegularFile, 0} : OpenResult{OpenStatus::kCannotOpen, error};
        return nullptr;
    }
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        fclose(file);
        *result = {OpenStatus::kNotRegularFile, 0};
        return nullptr;
    }
#else
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *result = {OpenStatus::kCannotOpen, errno};
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *result = {OpenStatus::kNotRegularFile, 0};
        return nullptr;
    }
    // O_NONBLOCK changes nothing for the reads of a regular file.
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        *result = {OpenStatus::kCannotOpen, errno};
        close(fd);
        return nullptr;
    }
#endif
    *size = info.st_size;
    *result = {OpenStatus::kOpened, 0};
    return file;
}

// The size of what `stream` holds, for a stream the caller opened; the
// largest offset when it can't tell.
int64_t StreamSize(FILE* stream) {
    const int64_t size = SeekStream(stream, 0, SEEK_END) ? TellStream(stream) : -1;
    return size >= 0 ? size : INT64_MAX;
}

// Compares a stored sector ID, byte by byte as values 0..255, with the one
// sought; an argument outside 0..255 never matches.
bool IdMatches(const unsigned char* header, int c, int h, int r, int n) {
    return header[kSectorCAt] == c && header[kSectorHAt] == h && header[kSectorRAt] == r &&
           header[kSectorNAt] == n;
}

// Marks every record that an earlier record of the same ID shadows: when
// the first of an ID is found, a search for that ID returns it, and every
// later one of the ID is shadowed, before a count of 0 or past it. The
// records are ordered by ID and stored place, marked, and put back in stored
// order, so a track of thousands of distinct IDs costs n log n, not n squared.
void MarkShadowed(SectorRecord* records, int count) {
    SectorRecord* end = records + count;
    std::sort(records, end, [](const SectorRecord& a, const SectorRecord& b) {
        return SectorIdKey(a) != SectorIdKey(b) ? SectorIdKey(a) < SectorIdKey(b) : a.position < b.position;
    });
    int first = 0;  // the first record of the ID at hand, in stored order
    for (int i = 1; i < count; ++i) {
        if (SectorIdKey(records[i]) != SectorIdKey(records[first])) {
            first = i;
        } else if (records[first].reach == SearchReach::kFound) {
            records[i].reach = SearchReach::kShadowed;
        }
    }
    std::sort(records, end, [](const SectorRecord& a, const SectorRecord& b) { return a.position < b.position; });
}

}  // namespace


// The reader's own steps, which the header keeps out of sight.
struct ReaderSteps {
    // One walk over the sector headers of a track, the one every search and
    // listing makes: from the track's entry, header after header, each
    // followed by its data, until the file ends, a header's count says it
    // is the track's last, or kMaxSectorsPerTrack headers were read.
    struct HeaderWalk {
        int64_t at;      // where the header read last starts in the file
        int64_t next;    // where its data starts
        int headers;     // headers read so far
        int count;       // the sector count the header read last states
        int size;        // and its data size
        SearchEnd end;   // why the walk is over, once it is
        unsigned char header[16];
    };

    static void Index(D88File& reader, FILE* stream, int64_t size);
    static void ClearSelection(D88File& reader);
    static void ReadTableLength(D88File& reader);
    static void ReadSides(D88File& reader);
    static void ReadWarnings(D88File& reader, const unsigned char* header);
    static bool HoldsSector(D88File& reader);
    static bool StartWalk(D88File& reader, int track, HeaderWalk* walk);
    static bool NextHeader(D88File& reader, HeaderWalk* walk);
    static bool ReadsAHeader(D88File& reader, int track, HeaderWalk* walk);
    enum class Numbering { kNeither, kOneACylinder, kByRule };
    static Numbering NumberingOf(D88File& reader, int track);
    template <typename Collector>
    static int WalkTrack(D88File& reader, int track, int maxSectors, Collector& collect);
    static bool SkipData(D88File& reader, int64_t position, int size);
    static int PresentAt(const D88File& reader, int64_t position, int size);

    // The image's bytes, from its stream or from the memory it is held in.
    static bool Seek(D88File& reader, int64_t offset, int whence);
    static int Read(D88File& reader, void* dest, int length);
    static bool ReadWhole(D88File& reader, unsigned char* dest, int length) { return Read(reader, dest, length) == length; }
};

// What a walk of a track's headers (ReaderSteps::WalkTrack) is asked to
// collect: each is handed every header in turn, with its place in the walk
// and whether its C or H is not the track's, and may end the walk early by
// returning false; Finish is told how many headers it was handed.

// The C, H, R and N of each header, 4 bytes a header.
struct IdCollector {
    unsigned char* ids;
    bool Take(D88File&, const ReaderSteps::HeaderWalk& walk, int position, bool) {
        std::memcpy(ids + 4 * position, walk.header + kSectorCAt, 4);
        return true;
    }
    void Finish(int) {}
};

// A record of each header, each saying what a search for its own ID
// returns, by the rules of FindSector.
struct RecordCollector {
    SectorRecord* records;
    bool searchesEnded = false;
    bool Take(D88File& reader, const ReaderSteps::HeaderWalk& walk, int position, bool offTrack) {
        const unsigned char* header = walk.header;
        SectorRecord& record = records[position];
        record = SectorRecord{header[kSectorCAt],    header[kSectorHAt], header[kSectorRAt],
                              header[kSectorNAt],    walk.count,         walk.size,
                              header[kDeletedMarkAt], header[kStatusAt], SearchReach::kFound,
                              ReaderSteps::PresentAt(reader, walk.next, walk.size), position, walk.at, offTrack,
                              header[kDensityAt]};
        if (searchesEnded) {
            record.reach = SearchReach::kPastZeroCount;
        } else if (walk.count == 0) {
            record.reach = SearchReach::kZeroCount;
            searchesEnded = true;
        }
        return true;
    }
    void Finish(int listed) { MarkShadowed(records, listed); }
};

// The track judged as a whole, from what its headers have in common.
struct SummaryCollector {
    TrackSummary* summary;
    unsigned char first[kSectorHeaderSize] = {};
    bool uniform = true;
    uint8_t seenR[32] = {};
    int lowR = 255;
    int highR = 0;
    bool Take(D88File& reader, const ReaderSteps::HeaderWalk& walk, int position, bool offTrack) {
        const unsigned char* header = walk.header;
        if (position == 0) {
            std::memcpy(first, header, sizeof first);
        }
        const int r = header[kSectorRAt];
        summary->offTrack = summary->offTrack || offTrack;
        uniform = uniform && header[kSectorCAt] == first[kSectorCAt] && header[kSectorHAt] == first[kSectorHAt] &&
                  header[kSectorNAt] == first[kSectorNAt] && walk.count == ReadLe16(first + kSectorCountAt) &&
                  walk.size == SectorSizeForCode(header[kSectorNAt]) && (seenR[r / 8] & (1 << r % 8)) == 0 &&
                  ReaderSteps::PresentAt(reader, walk.next, walk.size) == walk.size;
        seenR[r / 8] = static_cast<uint8_t>(seenR[r / 8] | 1 << r % 8);
        lowR = r < lowR ? r : lowR;
        highR = r > highR ? r : highR;
        return true;
    }
    void Finish(int listed) {
        summary->headers = listed;
        // Distinct R values from lowR to highR, as many as the headers and
        // as the count every header states: no gap, and nothing left unread.
        summary->regular = listed > 0 && uniform && highR - lowR + 1 == listed && ReadLe16(first + kSectorCountAt) == listed;
        if (summary->regular) {
            summary->sizeCode = first[kSectorNAt];
            summary->firstR = lowR;
            summary->lastR = highR;
            summary->c = first[kSectorCAt];
            summary->h = first[kSectorHAt];
        }
    }
};

// The data of the header at one place of the walk, copied rather than
// passed over.
struct SectorDataCollector {
    int position;
    void* dest;
    int maxLength;
    int copied = 0;
    bool Take(D88File& reader, const ReaderSteps::HeaderWalk& walk, int at, bool) {
        if (at == position) {
            const int length = maxLength < walk.size ? maxLength : walk.size;
            copied = length > 0 ? ReaderSteps::Read(reader, dest, length) : 0;
        }
        return true;
    }
    void Finish(int) {}
};

// The data of every header, each after the one before, as much as there is
// room for, and how many bytes of each arrived; the walk then goes on from
// the data's start.
struct TrackDataCollector {
    unsigned char* dest;
    int maxLength;
    int* lengths;
    int copied = 0;
    bool Take(D88File& reader, const ReaderSteps::HeaderWalk& walk, int position, bool) {
        const int room = maxLength - copied;
        const int length = walk.size < room ? walk.size : room;
        const int arrived = length > 0 ? ReaderSteps::Read(reader, dest + copied, length) : 0;
        lengths[position] = arrived;
        copied += arrived;
        return arrived == 0 || ReaderSteps::Seek(reader, walk.next, SEEK_SET);
    }
    void Finish(int) {}
};

// Positions the image: in memory any position from 0 on is one (reads past
// the end find nothing), a stream says whether it takes the position.
bool ReaderSteps::Seek(D88File& reader, int64_t offset, int whence) {
    if (reader.memory == nullptr) {
        return SeekStream(reader.file, offset, whence);
    }
    const int64_t at = whence == SEEK_CUR ? reader.memoryAt + offset : offset;
    if (at < 0) {
        return false;
    }
    reader.memoryAt = at;
    return true;
}

// Reads up to `length` bytes from where the image stands; returns how many arrived.
int ReaderSteps::Read(D88File& reader, void* dest, int length) {
    if (reader.memory == nullptr) {
        return ReadBytes(reader.file, dest, length);
    }
    const int64_t left = reader.fileSize - reader.memoryAt;
    const int count = left <= 0 ? 0 : left < length ? static_cast<int>(left) : length;
    if (count > 0) {
        std::memcpy(dest, reader.memory + reader.memoryAt, static_cast<size_t>(count));
        reader.memoryAt += count;
    }
    return count;
}

const char* OpenStatusName(OpenStatus status) {
    switch (status) {
        case OpenStatus::kOpened: return "opened";
        case OpenStatus::kCannotOpen: return "cannot be opened";
        case OpenStatus::kNotRegularFile: return "not a regular file";
    }
    return "cannot be opened";
}

const char* TrackPlaceName(TrackPlace place) {
    switch (place) {
        case TrackPlace::kAbsent: return "absent";
        case TrackPlace::kPastDisk: return "past-disk";
        case TrackPlace::kInsideHeader: return "inside-header";
        case TrackPlace::kInDisk: return "in-disk";
    }
    return "absent";
}

const char* SearchEndName(SearchEnd end) {
    switch (end) {
        case SearchEnd::kFound: return "found";
        case SearchEnd::kNoTrack: return "no-track";
        case SearchEnd::kTrackPastDisk: return "track-past-disk";
        case SearchEnd::kTrackUnreachable: return "track-unreachable";
        case SearchEnd::kCountEnded: return "count-ended";
        case SearchEnd::kZeroCount: return "zero-count";
        case SearchEnd::kFileEnded: return "file-ended";
        case SearchEnd::kWalkBound: return "walk-bound";
        case SearchEnd::kNoDisk: return "no-disk";
    }
    return "no-disk";
}

const char* StatusName(uint8_t status, char (&other)[16]) {
    switch (status) {
        case 0x00: return nullptr;
        case 0x10: return "deleted-data";
        case 0xA0: return "id-crc-error";
        case 0xB0: return "data-crc-error";
        case 0xE0: return "no-address-mark";
        case 0xF0: return "no-data-mark";
        default: snprintf(other, sizeof other, "status-0x%02X", status); return other;
    }
}

const char* SearchReachName(SearchReach reach) {
    switch (reach) {
        case SearchReach::kFound: return "found";
        case SearchReach::kShadowed: return "shadowed";
        case SearchReach::kZeroCount: return "count-0";
        case SearchReach::kPastZeroCount: return "past-count-0";
    }
    return "found";
}

const char* MediaName(int mediaType) {
    switch (mediaType) {
        case kMedia2D: return "2D";
        case kMedia2DD: return "2DD";
        case kMedia2HD: return "2HD";
        case kMedia1D: return "1D";
        case kMedia1DD: return "1DD";
        default: return "unknown";
    }
}

bool IsSingleSidedMedia(int mediaType) { return mediaType == kMedia1D || mediaType == kMedia1DD; }

namespace {
bool IsKnownMedia(int mediaType) {
    return mediaType == kMedia2D || mediaType == kMedia2DD || mediaType == kMedia2HD || IsSingleSidedMedia(mediaType);
}
}  // namespace

SectorState ClassifySector(const SectorRecord& sector) {
    if (sector.reach != SearchReach::kFound) {
        return SectorState::kUnreachable;
    }
    if (IsErrorStatus(sector.status)) {
        return SectorState::kErrorMarked;
    }
    if (IsCutOff(sector)) {
        return SectorState::kCutOff;
    }
    if (sector.dataSize < SectorSizeForCode(sector.n)) {
        return SectorState::kShort;
    }
    if (sector.deleted == kDeletedMark || sector.status == kStatusDeletedData) {
        return SectorState::kDeletedData;
    }
    if (sector.offTrack) {
        return SectorState::kOffTrack;
    }
    return SectorState::kWhole;
}

const char* SectorStateName(SectorState state) {
    switch (state) {
        case SectorState::kWhole: return "whole";
        case SectorState::kUnreachable: return "unreachable";
        case SectorState::kErrorMarked: return "error-marked";
        case SectorState::kCutOff: return "cut-off";
        case SectorState::kShort: return "short";
        case SectorState::kDeletedData: return "deleted-data";
        case SectorState::kOffTrack: return "off-track";
        case SectorState::kMissing: return "missing";
    }
    return "missing";
}

const char* DiskVerdictName(DiskVerdict verdict) {
    switch (verdict) {
        case DiskVerdict::kLayoutRead: return "cut-layout";
        case DiskVerdict::kOtherNumbering: return "other-numbering";
        case DiskVerdict::kOtherLayout: return "other-layout";
        case DiskVerdict::kNoSector: return "no-sector";
        case DiskVerdict::kNoPlanTrack: return "no-plan-track";
    }
    return "no-sector";
}

const char* HeaderWarningName(HeaderWarning warning) {
    switch (warning) {
        case HeaderWarning::kSizePastFile: return "size-past-file";
        case HeaderWarning::kSizeShortOfFile: return "size-short-of-file";
        case HeaderWarning::kSizeInsideHeader: return "size-inside-header";
        case HeaderWarning::kNameUnterminated: return "name-unterminated";
        case HeaderWarning::kReservedNotZero: return "reserved-not-zero";
        case HeaderWarning::kWriteProtectUnknown: return "write-protect-unknown";
        case HeaderWarning::kMediaUnknown: return "media-unknown";
        case HeaderWarning::kTwoSidedNumbering: return "two-sided-numbering";
        case HeaderWarning::kOneSidedNumbering: return "one-sided-numbering";
    }
    return "media-unknown";
}

const char* DiskPresenceName(DiskPresence presence) {
    switch (presence) {
        case DiskPresence::kHoldsDisk: return "holds-disk";
        case DiskPresence::kShorterThanHeader: return "shorter-than-header";
        case DiskPresence::kNoSector: return "no-sector";
    }
    return "no-sector";
}

int SectorSizeForCode(int n) {
    // 128 << n overflows an int from n 24 on; such a size stands for "no limit".
    return n >= 0 && n < 24 ? 128 << n : INT_MAX;
}

D88File::D88File()
    : file(nullptr),
      diskCount(0),
      moreDisks(false),
      firstSectorNumber(kDefaultFirstSector),
      lastSectorNumber(kDefaultLastSector),
      diskOffsets(),
      fileSize(0),
      selectedDisk(-1),
      diskSize(0),
      diskOffset(-1),
      trackOffsets(),
      tableEntries(0),
      oneTrackACylinder(false),
      mediaType(-1),
      writeProtect(-1),
      name(),
      warnings(),
      memory(nullptr),
      memoryAt(0),
      skipped() {}

D88File::~D88File() { Close(); }

OpenResult D88File::OpenImage(const char* path) {
    Close();
    if (path == nullptr) {
        return {OpenStatus::kOpened, 0};
    }
    OpenResult result;
    int64_t size = 0;
    FILE* stream = OpenRegularFile(path, &size, &result);
    if (stream != nullptr) {
        ReaderSteps::Index(*this, stream, size);
    }
    return result;
}

bool D88File::Open(const char* path) { return OpenImage(path).status == OpenStatus::kOpened; }

bool D88File::OpenStream(FILE* stream) {
    Close();
    if (stream == nullptr) {
        return false;
    }
    ReaderSteps::Index(*this, stream, StreamSize(stream));
    return true;
}


bool D88File::SelectDisk(int index) {
    if (file == nullptr) {
        return false;
    }
    ReaderSteps::ClearSelection(*this);
    if (index < 0 || index >= diskCount) {
        return false;
    }

    diskOffset = diskOffsets[index];
    unsigned char header[kDiskHeaderSize];
    if (!ReaderSteps::Seek(*this, diskOffset, SEEK_SET) || !ReaderSteps::ReadWhole(*this, header, kDiskHeaderSize)) {
        ReaderSteps::ClearSelection(*this);
        return false;
    }

    for (int i = 0; i < kTrackCount; ++i) {
        trackOffsets[i] = ReadLe32(header + kTrackTableAt + 4 * i);
    }
    mediaType = header[kMediaTypeAt];
    writeProtect = header[kWriteProtectAt];
    diskSize = ReadLe32(header + kDiskSizeAt);
    // The name field may lack its NUL: take at most 16 bytes, and pad with NUL.
    std::memset(name, 0, sizeof name);
    for (int i = 0; i < kDiskNameLength && header[kDiskNameAt + i] != 0; ++i) {
        name[i] = static_cast<char>(header[kDiskNameAt + i]);
    }
    selectedDisk = index;
    ReaderSteps::ReadTableLength(*this);
    ReaderSteps::ReadSides(*this);
    ReaderSteps::ReadWarnings(*this, header);
    return true;
}

bool D88File::HasWarning(HeaderWarning warning) const {
    const int at = static_cast<int>(warning);
    return selectedDisk >= 0 && at >= 0 && at < kHeaderWarningCount && warnings[at];
}

DiskPresence D88File::JudgeDiskPresence() {
    if (diskCount == 0) {
        return DiskPresence::kShorterThanHeader;
    }
    const int selected = selectedDisk;
    DiskPresence presence = DiskPresence::kNoSector;
    if (SelectDisk(0) && ReaderSteps::HoldsSector(*this)) {
        presence = DiskPresence::kHoldsDisk;
    }
    if (selected >= 0) {
        SelectDisk(selected);
    } else {
        ReaderSteps::ClearSelection(*this);
    }
    return presence;
}

CylinderHead D88File::GetTrackCylinderHead(int track) const {
    return oneTrackACylinder ? OneTrackACylinder(track) : ByTrackRule(track);
}

void D88File::SetSectorRange(int first, int last) {
    firstSectorNumber = first;
    lastSectorNumber = last;
}

uint32_t D88File::GetTrackOffset(int track) const {
    return track >= 0 && track < tableEntries ? trackOffsets[track] : 0;
}

TrackPlace D88File::GetTrackPlace(int track) const {
    const uint32_t offset = GetTrackOffset(track);
    if (offset == 0) {
        return TrackPlace::kAbsent;
    }
    if (offset > diskSize) {
        return TrackPlace::kPastDisk;
    }
    // The table ends where its last entry does: before that lies the header.
    const uint32_t headerEnd = static_cast<uint32_t>(kTrackTableAt + 4 * tableEntries);
    return offset < headerEnd ? TrackPlace::kInsideHeader : TrackPlace::kInDisk;
}

SectorSearch D88File::FindSector(SectorAddress at, void* dest, int maxLength) {
    SectorSearch result = {SearchEnd::kNoTrack, 0, 0, 0, 0, kStatusNormal};
    ReaderSteps::HeaderWalk walk;
    if (!ReaderSteps::StartWalk(*this, at.track, &walk)) {
        result.end = walk.end;
        return result;
    }
    while (ReaderSteps::NextHeader(*this, &walk)) {
        result.headers = walk.headers;
        if (walk.count == 0) {
            result.end = SearchEnd::kZeroCount;
            return result;
        }
        if (IdMatches(walk.header, at.c, at.h, at.r, at.n)) {
            result.end = SearchEnd::kFound;
            result.dataSize = walk.size;
            result.status = walk.header[kStatusAt];
            result.present = ReaderSteps::PresentAt(*this, walk.next, walk.size);
            const int length = walk.size < maxLength ? walk.size : maxLength;
            // Counts only what arrived: data cut off by the end of the file is short.
            if (length > 0) {
                result.copied = ReaderSteps::Read(*this, dest, length);
            }
            return result;
        }
    }
    result.end = walk.end;
    return result;
}

int D88File::ReadSector(int track, int c, int h, int r, int n, void* dest, int maxLength) {
    return FindSector({track, c, h, r, n}, dest, maxLength).copied;
}

RunRead D88File::ReadRun(SectorAddress start, void* dest, int length) {
    unsigned char* out = static_cast<unsigned char*>(dest);
    RunRead run = {0, start, {SearchEnd::kFound, 0, 0, 0, 0, kStatusNormal}, false, {}, kStatusNormal, 0};
    int chunk = SectorSizeForCode(start.n);
    while (run.done < length) {
        if (chunk > length - run.done) {
            chunk = length - run.done;
        }
        const SectorAddress at = run.failedAt;
        run.failure = FindSector(at, out + run.done, chunk);
        if (run.failure.end == SearchEnd::kFound && IsErrorStatus(run.failure.status)) {
            if (!run.marked) {
                run.marked = true;
                run.markedAt = at;
                run.markedStatus = run.failure.status;
            }
            ++run.markedSectors;
        }
        if (StepFallsShort(run.failure, chunk)) {
            return run;
        }
        run.done += chunk;
        run.failedAt = NextSector(at);
    }
    return run;
}

int D88File::ReadSectors(int track, int c, int h, int r, int n, void* dest, int length) {
    return ReadRun({track, c, h, r, n}, dest, length).done;
}

int D88File::ListSectorIds(int track, void* dest, int maxLength) {
    const int entries = maxLength > 0 ? maxLength / 4 : 0;
    IdCollector ids = {static_cast<unsigned char*>(dest)};
    return 4 * ReaderSteps::WalkTrack(*this, track, entries, ids);
}

int D88File::ListSectors(int track, SectorRecord* dest, int maxRecords) {
    RecordCollector records = {dest};
    return ReaderSteps::WalkTrack(*this, track, maxRecords, records);
}

int D88File::ReadSectorAt(int track, int position, void* dest, int maxLength) {
    if (position < 0 || position >= kMaxSectorsPerTrack) {
        return -1;
    }
    SectorDataCollector data = {position, dest, maxLength};
    return ReaderSteps::WalkTrack(*this, track, position + 1, data) == position + 1 ? data.copied : -1;
}

int D88File::ReadTrackData(int track, void* dest, int maxLength, int* lengths, int maxSectors) {
    if (maxSectors <= 0 || dest == nullptr || lengths == nullptr) {
        return 0;
    }
    TrackDataCollector data = {static_cast<unsigned char*>(dest), maxLength > 0 ? maxLength : 0, lengths};
    return ReaderSteps::WalkTrack(*this, track, maxSectors, data);
}

int D88File::ReadFileBytes(int64_t position, void* dest, int maxLength) {
    if (file == nullptr || position < 0 || maxLength <= 0 || !ReaderSteps::Seek(*this, position, SEEK_SET)) {
        return 0;
    }
    return ReaderSteps::Read(*this, dest, maxLength);
}

TrackSummary D88File::SummarizeTrack(int track) {
    TrackSummary summary = {0, false, false, -1, -1, -1};
    SummaryCollector judge = {&summary};
    ReaderSteps::WalkTrack(*this, track, kMaxSectorsPerTrack, judge);
    return summary;
}

LayoutVerdict D88File::JudgeLayout(const int* tracks, int count, TrackLayout layout) {
    LayoutVerdict verdict = {DiskVerdict::kLayoutRead, count, 0, 0, 0, 0, 0, {}};
    for (int i = 0; i < count; ++i) {
        const int track = tracks[i];
        const TrackSummary summary = SummarizeTrack(track);
        if (!summary.regular) {
            verdict.irregular += summary.headers > 0;
            continue;
        }
        const bool read = summary.sizeCode == layout.sizeCode && summary.firstR <= layout.firstR &&
                          summary.lastR >= layout.lastR;
        if (read) {
            ++verdict.layoutRead;
            const bool byRule = IsSide(ByTrackRule(track), summary.c, summary.h);
            verdict.otherNumbering += !byRule && IsSide(OneTrackACylinder(track), summary.c, summary.h);
        } else {
            ++verdict.otherLayout;
        }
        // Its share: the one of the same sector count, size code and fit, or a new one.
        int at = 0;
        while (at < verdict.shareCount && !(verdict.shares[at].layout.sectors == summary.headers &&
                                             verdict.shares[at].layout.sizeCode == summary.sizeCode &&
                                             verdict.shares[at].read == read)) {
            ++at;
        }
        if (at == verdict.shareCount && at < kMaxLayoutShares) {
            verdict.shares[verdict.shareCount++] = {{summary.headers, summary.sizeCode, summary.firstR, summary.lastR}, 0, read};
        }
        if (at < verdict.shareCount) {
            ++verdict.shares[at].tracks;
        }
    }
    // Most tracks first; shares of as many tracks keep the order they were met in.
    for (int i = 1; i < verdict.shareCount; ++i) {
        for (int k = i; k > 0 && verdict.shares[k].tracks > verdict.shares[k - 1].tracks; --k) {
            std::swap(verdict.shares[k], verdict.shares[k - 1]);
        }
    }
    if (2 * verdict.otherLayout > count) {
        verdict.verdict = DiskVerdict::kOtherLayout;
    } else if (2 * verdict.otherNumbering > count) {
        verdict.verdict = DiskVerdict::kOtherNumbering;
    } else if (verdict.layoutRead + verdict.otherLayout + verdict.irregular == 0) {
        verdict.verdict = ReaderSteps::HoldsSector(*this) ? DiskVerdict::kNoPlanTrack : DiskVerdict::kNoSector;
    }
    return verdict;
}

SectorAddress D88File::NextSector(SectorAddress at) const {
    if (at.r != lastSectorNumber) {
        ++at.r;
        return at;
    }
    const CylinderHead next = NextHead(at.c, at.h);
    return {NextTrack(at.track), next.c, next.h, firstSectorNumber, at.n};
}

int D88File::RunSteps(SectorAddress start, int length, RunStep* steps, int maxSteps) const {
    const int step = SectorSizeForCode(start.n);
    int count = 0;
    SectorAddress at = start;
    for (int done = 0; done < length; ++count) {
        const int chunk = length - done < step ? length - done : step;
        if (count < maxSteps) {
            steps[count] = {at, chunk};
        }
        done += chunk;
        at = NextSector(at);
    }
    return count;
}

bool D88File::HoldInMemory(unsigned char* buffer, int64_t capacity) {
    if (file == nullptr || memory != nullptr || fileSize > capacity || !SeekStream(file, 0, SEEK_SET)) {
        return false;
    }
    int64_t done = 0;
    while (done < fileSize) {
        const int64_t left = fileSize - done;
        const int chunk = left < (1 << 30) ? static_cast<int>(left) : 1 << 30;
        if (ReadBytes(file, buffer + done, chunk) != chunk) {
            return false;
        }
        done += chunk;
    }
    memory = buffer;
    memoryAt = 0;
    return true;
}

void D88File::Close() {
    if (file != nullptr) {
        fclose(file);
    }
    file = nullptr;
    memory = nullptr;
    memoryAt = 0;
    diskCount = 0;
    moreDisks = false;
    fileSize = 0;
    ReaderSteps::ClearSelection(*this);
}







// Takes `stream` as the image and indexes its disks: each disk header lies
// where the disk before it ends. A disk of size 0 is the last, since the
// header after it would be its own again.
void ReaderSteps::Index(D88File& reader, FILE* stream, int64_t size) {
    reader.file = stream;
    reader.fileSize = size;

    int64_t offset = 0;
    unsigned char header[kDiskHeaderSize];
    while (reader.diskCount < kMaxDisks) {
        reader.diskOffsets[reader.diskCount] = offset;
        if (!Seek(reader, offset, SEEK_SET) || !ReadWhole(reader, header, kDiskHeaderSize)) {
            return;
        }
        const uint32_t diskSize = ReadLe32(header + kDiskSizeAt);
        ++reader.diskCount;
        if (diskSize == 0) {
            return;
        }
        offset += diskSize;
    }
    reader.moreDisks = Seek(reader, offset, SEEK_SET) && ReadWhole(reader, header, kDiskHeaderSize);
}

void ReaderSteps::ClearSelection(D88File& reader) {
    reader.selectedDisk = -1;
    reader.tableEntries = 0;
    reader.oneTrackACylinder = false;
    reader.diskOffset = -1;
    reader.mediaType = -1;
    reader.writeProtect = -1;
    reader.diskSize = 0;
    std::memset(reader.trackOffsets, 0, sizeof reader.trackOffsets);
    std::memset(reader.name, 0, sizeof reader.name);
    std::memset(reader.warnings, 0, sizeof reader.warnings);
}

// A table whose first track starts where a 160-entry table would end is
// that shorter table: the slots from that entry on hold track data. Only the
// first 160 slots are looked at: in such a table the last four hold the
// first sector header, whose sector count would pass for a small entry.
void ReaderSteps::ReadTableLength(D88File& reader) {
    uint32_t first = 0;
    for (int i = 0; i < kShortTableSlots; ++i) {
        if (reader.trackOffsets[i] != 0 && (first == 0 || reader.trackOffsets[i] < first)) {
            first = reader.trackOffsets[i];
        }
    }
    reader.tableEntries = kTrackCount;
    if (first >= static_cast<uint32_t>(kShortTableFirstTrack) && first < static_cast<uint32_t>(kDiskHeaderSize)) {
        reader.tableEntries = (static_cast<int>(first) - kTrackTableAt) / 4;
    }
}

// What the first header of `track` says of the disk's numbering: one track
// a cylinder, by the track rule, or neither (also when there is no header).
ReaderSteps::Numbering ReaderSteps::NumberingOf(D88File& reader, int track) {
    HeaderWalk walk;
    if (!ReadsAHeader(reader, track, &walk)) {
        return Numbering::kNeither;
    }
    const int c = walk.header[kSectorCAt];
    const int h = walk.header[kSectorHAt];
    return IsSide(OneTrackACylinder(track), c, h) ? Numbering::kOneACylinder
           : IsSide(ByTrackRule(track), c, h)     ? Numbering::kByRule
                                                  : Numbering::kNeither;
}

// How the disk numbers its tracks, by the vote of three of its tracks past
// 0 whose first headers carry one numbering or the other, spread over the
// disk: the first and the last such track, and the first at or past the
// middle between them. A few tracks of odd IDs, as copy protection puts at
// the start of a disk, cannot outvote the rest. Where the votes tell
// neither, single-sided media with an odd track are one track a cylinder,
// and every other disk goes by the rule.
void ReaderSteps::ReadSides(D88File& reader) {
    reader.oneTrackACylinder = false;
    bool oddTrack = false;
    for (int track = 1; track < reader.tableEntries && !oddTrack; track += 2) {
        oddTrack = reader.trackOffsets[track] != 0;
    }
    Numbering votes[3] = {Numbering::kNeither, Numbering::kNeither, Numbering::kNeither};
    int first = 1;
    while (first < reader.tableEntries && (votes[0] = NumberingOf(reader, first)) == Numbering::kNeither) {
        ++first;
    }
    int last = reader.tableEntries - 1;
    while (last > first && (votes[1] = NumberingOf(reader, last)) == Numbering::kNeither) {
        --last;
    }
    for (int track = first + (last - first + 1) / 2; track < last && votes[2] == Numbering::kNeither; ++track) {
        votes[2] = NumberingOf(reader, track);
    }
    int oneSided = 0;
    int twoSided = 0;
    for (Numbering vote : votes) {
        oneSided += vote == Numbering::kOneACylinder;
        twoSided += vote == Numbering::kByRule;
    }
    const bool singleSidedMedia = IsSingleSidedMedia(reader.mediaType);
    reader.oneTrackACylinder = oneSided != twoSided ? oneSided > twoSided : singleSidedMedia && oddTrack;
    const bool knownMedia = IsKnownMedia(reader.mediaType);
    reader.warnings[static_cast<int>(HeaderWarning::kTwoSidedNumbering)] =
        singleSidedMedia && oddTrack && !reader.oneTrackACylinder;
    reader.warnings[static_cast<int>(HeaderWarning::kOneSidedNumbering)] =
        knownMedia && !singleSidedMedia && reader.oneTrackACylinder;
}

// What the header at hand says that disagrees with the file or with what
// writers store.
void ReaderSteps::ReadWarnings(D88File& reader, const unsigned char* header) {
    bool* warnings = reader.warnings;
    const int64_t end = reader.diskOffset + reader.diskSize;
    const bool last = reader.selectedDisk == reader.diskCount - 1 && !reader.moreDisks;
    warnings[static_cast<int>(HeaderWarning::kSizePastFile)] = end > reader.fileSize;
    warnings[static_cast<int>(HeaderWarning::kSizeShortOfFile)] = last && end < reader.fileSize;
    warnings[static_cast<int>(HeaderWarning::kSizeInsideHeader)] = reader.diskSize < kDiskHeaderSize;
    warnings[static_cast<int>(HeaderWarning::kNameUnterminated)] =
        std::memchr(header + kDiskNameAt, 0, kDiskNameFieldSize) == nullptr;
    bool reserved = false;
    for (int i = 0; i < kReservedSize; ++i) {
        reserved = reserved || header[kReservedAt + i] != 0;
    }
    warnings[static_cast<int>(HeaderWarning::kReservedNotZero)] = reserved;
    warnings[static_cast<int>(HeaderWarning::kWriteProtectUnknown)] =
        reader.writeProtect != kWriteProtectOff && reader.writeProtect != kWriteProtectOn;
    warnings[static_cast<int>(HeaderWarning::kMediaUnknown)] = !IsKnownMedia(reader.mediaType);
}

// Whether any track of the selected disk leads to a whole sector header.
bool ReaderSteps::HoldsSector(D88File& reader) {
    for (int track = 0; track < reader.tableEntries; ++track) {
        HeaderWalk walk;
        if (ReadsAHeader(reader, track, &walk)) {
            return true;
        }
    }
    return false;
}

// Whether the walk of `track` reads at least one whole sector header, which
// `walk` then holds.
bool ReaderSteps::ReadsAHeader(D88File& reader, int track, HeaderWalk* walk) { return StartWalk(reader, track, walk) && NextHeader(reader, walk); }

// Starts the walk of `track` of the selected disk: the stream at its first
// sector header. False, with the reason in walk->end, when the track is
// absent or out of reach; a track that starts past the end of the file is,
// whether the stream would refuse such a position or not.
bool ReaderSteps::StartWalk(D88File& reader, int track, HeaderWalk* walk) {
    *walk = HeaderWalk{0, 0, 0, 0, 0, SearchEnd::kNoTrack, {}};
    if (reader.file == nullptr || reader.selectedDisk < 0) {
        walk->end = SearchEnd::kNoDisk;
        return false;
    }
    const TrackPlace place = reader.GetTrackPlace(track);
    if (place == TrackPlace::kAbsent) {
        return false;
    }
    if (place == TrackPlace::kPastDisk) {
        walk->end = SearchEnd::kTrackPastDisk;
        return false;
    }
    walk->next = reader.diskOffset + reader.trackOffsets[track];
    if (walk->next >= reader.fileSize) {
        walk->end = SearchEnd::kFileEnded;
        return false;
    }
    if (!Seek(reader, walk->next, SEEK_SET)) {
        walk->end = SearchEnd::kTrackUnreachable;
        return false;
    }
    return true;
}

// Moves the walk past the data of the header it read last (unless the
// caller has read that data itself, which ends its walk) and reads the next
// header. False, with the reason in walk->end, when the walk is over.
bool ReaderSteps::NextHeader(D88File& reader, HeaderWalk* walk) {
    if (walk->headers > 0) {
        if (!SkipData(reader, walk->next, walk->size)) {
            walk->end = SearchEnd::kFileEnded;
            return false;
        }
        walk->next += walk->size;
        if (walk->headers == walk->count) {
            walk->end = SearchEnd::kCountEnded;
            return false;
        }
        if (walk->headers == kMaxSectorsPerTrack) {
            walk->end = SearchEnd::kWalkBound;
            return false;
        }
    }
    if (!ReadWhole(reader, walk->header, kSectorHeaderSize)) {
        walk->end = SearchEnd::kFileEnded;
        return false;
    }
    walk->at = walk->next;
    walk->next += kSectorHeaderSize;
    ++walk->headers;
    walk->count = ReadLe16(walk->header + kSectorCountAt);
    walk->size = ReadLe16(walk->header + kSectorDataSizeAt);
    return true;
}

// How many of `size` data bytes starting at `position` the file holds.
int ReaderSteps::PresentAt(const D88File& reader, int64_t position, int size) {
    const int64_t left = reader.fileSize - position;
    if (left <= 0) {
        return 0;
    }
    return left < size ? static_cast<int>(left) : size;
}

// Walks the sector headers of `track` for the listings: up to maxSectors of
// them, each handed to `collect`. Unlike a search, the walk goes on past a
// count of 0 and past a sector found.
template <typename Collector>
int ReaderSteps::WalkTrack(D88File& reader, int track, int maxSectors, Collector& collect) {
    HeaderWalk walk;
    if (!StartWalk(reader, track, &walk)) {
        return 0;
    }
    const CylinderHead own = reader.GetTrackCylinderHead(track);
    int listed = 0;
    while (listed < maxSectors && NextHeader(reader, &walk)) {
        const bool offTrack = walk.header[kSectorCAt] != own.c || walk.header[kSectorHAt] != own.h;
        const bool goesOn = collect.Take(reader, walk, listed, offTrack);
        ++listed;
        if (!goesOn) {
            break;
        }
    }
    collect.Finish(listed);
    return listed;
}

// Moves the stream past the `size` bytes of sector data at `position`; false
// when the file ends inside them, however they would be skipped. A seek costs
// a system call even when the bytes are already in the stream's buffer, so
// sizes up to a sector's usual few KiB are read through that buffer instead.
bool ReaderSteps::SkipData(D88File& reader, int64_t position, int size) {
    if (size == 0) {
        return true;
    }
    if (PresentAt(reader, position, size) < size) {
        return false;
    }
    if (size <= static_cast<int>(sizeof reader.skipped)) {
        return ReadWhole(reader, reader.skipped, size);
    }
    return Seek(reader, size, SEEK_CUR);
}

}  // namespace dorvak
