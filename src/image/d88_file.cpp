#include "d88_file.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <algorithm>

#include "d88_layout.h"
#include "little_endian.h"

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

bool ReadWhole(FILE* file, unsigned char* dest, int length) { return ReadBytes(file, dest, length) == length; }

#ifdef _WIN32
// The longest path Windows takes, in UTF-16 units with the terminating NUL.
constexpr int kWidePathUnits = 32768;

// `path`, UTF-8 as the programs pass names, as the UTF-16 Windows opens
// files by; false when it is not valid UTF-8 or too long.
bool WidePath(const char* path, wchar_t (&wide)[kWidePathUnits]) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, kWidePathUnits) > 0;
}
#endif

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
        *result = {OpenStatus::kCannotOpen, named ? errno : EINVAL};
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

// A sector ID as one number, for ordering records by ID.
uint32_t IdKey(const SectorRecord& s) {
    return static_cast<uint32_t>(s.c) << 24 | static_cast<uint32_t>(s.h) << 16 | static_cast<uint32_t>(s.r) << 8 | s.n;
}

// Marks every record that an earlier record of the same ID shadows, among
// records that a count of 0 has not already put out of reach. The records
// are ordered by ID and stored place, marked, and put back in stored order,
// so a track of thousands of distinct IDs costs n log n, not n squared.
void MarkShadowed(SectorRecord* records, int count) {
    SectorRecord* end = records + count;
    std::sort(records, end, [](const SectorRecord& a, const SectorRecord& b) {
        return IdKey(a) != IdKey(b) ? IdKey(a) < IdKey(b) : a.position < b.position;
    });
    for (int i = 1; i < count; ++i) {
        SectorRecord& record = records[i];
        if (record.reach == SearchReach::kFound && IdKey(record) == IdKey(records[i - 1])) {
            record.reach = SearchReach::kShadowed;
        }
    }
    std::sort(records, end, [](const SectorRecord& a, const SectorRecord& b) { return a.position < b.position; });
}

}  // namespace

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

const char* DiskPresenceName(DiskPresence presence) {
    switch (presence) {
        case DiskPresence::kHoldsDisk: return nullptr;
        case DiskPresence::kShorterThanHeader: return "shorter than a disk header (688 bytes)";
        case DiskPresence::kNoSector: return "no track of its first disk holds a sector";
    }
    return nullptr;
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
        Index(stream, size);
    }
    return result;
}

bool D88File::Open(const char* path) { return OpenImage(path).status == OpenStatus::kOpened; }

bool D88File::OpenStream(FILE* stream) {
    Close();
    if (stream == nullptr) {
        return false;
    }
    Index(stream, StreamSize(stream));
    return true;
}

// Takes `stream` as the image and indexes its disks.
void D88File::Index(FILE* stream, int64_t size) {
    file = stream;
    fileSize = size;

    int64_t offset = 0;
    unsigned char header[kDiskHeaderSize];
    while (diskCount < kMaxDisks) {
        diskOffsets[diskCount] = offset;
        if (!SeekStream(file, offset, SEEK_SET) || !ReadWhole(file, header, kDiskHeaderSize)) {
            return;
        }
        offset += ReadLe32(header + kDiskSizeAt);
        ++diskCount;
    }
    moreDisks = SeekStream(file, offset, SEEK_SET) && ReadWhole(file, header, kDiskHeaderSize);
}

