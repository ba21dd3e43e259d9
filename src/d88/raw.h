// Flat sector images, as the Gotek, emulators and disk writers take them:
// a disk's sectors one after another, cylinder by cylinder, head by head, in
// ascending R from 1, every sector of one size, and nothing else; and the
// PC-98 FDI format, the same after a 4,096-byte header that gives the
// geometry. d88 export makes them of a D88 disk, d88 import a D88 disk of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../image/d88_file.h"
#include "../image/d88_layout.h"

// The shape of a flat image: so many cylinders of so many heads, each track
// `sectors` sectors R 1 to sectors of size code `sizeCode`.
struct Geometry {
    int cylinders;
    int heads;
    int sectors;
    int sizeCode;
};
int64_t GeometryBytes(const Geometry& g);
bool SameGeometry(const Geometry& a, const Geometry& b);
// "77 x 2 x 8 x 1,024".
std::string GeometryText(const Geometry& g);

// A geometry with a name, the media byte a D88 disk of it carries, and the
// drive type its FDI header gives.
struct KnownGeometry {
    const char* name;
    Geometry geometry;
    int mediaType;
    uint32_t fdiType;
};
extern const KnownGeometry kKnownGeometries[];
extern const int kKnownGeometryCount;

// How a flat image is stored: bare, or after an FDI header.
enum class RawFormat { kRaw, kFdi };
// The format the name of a file asks for by its extension (.img, .hdm, .2hd,
// .2dd, .2d, .xdf: raw; .fdi: FDI); false when it asks for none.
bool FormatOfName(const std::string& path, RawFormat* format);

// The FDI header: 4,096 bytes, of which the first 32 are eight 32-bit
// fields, least significant byte first.
constexpr int kFdiHeaderSize = 4096;
constexpr int kFdiTypeAt = 4;
constexpr int kFdiHeaderSizeAt = 8;
constexpr int kFdiDataSizeAt = 12;
constexpr int kFdiSectorSizeAt = 16;
constexpr int kFdiSectorsAt = 20;
constexpr int kFdiHeadsAt = 24;
constexpr int kFdiCylindersAt = 28;

// What a flat image makes of one sector, or of a track, that it cannot hold
// as the D88 disk does: one line each, the same whether the export refuses
// or is forced.
struct ExportChange {
    int track;
    std::string what;  // "track 3 sector (1,1,2,3): error-marked (data-crc-error); ..."
};

// The export of the selected disk of `image` worked out: its geometry (the
// sector count and size most of its tracks hold, its cylinders and heads as
// its tracks are numbered), and every sector a flat image fills, drops or
// changes. `changes` is empty for a disk the flat image holds as it is.
struct ExportPlan {
    bool hasGeometry;  // false: the disk has no sector to export
    Geometry geometry;
    std::vector<ExportChange> changes;
};
ExportPlan PlanExport(dorvak::D88File& image);

// Where the bytes of an export go, a track at a time.
struct ByteSink {
    void (*write)(void* context, const unsigned char* bytes, size_t length);
    void* context;
};

// Writes the flat image of `plan` of the selected disk of `image` to `sink`:
// each sector's bytes as the reader reads them for its ID, zeros for what it
// lacks; in FDI after the header.
void WriteExport(dorvak::D88File& image, const ExportPlan& plan, RawFormat format, ByteSink sink);

// The geometry of a bare flat image of `size` bytes: the one known geometry
// of that size; false, with why (the geometries that share the size, or the
// known sizes it lies between), when there is not exactly one.
bool GeometryOfSize(int64_t size, Geometry* geometry, std::string* why);

// The geometry an FDI header gives, and where its sectors start; false, with
// why, when the header is not one or disagrees with the file's size.
bool GeometryOfFdi(const unsigned char* header, int64_t fileSize, Geometry* geometry, int64_t* dataAt, std::string* why);

// The media byte a D88 disk of `g` carries: the known geometry's, else by
// its heads and bytes a track.
int MediaOfGeometry(const Geometry& g);

// Where the sectors of a flat image come from, a sector at a time: `read`
// copies `length` bytes from `at`, or says it cannot.
struct ByteSource {
    bool (*read)(void* context, int64_t at, unsigned char* bytes, int length);
    void* context;
};

// Writes to `sink` the D88 file of one disk that d88 import makes of the
// flat image of geometry `g` whose sectors `source` holds from `dataAt`: the
// disk named `name` (at most 16 bytes kept), of media `media`, its tracks one
// after another, cylinder by cylinder and head by head (track 2C + H, or C
// for one head), each sector R 1 to S with status 0. False, part of it
// written, when a sector could not be read.
bool WriteImport(const Geometry& g, int media, const std::string& name, ByteSource source, int64_t dataAt, ByteSink sink);
