/*
 * Gathers disk images from an operand and hashes them a batch at a time, on several threads where
 * pthreads are there. GatherImages takes a file as it is, walks a folder in depth and lists the
 * members of a zip; what cannot be read becomes a problem entry, and the gathering goes on. A
 * source with an empty member is a file of its own, otherwise a member of the zip at its path,
 * which HashImage first copies to a temporary file. HashEach gives each job of a batch its own
 * scratch and result, so its threads share neither, and reports in list order.
 */
#include "images.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "../image/wide_path.h"
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <unistd.h>
#define DORVAK_HASH_THREADS 1
#else
// Without threads Workers gives 1, so each batch is one image, hashed on the calling thread.
#define DORVAK_HASH_THREADS 0
#endif

#ifndef DORVAK_WITH_MINIZIP
// At zero GatherFile lists a zip as a plain file, and HashImage refuses a source that names a
// member.
#define DORVAK_WITH_MINIZIP 0
#endif
#if DORVAK_WITH_MINIZIP
#include <minizip/unzip.h>
#endif

#include "../messages/messages.h"
#include "listing.h"
#include "split.h"

using namespace dorvak;

namespace {

// The extensions of the files a folder's walk takes: D88 images by their
// usual names, and zip archives.
bool IsImageName(const std::string& name) {
    // Only what follows the last dot counts: "a.b.D88" gives "D88", then "d88".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        // Folds ASCII letters only, so the locale has no say.
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return extension == "d88" || extension == "d77" || extension == "88d" || extension == "d68" || extension == "zip";
}

// The length test comes first because size() - 4 would wrap round on a shorter name.
bool IsZipName(const std::string& name) {
    return name.size() > 4 && (name.compare(name.size() - 4, 4, ".zip") == 0 || name.compare(name.size() - 4, 4, ".ZIP") == 0);
}

// On Windows whatever is not a folder is kFile; kOther comes only from stat, for such things as
// pipes and devices.
enum class Kind { kMissing, kFile, kFolder, kOther };

Kind KindOf(const std::string& path, int* error) {
#ifdef _WIN32
    wchar_t wide[kWidePathUnits];
    if (!WidePath(path.c_str(), wide)) {
        *error = EINVAL;
        return Kind::kMissing;
    }
    const DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *error = ENOENT;
        return Kind::kMissing;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::kFolder : Kind::kFile;
#else
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        *error = errno;
        return Kind::kMissing;
    }
    // stat follows symbolic links, so a link counts as what it points to.
    return S_ISDIR(info.st_mode) ? Kind::kFolder : S_ISREG(info.st_mode) ? Kind::kFile : Kind::kOther;
#endif
}

// The names in a folder, sorted byte for byte; false, with the error, when
// it cannot be read.
bool FolderNames(const std::string& path, std::vector<std::string>* names, int* error) {
#ifdef _WIN32
    wchar_t wide[kWidePathUnits];
    if (!WidePath((path + "\\*").c_str(), wide)) {
        *error = EINVAL;
        return false;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide, &found);
    if (search == INVALID_HANDLE_VALUE) {
        *error = EACCES;
        return false;
    }
    do {
        // A UTF-16 unit takes at most three bytes in UTF-8, so a name of MAX_PATH units fits with
        // its NUL.
        char name[4 * MAX_PATH];
        if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, sizeof name, nullptr, nullptr) > 0 &&
            std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
            names->push_back(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
#else
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) {
        *error = errno;
        return false;
    }
    while (const dirent* entry = readdir(folder)) {
        // The folder itself and its parent are left out, or GatherFolder would go round without
        // end.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names->push_back(entry->d_name);
        }
    }
    closedir(folder);
#endif
    // The system promises no order of entries; sorting gives the same list on each run.
    std::sort(names->begin(), names->end());
    return true;
}

void GatherFile(const std::string& path, std::vector<ImageSource>* images, std::vector<ImageProblem>* problems);

