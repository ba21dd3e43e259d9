// Crafted files that ask much of the page: each one's map, walk or size is
// far past what a real disk holds.
import { buildDisk } from "./d88.mjs";

// 65,535 distinct IDs in one track (1 MiB).
export function distinct() {
  const sectors = Array.from({ length: 65535 }, (_, i) => ({ c: i >> 8, h: 0, r: i & 0xff, n: 3, size: 0, count: 65535 }));
  return buildDisk({ tracks: { 0: sectors } });
}

// 64 disks of 164 tracks each, whose walks run into one long track (1 MiB).
export function converging() {
  const tail = buildDisk({ tracks: { 0: Array.from({ length: 62000 }, (_, i) => ({ c: 0, h: 0, r: 100 + (i % 100), n: 3, size: 0, count: 65535 })) } });
  const head = Buffer.alloc(0x2b0);
  head.writeUInt32LE(0x2b0, 0x1c);
  for (let t = 0; t < 164; ++t) head.writeUInt32LE(0x2b0, 0x20 + 4 * t);
  const last = Buffer.from(tail);
  for (let t = 0; t < 164; ++t) last.writeUInt32LE(0x2b0, 0x20 + 4 * t);
  return Buffer.concat([...Array(63).fill(head), last]);
}

// Three disks of 164 tracks, each track of up to 256 sectors of 128 bytes,
// about 16 MiB and 115,000 sectors: the first disk's map has 41,984 cells.
export function crowded() {
  const disk = (perTrack) => {
    const tracks = {};
    for (let t = 0; t < 164; ++t) {
      tracks[t] = Array.from({ length: perTrack }, (_, r) => ({ c: t >> 1, h: t & 1, r, n: 0, fill: r }));
    }
    return buildDisk({ name: "CROWDED", tracks });
  };
  return Buffer.concat([disk(256), disk(256), disk(200)]);
}
