#include "disk_hashes.h"

#include <algorithm>
#include <cstring>

#include "../image/d88_layout.h"
#include "d88ls.h"
#include "held_image.h"

using namespace dorvak;

namespace {

// The file is read in pieces of this size.
constexpr int kPieceSize = static_cast<int>(sizeof HashScratch::piece);

constexpr int64_t kMinDataBound = int64_t{16} << 20;
constexpr int64_t kDataBytesPerFileByte = 4;

// The room for held files that every file hashed in this process shares.
HoldBudget g_holdRoom(kHashHoldBudget);

// What the data hashes of one file may still read.
struct DataBudget {
    int64_t headers;
    int64_t bytes;
};

// The data hash of the selected disk; false when its walks would read more
// headers or data than `left` allows, which is then what is left of it.
bool HashData(D88File& image, DataBudget& left, HashScratch& scratch, unsigned char (&digest)[kSha1Size]) {
    SectorRecord* sectors = scratch.sectors;
    uint16_t* order = scratch.order;
    Sha1 sha1;
    for (int track = 0; track < image.GetTrackTableEntries(); ++track) {
        const int room = left.headers < kMaxSectorsPerTrack ? static_cast<int>(left.headers) + 1 : kMaxSectorsPerTrack;
        const int count = image.ListSectors(track, sectors, room);
        if (count > left.headers) {
            return false;
        }
        left.headers -= count;
        int64_t bytes = 0;
        for (int i = 0; i < count; ++i) {
            order[i] = static_cast<uint16_t>(i);
            bytes += sectors[i].present;
        }
        if (bytes > left.bytes) {
            return false;
        }
        left.bytes -= bytes;
        std::sort(order, order + count, [sectors](uint16_t a, uint16_t b) {
            return SectorIdKey(sectors[a]) != SectorIdKey(sectors[b]) ? SectorIdKey(sectors[a]) < SectorIdKey(sectors[b]) : a < b;
        });
        for (int i = 0; i < count; ++i) {
            const SectorRecord& s = sectors[order[i]];
            const unsigned char head[11] = {static_cast<unsigned char>(track), static_cast<unsigned char>(track >> 8),
                                            s.c, s.h, s.r, s.n, s.status,
                                            static_cast<unsigned char>(s.dataSize), static_cast<unsigned char>(s.dataSize >> 8),
                                            static_cast<unsigned char>(s.present), static_cast<unsigned char>(s.present >> 8)};
            sha1.Add(head, sizeof head);
            const int read = image.ReadFileBytes(s.at + kSectorHeaderSize, scratch.data, s.present);
            sha1.Add(scratch.data, static_cast<size_t>(read));
        }
    }
    sha1.Finish(digest);
    return true;
}

}  // namespace

int64_t DataBoundOf(int64_t fileSize) {
    const int64_t bySize = fileSize * kDataBytesPerFileByte;
    return bySize > kMinDataBound ? bySize : kMinDataBound;
}

bool HashFile(D88File& image, HashScratch& scratch, FileHashes* hashes) {
    unsigned char* piece = scratch.piece;
    const int64_t size = image.GetFileSize();
    hashes->diskCount = image.GetDiskCount();
    // Each disk's bytes, as its header gives them and the file holds them: the
    // disks lie one after another, each where the one before it ends.
    DigestStream streams[kMaxDisks];
    int64_t ends[kMaxDisks];
    for (int disk = 0; disk < hashes->diskCount; ++disk) {
        DiskHashes& d = hashes->disks[disk];
        d = DiskHashes{};
        if (!image.SelectDisk(disk)) {
            return false;
        }
        d.offset = image.GetDiskOffset();
        d.statedSize = image.GetDiskSize();
        d.clipped = d.offset + d.statedSize > size;
        std::memcpy(d.name, image.GetDiskName(), sizeof d.name);
        ends[disk] = d.clipped ? size : d.offset + d.statedSize;
    }
    // A file that is its one disk is hashed once.
    const bool oneDisk = hashes->diskCount == 1 && hashes->disks[0].offset == 0 && ends[0] == size;
    DigestStream whole;
    int disk = 0;
    for (int64_t at = 0; at < size;) {
        const int64_t left = size - at;
        const int length = image.ReadFileBytes(at, piece, left < kPieceSize ? static_cast<int>(left) : kPieceSize);
        if (length <= 0) {
            return false;
        }
        if (!oneDisk) {
            whole.Add(piece, static_cast<size_t>(length));
        }
        // The piece's bytes that each disk holds.
        for (int64_t from = at; disk < hashes->diskCount && from < at + length;) {
            const int64_t start = std::max(from, hashes->disks[disk].offset);
            const int64_t end = std::min(at + length, ends[disk]);
            if (start < end) {
                streams[disk].Add(piece + (start - at), static_cast<size_t>(end - start));
            }
            if (ends[disk] > at + length) {
                break;
            }
            from = std::max(from, ends[disk]);
            ++disk;
        }
        at += length;
    }
    DataBudget left = {HeaderBoundOf(size), DataBoundOf(size)};
    for (int d = 0; d < hashes->diskCount; ++d) {
        hashes->disks[d].digests = streams[d].Finish();
        hashes->disks[d].dataHashed = image.SelectDisk(d) && HashData(image, left, scratch, hashes->disks[d].data);
    }
    hashes->whole = oneDisk ? hashes->disks[0].digests : whole.Finish();
    return true;
}

void HashOpened(D88File& image, HashScratch& scratch, FileHashes* hashes) {
    hashes->fileSize = image.GetFileSize();
    HeldImage held(image, &g_holdRoom);
    hashes->read = HashFile(image, scratch, hashes);
    hashes->presence = image.JudgeDiskPresence();
}

void HashPath(const char* path, D88File& image, HashScratch& scratch, FileHashes* hashes) {
    hashes->opened = image.OpenImage(path);
    hashes->read = false;
    hashes->diskCount = 0;
    hashes->fileSize = 0;
    if (hashes->opened.status == OpenStatus::kOpened) {
        HashOpened(image, scratch, hashes);
    }
}