// A folder that cannot be read adds one problem and ends only its own walk; its siblings are still
// visited. Files with other extensions are passed over without a problem.
void GatherFolder(const std::string& path, std::vector<ImageSource>* images, std::vector<ImageProblem>* problems) {
    std::vector<std::string> names;
    int error = 0;
    if (!FolderNames(path, &names, &error)) {
        problems->push_back({path, std::string("cannot read the folder: ") + std::strerror(error)});
        return;
    }
    // "disks" and "disks/" both lead to "disks/a.d88", and the root stays "/".
    const std::string lead = path.empty() || path.back() == '/' ? path : path + "/";
    for (const std::string& name : names) {
        const std::string inner = lead + name;
        const Kind kind = KindOf(inner, &error);
        if (kind == Kind::kFolder) {
            GatherFolder(inner, images, problems);
        } else if (kind == Kind::kFile && IsImageName(name)) {
            GatherFile(inner, images, problems);
        }
    }
}

// The extension is not checked here, so a file named directly as the operand is taken whatever it
// is called.
void GatherFile(const std::string& path, std::vector<ImageSource>* images, std::vector<ImageProblem>* problems) {
    if (!IsZipName(path) || !ReadsZipArchives()) {
        images->push_back({path, ""});
        return;
    }
#if DORVAK_WITH_MINIZIP
    unzFile archive = unzOpen64(path.c_str());
    if (archive == nullptr) {
        problems->push_back({path, "not a zip archive that can be read"});
        return;
    }
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive)) {
        char name[4096];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            problems->push_back({path, "a member's entry cannot be read"});
            break;
        }
        const size_t length = std::strlen(name);
        // A zip stores a folder as an entry whose name ends in a slash; other members are listed
        // whatever their extension.
        if (length > 0 && name[length - 1] != '/') {
            images->push_back({path, name});
        }
    }
    unzClose(archive);
#else
    (void)problems;
#endif
}

#if DORVAK_WITH_MINIZIP
// Copies the member of `image` to a temporary file, rewound; nullptr, with
// why, when the member cannot be read whole (a CRC that does not match is
// a member that cannot be read).
FILE* ExtractMember(const ImageSource& image, std::string* why) {
    unzFile archive = unzOpen64(image.path.c_str());
    if (archive == nullptr) {
        *why = "the archive cannot be read";
        return nullptr;
    }
    FILE* copy = nullptr;
    // The 1 asks for a case-sensitive match, so members "A.D88" and "a.d88" stay apart.
    if (unzLocateFile(archive, image.member.c_str(), 1) != UNZ_OK || unzOpenCurrentFile(archive) != UNZ_OK) {
        *why = "the member cannot be opened";
    } else {
        copy = std::tmpfile();
        unsigned char piece[1 << 16];
        int got = 0;
        while (copy != nullptr && (got = unzReadCurrentFile(archive, piece, sizeof piece)) > 0) {
            if (std::fwrite(piece, 1, static_cast<size_t>(got), copy) != static_cast<size_t>(got)) {
                // A short write is turned into a read error, so both take the same way out below.
                got = -1;
                break;
            }
        }
        // minizip reports a CRC mismatch only on closing the member, so the copy is judged after
        // this call.
        const int closed = unzCloseCurrentFile(archive);
        if (copy == nullptr || got < 0 || closed != UNZ_OK || std::fflush(copy) != 0) {
            *why = copy == nullptr ? "no room for a temporary copy of the member"
                   : closed == UNZ_CRCERROR ? "the member's bytes do not match its CRC"
                                            : "the member cannot be read whole";
            if (copy != nullptr) {
                std::fclose(copy);
            }
            copy = nullptr;
        } else {
            std::rewind(copy);
        }
    }
    unzClose(archive);
    return copy;
}
#endif

}  // namespace

std::string ImageSource::Base() const { return ImageBase(member.empty() ? path : member); }

bool ReadsZipArchives() { return DORVAK_WITH_MINIZIP != 0; }

// A pipe or device is taken when named here, though a folder's walk skips it.
void GatherImages(const char* operand, std::vector<ImageSource>* images, std::vector<ImageProblem>* problems) {
    int error = 0;
    const std::string path = operand;
    switch (KindOf(path, &error)) {
        case Kind::kFolder: GatherFolder(path, images, problems); break;
        case Kind::kFile: GatherFile(path, images, problems); break;
        case Kind::kOther: images->push_back({path, ""}); break;
        case Kind::kMissing: problems->push_back({path, std::strerror(error)}); break;
    }
}

