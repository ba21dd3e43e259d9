// The page's worker: it holds the image and runs the project's reader, cut
// plan, dorvak and d88ls on it, so that the page itself never waits. The
// page puts the zip library (fflate) and the compiled module (createDorvak)
// before it.
/* global createDorvak, fflate */
let lines = [];
const ready = createDorvak({
  print: (text) => lines.push({ stream: "out", text }),
  printErr: (text) => lines.push({ stream: "err", text }),
}).then((Module) => {
  readInBlocks(Module);
  return Module;
});
// The file in hand and the one it is compared with are read where they lie,
// a slice at a time, through the browser's File (the worker's file system,
// WORKERFS), not copied into memory: each the one file of a folder of its
// own, put away when the next file takes its place, and named by a link at
// the top, which is the name dorvak's and d88's lines give it.
const image = "/image.d88";
const other = "/other.d88";
const mounted = new Map();
function mount(Module, path, file) {
  const folder = `${path}.in`;
  if (mounted.has(path)) {
    blocks.delete(mounted.get(path));
    Module.FS.unlink(path);
    Module.FS.unmount(folder);
    Module.FS.rmdir(folder);
  }
  mounted.set(path, file);
  Module.FS.mkdir(folder);
  Module.FS.mount(Module.WORKERFS, { blobs: [{ name: "file", data: file }] }, folder);
  Module.FS.symlink(`${folder}/file`, path);
}

// Bytes of a file, from `start` up to `end`, read from where it lies.
const sliceOf = (file, start, end) => new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(start, end)));

// WORKERFS asks the File anew for each of the C library's reads, a few
// hundred bytes each, and each ask costs far more than the bytes (about
// half a millisecond, whether for 64 KiB or for 1 MiB). So a file is read
// in blocks, and the kKept bytes of blocks used last are kept: the reads
// within them, and a walk that comes back to them, ask the File nothing,
// and a file takes at most kKept bytes of memory, whatever its size.
// A file of up to kSmallFile bytes is read in 1 MiB blocks, a few dozen
// asks at most; a larger one in 64 KiB blocks, since the browser is slower
// to let go of large blocks once they are dropped: a 1 GiB file's hashes,
// which read all of it, grew the browser by about 540 MiB in 1 MiB blocks
// and by 370 MiB in 64 KiB ones.
const kKept = 16 << 20;
const kSmallFile = 64 << 20;
const blockSizeFor = (size) => (size <= kSmallFile ? 1 << 20 : 1 << 16);
const blocks = new Map();
function blockOf(file, size, blockSize, index) {
  let fileBlocks = blocks.get(file);
  if (!fileBlocks) blocks.set(file, fileBlocks = new Map());
  let block = fileBlocks.get(index);
  if (block) {
    fileBlocks.delete(index);
  } else {
    block = sliceOf(file, index * blockSize, Math.min((index + 1) * blockSize, size));
    if (fileBlocks.size === kKept / blockSize) fileBlocks.delete(fileBlocks.keys().next().value);
  }
  fileBlocks.set(index, block);
  return block;
}
function readInBlocks(Module) {
  Module.WORKERFS.stream_ops.read = (stream, buffer, offset, length, position) => {
    // The node's size, not the File's, which the browser may look up anew each time.
    const { contents: file, size } = stream.node;
    const blockSize = blockSizeFor(size);
    const end = Math.min(position + length, size);
    for (let at = position; at < end;) {
      const index = Math.floor(at / blockSize);
      const bytes = blockOf(file, size, blockSize, index);
      const from = at - index * blockSize;
      const count = Math.min(end - at, bytes.length - from);
      buffer.set(bytes.subarray(from, from + count), offset + at - position);
      at += count;
    }
    return Math.max(0, end - position);
  };
}

// A C string the module made, as text. The module's own UTF8ToString looks
// for its end a byte at a time in script, which for a listing of megabytes
// takes longer than making the listing.
function text(Module, name, types, args) {
  const pointer = Module.ccall(name, "number", types, args);
  const heap = Module.HEAPU8;
  const text = new TextDecoder().decode(heap.subarray(pointer, heap.indexOf(0, pointer)));
  Module._free(pointer);
  return text;
}
const call = (Module, name, types, args) => JSON.parse(text(Module, name, types, args));

// The listing of a disk as d88ls --json prints it, and the plan on it: what
// its map is drawn from. The listing goes to the page as its JSON text,
// which costs less to hand over than the objects it stands for.
const describeDisk = (Module, disk) => ({
  listingJson: text(Module, "dorvak_listing", ["number"], [disk]),
  plan: call(Module, "dorvak_plan", ["number"], [disk]),
});

