// d88ls --hashes: each file's and each disk's hashes, as text lines or one
// JSON document, several files hashed at the same time where the system
// allows.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <unistd.h>
#endif

#include "../console/standard_streams.h"
#include "../messages/messages.h"
#include "d88ls.h"
#include "disk_hashes.h"
#include "listing.h"

using namespace dorvak;

namespace {

// One line of the hashes: SHA-1, MD5, CRC32, data SHA-1 (or "-"), size
// (SIZE/STATED when the file ends before the disk's stated size), file, disk
// ("file" for the whole file) and name, a tab between each.
void PrintHashLine(FILE* out, const Digests& d, const unsigned char* data, const char* path, int disk, uint32_t stated,
                   bool clipped, const char* name) {
    char sha1[2 * kSha1Size + 1];
    char md5[2 * kMd5Size + 1];
    char dataHex[2 * kSha1Size + 1] = "-";
    HexDigits(d.sha1, kSha1Size, sha1);
    HexDigits(d.md5, kMd5Size, md5);
    if (data != nullptr) {
        HexDigits(data, kSha1Size, dataHex);
    }
    fprintf(out, "%s\t%s\t%08" PRIx32 "\t%s\t%" PRIu64, sha1, md5, d.crc32, dataHex, d.size);
    if (clipped) {
        fprintf(out, "/%" PRIu32, stated);
    }
    fputc('\t', out);
    PrintPathField(out, path);
    if (disk < 0) {
        fputs("\tfile\t\n", out);
        return;
    }
    fprintf(out, "\t%d\t", disk);
    PrintEscaped(out, name, false);
    fputc('\n', out);
}

void PrintJsonDigests(FILE* out, const Digests& d) {
    char sha1[2 * kSha1Size + 1];
    char md5[2 * kMd5Size + 1];
    HexDigits(d.sha1, kSha1Size, sha1);
    HexDigits(d.md5, kMd5Size, md5);
    fprintf(out, "\"size\":%" PRIu64 ",\"crc32\":\"%08" PRIx32 "\",\"md5\":\"%s\",\"sha1\":\"%s\"", d.size, d.crc32, md5,
            sha1);
}

// The hashes of one file as text lines or a JSON object.
void PrintFileHashes(FILE* out, const char* path, const FileHashes& h, bool json, bool first) {
    if (!json) {
        for (int disk = 0; disk < h.diskCount; ++disk) {
            const DiskHashes& d = h.disks[disk];
            PrintHashLine(out, d.digests, d.dataHashed ? d.data : nullptr, path, disk, d.statedSize, d.clipped, d.name);
        }
        PrintHashLine(out, h.whole, nullptr, path, -1, 0, false, "");
        return;
    }
    fputs(first ? "\n{\"path\":\"" : ",\n{\"path\":\"", out);
    PrintEscaped(out, path, true);
    fputs("\",", out);
    PrintJsonDigests(out, h.whole);
    fputs(",\"disks\":[", out);
    for (int disk = 0; disk < h.diskCount; ++disk) {
        const DiskHashes& d = h.disks[disk];
        fprintf(out, "%s{\"index\":%d,\"name\":\"", disk == 0 ? "" : ",", disk);
        PrintEscaped(out, d.name, true);
        fprintf(out, "\",\"offset\":%" PRId64 ",\"statedSize\":%" PRIu32 ",\"clipped\":%s,", d.offset, d.statedSize,
                d.clipped ? "true" : "false");
        PrintJsonDigests(out, d.digests);
        char data[2 * kSha1Size + 1];
        HexDigits(d.data, kSha1Size, data);
        fprintf(out, ",\"dataSha1\":");
        fprintf(out, d.dataHashed ? "\"%s\"}" : "null}", data);
    }
    fputs("]}", out);
}

// Files hashed at the same time, at the most: each has its reader, its
// results and its scratch room.
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
#define DORVAK_HASH_THREADS 0
#else
#define DORVAK_HASH_THREADS 1
#endif
constexpr int kMaxHashWorkers = DORVAK_HASH_THREADS ? 8 : 1;

struct HashJob {
    const char* path;
    D88File image;
    HashScratch* scratch;
    FileHashes hashes;
};
HashJob g_jobs[kMaxHashWorkers];

void RunHashJob(HashJob& job) { HashPath(job.path, job.image, *job.scratch, &job.hashes); }

#if DORVAK_HASH_THREADS
void* HashJobThread(void* job) {
    RunHashJob(*static_cast<HashJob*>(job));
    return nullptr;
}
#endif

// Hashes `count` files of g_jobs at the same time, where the system allows.
void RunHashJobs(int count) {
#if DORVAK_HASH_THREADS
    pthread_t threads[kMaxHashWorkers];
    bool started[kMaxHashWorkers] = {};
    for (int i = 1; i < count; ++i) {
        started[i] = pthread_create(&threads[i], nullptr, HashJobThread, &g_jobs[i]) == 0;
    }
    RunHashJob(g_jobs[0]);
    for (int i = 1; i < count; ++i) {
        if (started[i]) {
            pthread_join(threads[i], nullptr);
        } else {
            RunHashJob(g_jobs[i]);
        }
    }
#else
    for (int i = 0; i < count; ++i) {
        RunHashJob(g_jobs[i]);
    }
#endif
}

// How many files are hashed at the same time: one a processor, up to
// kMaxHashWorkers, each with room of its own.
int HashWorkers() {
#if DORVAK_HASH_THREADS
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    int workers = processors < 1 ? 1 : processors > kMaxHashWorkers ? kMaxHashWorkers : static_cast<int>(processors);
#else
    int workers = 1;
#endif
    for (int i = 0; i < workers; ++i) {
        g_jobs[i].scratch = static_cast<HashScratch*>(malloc(sizeof(HashScratch)));
        if (g_jobs[i].scratch == nullptr) {
            workers = i;
        }
    }
    return workers;
}

}  // namespace

int WriteHashList(FILE* out, int count, const char* const* paths, bool json) {
    const int workers = HashWorkers();
    if (workers == 0) {
        fputs("d88ls: cannot have the memory to hash a file\n", stderr);
        return 1;
    }
    bool allRead = true;
    if (json) {
        fputs("{\"files\":[", out);
    }
    bool first = true;
    for (int batch = 0; batch < count && !ferror(out); batch += workers) {
        const int size = count - batch < workers ? count - batch : workers;
        for (int i = 0; i < size; ++i) {
            g_jobs[i].path = paths[batch + i];
        }
        RunHashJobs(size);
        for (int i = 0; i < size; ++i) {
            const char* path = g_jobs[i].path;
            FileHashes& hashes = g_jobs[i].hashes;
            if (TellNotOpened(path, hashes.opened)) {
                allRead = false;
                continue;
            }
            if (!hashes.read) {
                fputs("d88ls: cannot read ", stderr);
                PrintPath(stderr, path);
                fputs(" whole\n", stderr);
                allRead = false;
                continue;
            }
            if (hashes.presence != DiskPresence::kHoldsDisk) {
                fputs("d88ls: ", stderr);
                PrintPath(stderr, path);
                fprintf(stderr, " %s\n", NoDiskText(hashes.fileSize, hashes.presence).text);
                hashes.diskCount = 0;
            }
            PrintFileHashes(out, path, hashes, json, first);
            first = false;
        }
    }
    if (json) {
        fputs("\n]}\n", out);
    }
    for (int i = 0; i < workers; ++i) {
        free(g_jobs[i].scratch);
    }
    return allRead ? 0 : 1;
}