bool HashImage(const ImageSource& image, HashScratch& scratch, FileHashes* hashes, std::string* why) {
    D88File reader;
    hashes->read = false;
    hashes->diskCount = 0;
    hashes->fileSize = 0;
    if (image.member.empty()) {
        hashes->opened = reader.OpenImage(image.path.c_str());
        if (hashes->opened.status != OpenStatus::kOpened) {
            *why = OpenFailureText(hashes->opened);
            return false;
        }
    } else {
#if DORVAK_WITH_MINIZIP
        FILE* copy = ExtractMember(image, why);
        if (copy == nullptr || !reader.OpenStream(copy)) {
            return false;
        }
        // OpenStream leaves no OpenResult, so the member's success is entered by hand.
        hashes->opened = {OpenStatus::kOpened, 0};
#else
        *why = "zip archives are not read by this build";
        return false;
#endif
    }
    HashOpened(reader, scratch, hashes);
    if (!hashes->read) {
        *why = "it cannot be read whole";
        return false;
    }
    // A file read whole that holds no disk still fails, with its hashes left filled in.
    if (hashes->presence != DiskPresence::kHoldsDisk) {
        *why = NoDiskText(hashes->fileSize, hashes->presence).text;
        return false;
    }
    return true;
}

namespace {

// One image's hashing, in a thread of its own or not.
struct HashJob {
    // The pointers are borrowed: HashEach owns what they point to and keeps it until the job has
    // ended.
    const ImageSource* source;
    HashScratch* scratch;
    HashedImage* out;
};

void RunJob(HashJob& job) { job.out->read = HashImage(*job.source, *job.scratch, &job.out->hashes, &job.out->why); }

#if DORVAK_HASH_THREADS
void* RunJobThread(void* job) {
    RunJob(*static_cast<HashJob*>(job));
    return nullptr;
}
#endif

// Images hashed at the same time: one a processor, at most eight.
int Workers() {
#if DORVAK_HASH_THREADS
    // sysconf gives -1 when it cannot tell, which counts as one processor.
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    return processors < 1 ? 1 : processors > 8 ? 8 : static_cast<int>(processors);
#else
    return 1;
#endif
}

}  // namespace

// Calls `take` on the calling thread, once a whole batch is done. The result it gets is a slot the
// next batch overwrites, so a caller that needs it longer must copy it.
void HashEach(const std::vector<ImageSource>& images, const std::function<void(size_t, const HashedImage&)>& take) {
    const size_t workers = static_cast<size_t>(Workers());
    std::vector<std::unique_ptr<HashScratch>> scratch;
    std::vector<std::unique_ptr<HashedImage>> done;
    for (size_t i = 0; i < workers && i < images.size(); ++i) {
        scratch.emplace_back(new HashScratch);
        done.emplace_back(new HashedImage);
    }
    // With 10 images and 4 workers the batches start at 0, 4 and 8 and hold 4, 4 and 2.
    for (size_t batch = 0; batch < images.size(); batch += workers) {
        const size_t size = std::min(workers, images.size() - batch);
        std::vector<HashJob> jobs;
        for (size_t i = 0; i < size; ++i) {
            *done[i] = HashedImage{false, "", {}};
            // All jobs are added before a thread starts, since a growing vector would move those
            // that threads point to.
            jobs.push_back({&images[batch + i], scratch[i].get(), done[i].get()});
        }
#if DORVAK_HASH_THREADS
        std::vector<pthread_t> threads(size);
        std::vector<bool> started(size, false);
        // Job 0 is kept for the calling thread, which would otherwise only wait.
        for (size_t i = 1; i < size; ++i) {
            started[i] = pthread_create(&threads[i], nullptr, RunJobThread, &jobs[i]) == 0;
        }
        RunJob(jobs[0]);
        for (size_t i = 1; i < size; ++i) {
            if (started[i]) {
                pthread_join(threads[i], nullptr);
            } else {
                // A thread that could not be started costs time, not a result: its job runs here.
                RunJob(jobs[i]);
            }
        }
#else
        for (HashJob& job : jobs) {
            RunJob(job);
        }
#endif
        for (size_t i = 0; i < size; ++i) {
            take(batch + i, *done[i]);
        }
    }
}