// What the page offers of a disk to take away besides: its listing as d88ls
// prints it, and the disk as a flat sector image.
const diskFiles = (Module, disk) => ({
  listingText: text(Module, "dorvak_listing_text", ["number"], [disk]),
  flat: flatImage(Module, disk),
});

// The disk as a flat sector image, as d88 export writes it: its geometry,
// what such an image cannot hold of it (d88 export's lines), and its bytes
// when there is nothing of that kind.
function flatImage(Module, disk) {
  const exported = call(Module, "dorvak_export", ["number", "string"], [disk, "/flat.img"]);
  const bytes = exported.written ? Module.FS.readFile("/flat.img") : null;
  if (exported.written) Module.FS.unlink("/flat.img");
  return { ...exported, bytes };
}

function cut(Module, disk) {
  lines = [];
  Module.FS.mkdir("/pieces");
  Module.FS.chdir("/pieces");
  const result = call(Module, "dorvak_cut", ["string", "number"], [image, disk]);
  Module.FS.chdir("/");
  const pieces = Module.FS.readdir("/pieces").filter((n) => n !== "." && n !== "..").sort()
    .map((name) => ({ name, bytes: Module.FS.readFile(`/pieces/${name}`) }));
  for (const { name } of pieces) Module.FS.unlink(`/pieces/${name}`);
  Module.FS.rmdir("/pieces");
  // Stored, not compressed: the pieces are a few KiB each, and the zip is ready at once.
  const zip = fflate.zipSync(Object.fromEntries(pieces.map(({ name, bytes }) => [name, bytes])), { level: 0 });
  return { disk, status: result.status, result, lines, pieces, zip };
}

// What d88 makes of the whole image: each disk as a file of its own, in a
// zip, when it holds more than one (d88 split), and a copy with its disk
// headers put right (d88 fix), with what d88 fix says.
// Both are copies of the file, held in memory until they are downloaded: a
// file past kWholeInMemory gets neither, and the page says so.
const kWholeInMemory = 256 * 1024 * 1024;
function wholeImage(Module, name, file) {
  if (file.size > kWholeInMemory) return { tooLarge: true };
  const split = call(Module, "dorvak_split", ["string"], [name]);
  const disks = split.disks || [];
  const zip = disks.length > 1
    ? fflate.zipSync(Object.fromEntries(disks.map((d) => [d.name, sliceOf(file, d.offset, d.end)])), { level: 0 })
    : null;
  const fix = call(Module, "dorvak_fix", ["string", "string"], [image, "/fixed.d88"]);
  const fixed = fix.written ? Module.FS.readFile("/fixed.d88") : null;
  if (fix.written) Module.FS.unlink("/fixed.d88");
  return { disks: disks.length, zip, fix, fixed };
}

// A disk's map first, then what it offers to take away, which the map
// need not wait for; the flat image's bytes handed to the page, not copied.
function postDisk(Module, run, disk) {
  postMessage({ kind: "disk", run, disk, ...describeDisk(Module, disk) });
  const files = diskFiles(Module, disk);
  postMessage({ kind: "diskFiles", run, disk, ...files }, files.flat.bytes ? [files.flat.bytes.buffer] : []);
}

// The bytes of a cut's pieces and zip, each its own buffer: handed to the
// page, not copied.
const buffersOf = (done) => [done.zip.buffer, ...done.pieces.map((piece) => piece.bytes.buffer)];

onmessage = async ({ data }) => {
  const Module = await ready;
  if (data.kind === "open") {
    mount(Module, image, data.file);
    // One reader for the listings, the plan and the bytes of this file.
    Module.ccall("dorvak_open", "number", ["string"], [image]);
    const disks = call(Module, "dorvak_disks", [], []);
    const done = cut(Module, 0);
    const plan = done.result.noDisk === null ? call(Module, "dorvak_plan", ["number"], [0]) : null;
    // The files first, which is what the file was given for; the map's
    // listing and the hashes after them, which they must not hold up.
    postMessage({ kind: "opened", run: data.run, disks, plan, cut: done }, buffersOf(done));
    if (plan) postDisk(Module, data.run, 0);
    postMessage({ kind: "hashes", run: data.run, hashes: call(Module, "dorvak_hashes", ["string"], [image]) });
    if (plan) {
      const whole = wholeImage(Module, data.name, data.file);
      postMessage({ kind: "whole", run: data.run, ...whole }, [whole.zip, whole.fixed].filter(Boolean).map((b) => b.buffer));
    }
  } else if (data.kind === "disk") {
    postDisk(Module, data.run, data.disk);
  } else if (data.kind === "cut") {
    const done = cut(Module, data.disk);
    postMessage({ kind: "cut", run: data.run, cut: done }, buffersOf(done));
  } else if (data.kind === "sector") {
    const bytes = sectorBytes(Module, data.disk, data.track, data.position);
    postMessage({ kind: "sector", run: data.run, request: data, length: bytes === null ? -1 : bytes.length,
                  bytes: bytes || new Uint8Array(0) });
  } else if (data.kind === "compare") {
    postMessage({ kind: "compared", run: data.run, ...compare(Module, data) });
  } else if (data.kind === "compareSector") {
    const a = data.positionA === null ? null : sectorBytes(Module, data.disk, data.track, data.positionA);
    const b = data.positionB === null ? null : otherSectorBytes(Module, data.otherDisk, data.track, data.positionB);
    postMessage({ kind: "compareSector", run: data.run, request: data, a: a || new Uint8Array(0), b: b || new Uint8Array(0) });
  } else if (data.kind === "find") {
    postMessage({ kind: "found", run: data.run, request: data, ...findBytes(Module, data.disk, data.pattern) });
  }
  postMessage({ kind: "done", run: data.run });
};

