// Builds small D88 images for the page's tests, byte by byte: a disk is a
// 688-byte header (name, size, a table of 164 track offsets) and its tracks,
// each a run of 16-byte sector headers followed by their data.
// A name is a string (written as UTF-8) or the name field's own bytes. With
// shortTable the header is laid out as writers of 160 entries lay it: 672
// bytes, the first track right after them.
export function buildDisk({ name = "TEST", tracks = {}, shortTable = false }) {
  const parts = [];
  const headerSize = shortTable ? 0x2a0 : 0x2b0;
  const table = new Array(shortTable ? 160 : 164).fill(0);
  let at = headerSize;
  for (const [track, sectors] of Object.entries(tracks)) {
    table[Number(track)] = at;
    for (const s of sectors) {
      const size = s.size ?? 128 << s.n;
      const header = new Uint8Array(16);
      header.set([s.c, s.h, s.r, s.n]);
      header[4] = (s.count ?? sectors.length) & 0xff;
      header[5] = (s.count ?? sectors.length) >> 8;
      header[7] = s.deleted ?? 0;
      header[8] = s.status ?? 0;
      header[14] = size & 0xff;
      header[15] = size >> 8;
      const data = new Uint8Array(size).map((_, i) => (s.fill ?? ((s.c * 7 + s.r * 13 + i) & 0xff)));
      if (s.data) data.set(s.data.subarray(0, size));
      parts.push(header, data);
      at += 16 + size;
    }
  }
  const head = new Uint8Array(headerSize);
  head.set((typeof name === "string" ? new TextEncoder().encode(name) : Uint8Array.from(name)).subarray(0, 16));
  new DataView(head.buffer).setUint32(0x1c, at, true);
  table.forEach((offset, i) => new DataView(head.buffer).setUint32(0x20 + 4 * i, offset, true));
  return Buffer.concat([head, ...parts]);
}

// Tracks 0 to count - 1 of `perTrack` sectors R 1 up of size code n, each
// carrying its own C and H; `change` may alter or drop (return null) a sector.
export function layoutTracks(count, perTrack, n, change = (s) => s) {
  const tracks = {};
  for (let t = 0; t < count; ++t) {
    const sectors = [];
    for (let r = 1; r <= perTrack; ++r) {
      const s = change({ c: t >> 1, h: t & 1, r, n }, t);
      if (s) sectors.push(s);
    }
    if (sectors.length) tracks[t] = sectors;
  }
  return tracks;
}
