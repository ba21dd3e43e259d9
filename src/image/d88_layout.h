// The byte layout of a D88 file, as far as the reader reads it: the fields
// of a disk header and of a sector header, by offset. All multi-byte fields
// are little-endian.
#pragma once

namespace dorvak {

// Disk header: 688 bytes at the start of every disk.
constexpr int kDiskHeaderSize = 0x2B0;
constexpr int kDiskNameAt = 0x00;  // 17 bytes, NUL-terminated text
constexpr int kDiskNameFieldSize = 17;
constexpr int kReservedAt = 0x11;  // 9 bytes, 0 as writers store them
constexpr int kReservedSize = 9;
constexpr int kWriteProtectAt = 0x1A;  // 0x00, or 0x10 for a protected disk
constexpr int kMediaTypeAt = 0x1B;     // 0x00 2D, 0x10 2DD, 0x20 2HD, 0x30 1D, 0x40 1DD
constexpr int kDiskSizeAt = 0x1C;    // 32 bits: bytes of the disk, header included
constexpr int kTrackTableAt = 0x20;  // 164 x 32 bits: each track's offset in the disk, 0 if absent

constexpr int kWriteProtectOff = 0x00;
constexpr int kWriteProtectOn = 0x10;

// The media types; 1D and 1DD are single-sided.
constexpr int kMedia2D = 0x00;
constexpr int kMedia2DD = 0x10;
constexpr int kMedia2HD = 0x20;
constexpr int kMedia1D = 0x30;
constexpr int kMedia1DD = 0x40;

// Sector header: 16 bytes before each sector's data.
constexpr int kSectorHeaderSize = 16;
constexpr int kSectorCAt = 0;
constexpr int kSectorHAt = 1;
constexpr int kSectorRAt = 2;
constexpr int kSectorNAt = 3;
constexpr int kSectorCountAt = 4;  // 16 bits: sectors in the track
constexpr int kDensityAt = 6;      // 0x00 double density, 0x40 single, 0x01 high
constexpr int kDeletedMarkAt = 7;  // 0x10 for deleted data, else 0x00
constexpr int kDeletedMark = 0x10;
// The density bytes with a name: double density, the usual, single and high.
constexpr int kDensityDouble = 0x00;
constexpr int kDensitySingle = 0x40;
constexpr int kDensityHigh = 0x01;
constexpr int kStatusAt = 8;
constexpr int kSectorDataSizeAt = 14;  // 16 bits: bytes of data after the header

}  // namespace dorvak