// The disk shown compared with a disk of another file, as d88 diff --json
// --bytes compares them: with the disk of the same number, or disk 0 where
// the other file has fewer; and the listing of that disk.
function compare(Module, data) {
  mount(Module, other, data.file);
  const disks = Module.ccall("dorvak_compare_open", "number", ["string"], [other]);
  if (disks === 0) return { name: data.name, opened: false };
  const otherDisk = data.disk < disks ? data.disk : 0;
  return { name: data.name, opened: true, disk: data.disk, otherDisk,
           diff: text(Module, "dorvak_diff", ["number", "number"], [data.disk, otherDisk]),
           otherListing: text(Module, "dorvak_compare_listing", ["number"], [otherDisk]) };
}

// The data of the stored sector at `position` of `track` of the other file, or null.
function otherSectorBytes(Module, disk, track, position) {
  const length = Module.ccall("dorvak_compare_sector", "number", ["number", "number", "number"], [disk, track, position]);
  const at = Module.ccall("dorvak_sector_data", "number", [], []);
  return length < 0 ? null : Module.HEAPU8.slice(at, at + length);
}

// The data of the stored sector at `position` of `track`, or null.
function sectorBytes(Module, disk, track, position) {
  const length = Module.ccall("dorvak_sector", "number", ["number", "number", "number"], [disk, track, position]);
  const at = Module.ccall("dorvak_sector_data", "number", [], []);
  return length < 0 ? null : Module.HEAPU8.slice(at, at + length);
}

// The data of the first `count` stored sectors of `track`, read in one walk
// of the track into `room` bytes: each sector's bytes, as views into the
// module's memory that hold until the next call.
function trackBytes(Module, disk, track, count, room) {
  const walked = Module.ccall("dorvak_track", "number", ["number", "number", "number", "number"], [disk, track, count, room]);
  if (walked < 0) throw new Error(`no memory for the ${room} bytes of track ${track}`);
  const lengths = new Int32Array(Module.HEAPU8.buffer, Module.ccall("dorvak_track_lengths", "number", [], []), walked);
  let at = Module.ccall("dorvak_track_data", "number", [], []);
  return Array.from(lengths, (length) => {
    const bytes = Module.HEAPU8.subarray(at, at + length);
    at += length;
    return bytes;
  });
}

// Where `pattern` stands in the sectors the map of `disk` shows (each walk
// once): at most kMostHits hits, from at most kMostSectors sectors.
const kMostHits = 1000;
const kMostSectors = 20000;
const kAround = 8;
function findBytes(Module, disk, pattern) {
  const listing = JSON.parse(text(Module, "dorvak_listing", ["number"], [disk]));
  const found = { hits: [], searched: 0, stopped: false, mostHits: kMostHits, mostSectors: kMostSectors };
  for (const track of (listing.disks[0] || { tracks: [] }).tracks) {
    const sectors = track.sectors || [];
    const room = sectors.reduce((sum, sector) => sum + sector.present, 0);
    const data = sectors.length ? trackBytes(Module, disk, track.track, sectors.length, room) : [];
    for (let position = 0; position < sectors.length; ++position) {
      if (found.searched === kMostSectors || found.hits.length === kMostHits) {
        found.stopped = true;
        return found;
      }
      ++found.searched;
      const bytes = data[position];
      for (let at = 0; bytes && at + pattern.length <= bytes.length && found.hits.length < kMostHits; ++at) {
        let k = 0;
        while (k < pattern.length && bytes[at + k] === pattern[k]) ++k;
        if (k === pattern.length) {
          // The bytes around the hit, up to kAround on either side, to show it in its text.
          const from = Math.max(0, at - kAround);
          found.hits.push({ track: track.track, position, offset: at, sector: sectors[position],
                            around: bytes.slice(from, at + pattern.length + kAround), before: at - from });
        }
      }
    }
  }
  return found;
}