bool D88File::SelectDisk(int index) {
    if (file == nullptr) {
        return false;
    }
    ClearSelection();
    if (index < 0 || index >= diskCount) {
        return false;
    }

    diskOffset = diskOffsets[index];
    unsigned char header[kDiskHeaderSize];
    if (!SeekStream(file, diskOffset, SEEK_SET) || !ReadWhole(file, header, kDiskHeaderSize)) {
        ClearSelection();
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
    ReadTableLength();
    ReadSides();
    return true;
}

// A table whose first track starts where a 160-entry table would end is
// that shorter table: the slots from that entry on hold track data.
void D88File::ReadTableLength() {
    uint32_t first = 0;
    for (int i = 0; i < kTrackCount; ++i) {
        if (trackOffsets[i] != 0 && (first == 0 || trackOffsets[i] < first)) {
            first = trackOffsets[i];
        }
    }
    tableEntries = kTrackCount;
    if (first >= static_cast<uint32_t>(kShortTableFirstTrack) && first < static_cast<uint32_t>(kDiskHeaderSize)) {
        tableEntries = (static_cast<int>(first) - kTrackTableAt) / 4;
    }
}

// Single-sided media store one track a cylinder, unless the disk is laid
// out as a two-sided one: no odd track, and the first even track past 0
// whose walk reads a header carries C = track / 2 there.
void D88File::ReadSides() {
    oneTrackACylinder = false;
    if (mediaType != kMedia1D && mediaType != kMedia1DD) {
        return;
    }
    for (int track = 1; track < tableEntries; track += 2) {
        if (trackOffsets[track] != 0) {
            oneTrackACylinder = true;
            return;
        }
    }
    for (int track = 2; track < tableEntries; track += 2) {
        HeaderWalk walk;
        if (ReadsAHeader(track, &walk)) {
            oneTrackACylinder = walk.header[kSectorCAt] != TrackCylinder(track);
            return;
        }
    }
}

// Whether the walk of `track` reads at least one whole sector header, which
// `walk` then holds.
bool D88File::ReadsAHeader(int track, HeaderWalk* walk) { return StartWalk(track, walk) && NextHeader(walk); }

DiskPresence D88File::JudgeDiskPresence() {
    if (diskCount == 0) {
        return DiskPresence::kShorterThanHeader;
    }
    const int selected = selectedDisk;
    DiskPresence presence = DiskPresence::kNoSector;
    if (SelectDisk(0)) {
        for (int track = 0; track < tableEntries && presence == DiskPresence::kNoSector; ++track) {
            HeaderWalk walk;
            if (ReadsAHeader(track, &walk)) {
                presence = DiskPresence::kHoldsDisk;
            }
        }
    }
    if (selected >= 0) {
        SelectDisk(selected);
    } else {
        ClearSelection();
    }
    return presence;
}

CylinderHead D88File::GetTrackCylinderHead(int track) const {
    return oneTrackACylinder ? CylinderHead{track, 0} : CylinderHead{TrackCylinder(track), TrackHead(track)};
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

SectorSearch D88File::FindSector(int track, int c, int h, int r, int n, void* dest, int maxLength) {
    SectorSearch result = {SearchEnd::kNoTrack, 0, 0, 0, 0, kStatusNormal};
    HeaderWalk walk;
    if (!StartWalk(track, &walk)) {
        result.end = walk.end;
        return result;
    }
    while (NextHeader(&walk)) {
        result.headers = walk.headers;
        if (walk.count == 0) {
            result.end = SearchEnd::kZeroCount;
            return result;
        }
        if (IdMatches(walk.header, c, h, r, n)) {
            result.end = SearchEnd::kFound;
            result.dataSize = walk.size;
            result.status = walk.header[kStatusAt];
            result.present = PresentAt(walk.next, walk.size);
            const int length = walk.size < maxLength ? walk.size : maxLength;
            // Counts only what arrived: data cut off by the end of the file is short.
            if (length > 0) {
                result.copied = ReadBytes(file, dest, length);
            }
            return result;
        }
    }
    result.end = walk.end;
    return result;
}

int D88File::ReadSector(int track, int c, int h, int r, int n, void* dest, int maxLength) {
    return FindSector(track, c, h, r, n, dest, maxLength).copied;
}

RunRead D88File::ReadRun(int track, int c, int h, int r, int n, void* dest, int length) {
    unsigned char* out = static_cast<unsigned char*>(dest);
    RunRead run = {0, {track, c, h, r, n}, {SearchEnd::kFound, 0, 0, 0, 0, kStatusNormal}, false, {}, kStatusNormal, 0};
    int chunk = SectorSizeForCode(n);
    while (run.done < length) {
        if (chunk > length - run.done) {
            chunk = length - run.done;
        }
        const SectorAddress at = run.failedAt;
        run.failure = FindSector(at.track, at.c, at.h, at.r, at.n, out + run.done, chunk);
        if (run.failure.end == SearchEnd::kFound && IsErrorStatus(run.failure.status)) {
            if (!run.marked) {
                run.marked = true;
                run.markedAt = at;
                run.markedStatus = run.failure.status;
            }
            ++run.markedSectors;
        }
        if (run.failure.copied < chunk) {
            return run;
        }
        run.done += chunk;
        run.failedAt = NextSector(at);
    }
    return run;
}

int D88File::ReadSectors(int track, int c, int h, int r, int n, void* dest, int length) {
    return ReadRun(track, c, h, r, n, dest, length).done;
}

int D88File::ListSectorIds(int track, void* dest, int maxLength) {
    const int entries = maxLength > 0 ? maxLength / 4 : 0;
    return 4 * WalkTrack(track, entries, static_cast<unsigned char*>(dest), nullptr, nullptr, nullptr);
}

int D88File::ListSectors(int track, SectorRecord* dest, int maxRecords) {
    return WalkTrack(track, maxRecords, nullptr, dest, nullptr, nullptr);
}

int D88File::ReadSectorAt(int track, int position, void* dest, int maxLength) {
    if (position < 0 || position >= kMaxSectorsPerTrack) {
        return -1;
    }
    DataCopy copy = {dest, maxLength, 0};
    return WalkTrack(track, position + 1, nullptr, nullptr, nullptr, &copy) == position + 1 ? copy.copied : -1;
}

TrackSummary D88File::SummarizeTrack(int track) {
    TrackSummary summary = {0, false, false, -1, -1, -1};
    WalkTrack(track, kMaxSectorsPerTrack, nullptr, nullptr, &summary, nullptr);
    return summary;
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

void D88File::Close() {
    if (file != nullptr) {
        fclose(file);
    }
    file = nullptr;
    diskCount = 0;
    moreDisks = false;
    fileSize = 0;
    ClearSelection();
}

void D88File::ClearSelection() {
    selectedDisk = -1;
    tableEntries = 0;
    oneTrackACylinder = false;
    diskOffset = -1;
    mediaType = -1;
    writeProtect = -1;
    diskSize = 0;
    std::memset(trackOffsets, 0, sizeof trackOffsets);
    std::memset(name, 0, sizeof name);
}

// Starts the walk of `track` of the selected disk: the stream at its first
// sector header. False, with the reason in walk->end, when the track is
// absent or out of reach; a track that starts past the end of the file is,
// whether the stream would refuse such a position or not.
bool D88File::StartWalk(int track, HeaderWalk* walk) {
    *walk = HeaderWalk{0, 0, 0, 0, 0, SearchEnd::kNoTrack, {}};
    if (file == nullptr || selectedDisk < 0) {
        walk->end = SearchEnd::kNoDisk;
        return false;
    }
    const TrackPlace place = GetTrackPlace(track);
    if (place == TrackPlace::kAbsent) {
        return false;
    }
    if (place == TrackPlace::kPastDisk) {
        walk->end = SearchEnd::kTrackPastDisk;
        return false;
    }
    walk->next = diskOffset + trackOffsets[track];
    if (walk->next >= fileSize) {
        walk->end = SearchEnd::kFileEnded;
        return false;
    }
    if (!SeekStream(file, walk->next, SEEK_SET)) {
        walk->end = SearchEnd::kTrackUnreachable;
        return false;
    }
    return true;
}

// Moves the walk past the data of the header it read last (unless the
// caller has read that data itself, which ends its walk) and reads the next
// header. False, with the reason in walk->end, when the walk is over.
bool D88File::NextHeader(HeaderWalk* walk) {
    if (walk->headers > 0) {
        if (!SkipData(walk->next, walk->size)) {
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
    if (!ReadWhole(file, walk->header, kSectorHeaderSize)) {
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
int D88File::PresentAt(int64_t position, int size) const {
    const int64_t left = fileSize - position;
    if (left <= 0) {
        return 0;
    }
    return left < size ? static_cast<int>(left) : size;
}

// Walks the sector headers of `track` for the listings: up to maxSectors of
// them, each written as a 4-byte ID to `ids` or as a record to `records`,
// and each judged into `summary`; the data of the last of the maxSectors
// goes to `lastData`. Unlike a search, the walk goes on past a count of 0
// and past a sector found. Each record says what a search for its own ID
// returns, by the rules of FindSector.
int D88File::WalkTrack(int track, int maxSectors, unsigned char* ids, SectorRecord* records, TrackSummary* summary,
                       DataCopy* lastData) {
    HeaderWalk walk;
    if (!StartWalk(track, &walk)) {
        return 0;
    }
    const CylinderHead own = GetTrackCylinderHead(track);
    bool searchesEnded = false;
    // What the headers so far have in common, for the summary.
    unsigned char first[kSectorHeaderSize] = {};
    bool uniform = true;
    uint8_t seenR[32] = {};
    int lowR = 255;
    int highR = 0;
    int listed = 0;
    while (listed < maxSectors && NextHeader(&walk)) {
        const unsigned char* header = walk.header;
        const bool offTrack = header[kSectorCAt] != own.c || header[kSectorHAt] != own.h;
        if (ids != nullptr) {
            std::memcpy(ids + 4 * listed, header + kSectorCAt, 4);
        }
        if (records != nullptr) {
            SectorRecord& record = records[listed];
            record = SectorRecord{header[kSectorCAt],    header[kSectorHAt], header[kSectorRAt],
                                  header[kSectorNAt],    walk.count,         walk.size,
                                  header[kDeletedMarkAt], header[kStatusAt], SearchReach::kFound,
                                  PresentAt(walk.next, walk.size), listed,   walk.at, offTrack};
            if (searchesEnded) {
                record.reach = SearchReach::kPastZeroCount;
            } else if (walk.count == 0) {
                record.reach = SearchReach::kZeroCount;
                searchesEnded = true;
            }
        }
        if (summary != nullptr) {
            if (listed == 0) {
                std::memcpy(first, header, sizeof first);
            }
            const int r = header[kSectorRAt];
            summary->offTrack = summary->offTrack || offTrack;
            uniform = uniform && header[kSectorCAt] == first[kSectorCAt] && header[kSectorHAt] == first[kSectorHAt] &&
                      header[kSectorNAt] == first[kSectorNAt] && walk.count == ReadLe16(first + kSectorCountAt) &&
                      walk.size == SectorSizeForCode(header[kSectorNAt]) && (seenR[r / 8] & (1 << r % 8)) == 0;
            seenR[r / 8] = static_cast<uint8_t>(seenR[r / 8] | 1 << r % 8);
            lowR = r < lowR ? r : lowR;
            highR = r > highR ? r : highR;
        }
        ++listed;
        if (lastData != nullptr && listed == maxSectors) {
            // The data of the last header asked for is copied, not passed over.
            const int length = walk.size < lastData->maxLength ? walk.size : lastData->maxLength;
            lastData->copied = length > 0 ? ReadBytes(file, lastData->dest, length) : 0;
        }
    }
    if (records != nullptr) {
        MarkShadowed(records, listed);
    }
    if (summary != nullptr) {
        summary->headers = listed;
        // Distinct R values from lowR to highR, as many as the headers and
        // as the count every header states: no gap, and nothing left unread.
        summary->regular = listed > 0 && uniform && highR - lowR + 1 == listed && ReadLe16(first + kSectorCountAt) == listed;
        if (summary->regular) {
            summary->sizeCode = first[kSectorNAt];
            summary->firstR = lowR;
            summary->lastR = highR;
        }
    }
    return listed;
}

// Moves the stream past the `size` bytes of sector data at `position`; false
// when the file ends inside them, however they would be skipped. A seek costs
// a system call even when the bytes are already in the stream's buffer, so
// sizes up to a sector's usual few KiB are read through that buffer instead.
bool D88File::SkipData(int64_t position, int size) {
    if (size == 0) {
        return true;
    }
    if (PresentAt(position, size) < size) {
        return false;
    }
    if (size <= static_cast<int>(sizeof skipped)) {
        return ReadWhole(file, skipped, size);
    }
    return SeekStream(file, size, SEEK_CUR);
}

}  // namespace dorvak
