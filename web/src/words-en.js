// Every word the page shows in English: the markup's texts, the words for
// what the reader and the cut plan name (each state, warning, search end and
// outcome), and the sentences built of them.

export const en = {
  language: "en",
  locale: "en-US",
  title: "dorvak: D88 disk map and cutter",
  languageLabel: "Language",
  languageNames: { en: "English", ja: "日本語" },
  skip: "Skip to the files",
  skipMap: "Skip to the map",
  intro: "Drop a D88 floppy-disk image to see a map of its sectors and to cut the fifteen pieces <code>DRIVER</code>, " +
    "<code>IPL</code> and <code>MUS00</code> to <code>MUS12</code> out of it, as the <code>dorvak</code> command does. " +
    "The image is read here, in this page, and goes nowhere else.",
  drop: "Drop a <code>.d88</code> file here, or choose one:",
  helpSummary: "What this page shows",
  help: [
    "<b>The fifteen pieces.</b> <code>DRIVER</code> (4 KiB), <code>IPL</code> (256 bytes of the disk's initial program " +
    "loader) and the thirteen music blocks <code>MUS00</code> to <code>MUS12</code> (1 to 4 KiB each) sit at fixed " +
    "places on the disk. Each is a run of sectors; the map outlines the sectors each one reads.",
    "<b>C, H, R and N.</b> A sector is found by its ID: C is the cylinder, H the head (side), R the sector's number " +
    "within its track, and N its size code: N 3 is 1,024 bytes, N 1 is 256 (128 &times; 2<sup>N</sup>). Track numbers " +
    "count both sides: track = 2 &times; C + H.",
    "<b>The colours and marks.</b> See the key above the map: each state has a mark of its own besides its colour " +
    "(stripes, dots, a cross, a cleared top), so no state needs its colour to be told. A dashed cell is a sector the " +
    "cut needs that the disk lacks; a row that says <i>no track</i> is a track the disk does not have.",
    "<b>Privacy.</b> The image never leaves this computer: the page loads nothing and sends nothing, and works offline.",
  ],
  imageLabel: "The image",
  disksHeading: "Disks",
  disksLabel: "Disks: each disk's header and how its cut went",
  disksColumns: ["Disk", "Name", "Media", "Write-protected", "Bytes", "Header warnings", "Its cut"],
  diskShown: "Disk shown: ",
  filesHeading: "Files",
  zipButton: "Download all fifteen as a zip",
  filesColumns: ["File", "Bytes", "State", "Download", "Its bytes"],
  mapHeading: "Disk map",
  legend: {
    whole: "whole",
    short: "short: less data than its size code says",
    "cut-off": "cut off: the file ends inside its data",
    "error-marked": "error mark: the disk controller recorded a read error",
    "deleted-data": "deleted data",
    unreachable: "unreachable: a search for its ID does not return it",
    "off-track": "off-track: another C or H than its track's",
    missing: "missing: needed by the cut, not on the disk",
    planned: "read by the cut",
    "planned-later": "needed by the cut after its run stopped",
  },
  mapLabel: "Disk map: a row per track, a cell per stored sector",
  detailStart: "Point at a sector, or move through the map with the arrow keys; click it or press Enter to see its bytes.",
  sectorLabel: "The sector's bytes",
  closeBytes: "Close the bytes",
  scrollHint: "The ASCII and Shift-JIS columns are to the right: scroll sideways.",
  hitsLabel: "The search's hits",
  jumpLabel: "Parts of the page",
  jumpFiles: "Files",
  jumpMap: "Map",
  jumpFind: "Find",
  findLabel: "Find bytes in the shown disk",
  findIn: "Find in the shown disk's sectors: ",
  findAs: "as ",
  findKinds: { hex: "hex bytes", ascii: "ASCII text", sjis: "Shift-JIS text" },
  findButton: "Find",
  consoleHeading: "What dorvak says",
  hashesSummary: "Hashes, to check the disks against a list",
  hashesText: "Each disk's bytes as stored (the hashes of the single-disk file it would be on its own), the whole file's, " +
    "and each disk's data hash, over its sectors alone, as <code>d88ls --hashes</code> gives them.",
  hashesColumns: ["Of", "Bytes", "CRC32", "MD5", "SHA-1", "Data SHA-1"],

  // What the reader and the cut plan name.
  states: {
    whole: "whole", short: "short", "cut-off": "cut off", "error-marked": "error mark", "deleted-data": "deleted data",
    unreachable: "unreachable", "off-track": "off-track", missing: "missing",
  },
  warnings: {
    "size-past-file": "its size reaches past the end of the file",
    "size-short-of-file": "the file goes on past its size",
    "size-inside-header": "its size is smaller than a disk header",
    "name-unterminated": "its name has no terminating zero",
    "reserved-not-zero": "reserved bytes are not zero",
    "write-protect-unknown": "a write-protect byte of neither meaning",
    "media-unknown": "an unknown media byte",
    "two-sided-numbering": "single-sided media, its tracks numbered two-sided",
    "one-sided-numbering": "two-sided media, its tracks numbered one a cylinder",
  },
  // Why a search found nothing, as dorvak says it.
  searchEnd: (step) => step.why,

  // Each cut's outcome, and the words of what went wrong, which are dorvak's
  // own: [the page's words, dorvak's line or null].
  outcomes: {
    whole: () => ["whole", null],
    "other-disk": (cut) => ["not on this disk as the cut reads it: ", cut.damage],
    damaged: (cut) => ["damaged: ", cut.damage],
    "refused-image": () => ["not written, it is the image being cut", null],
    "refused-earlier": () => ["not written, it is a file an earlier cut wrote", null],
    "refused-stream": () => ["not written, it is the file a standard stream writes to", null],
    marked: (cut) => ["read from an error-marked sector: ", cut.mark],
    "not-written": () => ["not written", null],
  },

  // "1st", "2nd", "3rd", "4th" ... "11th", "21st".
  ordinal(n) {
    const tens = n % 100;
    const suffix = tens >= 11 && tens <= 13 ? "th" : ["th", "st", "nd", "rd"][n % 10] || "th";
    return `${n}${suffix}`;
  },
  plural: (n, one, many) => (n === 1 ? one : many),

  // The map.
  mapHead: "track: cells in stored order, each its R",
  noTrack: "no track",
  more: (n) => `+${n} more`,
  sameSectors: (disk, track) => `same sectors as disk ${disk} track ${track}`,
  insideHeader: "entry inside the disk header",
  pastDisk: "entry past the end of the disk: no track",
  // A cell's name: its R first, as the cell shows it, and its state last.
  cellName: (s, track, stored, held, size, marks, state) => `R ${s.r}: (${s.c},${s.h},${s.r},${s.n}) in track ${track}, ` +
    `stored ${stored}: ${held} of ${size} bytes${marks}; ${state}`,
  readFor: (cut) => `; read for ${cut}`,
  neededAfter: (cut) => `; ${cut} needed this; its read stopped before it`,
  missingName: (step, track, why, state) => `R ${step.r}: (${step.c},${step.h},${step.r},${step.n}) in track ${track}: ` +
    `${step.cut} needs it; not found: ${why}; ${state}`,
  noBytes: "no bytes to show.",
  notOnDisk: "This sector is not on the disk: no bytes to show; Esc returns to the map.",
  outlined: (name, count, mapDisk, cutDisk) => `${name}: ${count} sector${count === 1 ? "" : "s"} outlined in orange` +
    (mapDisk === cutDisk ? "." : ` (the map shows disk ${mapDisk}, the files are of disk ${cutDisk}).`),

  // The bytes.
  bytesColumns: ["offset", "hex", "ASCII", "Shift-JIS"],
  sectorHeading: (at, s, stored, sizeOfN, inFile, status, state, marks) => `Track ${at.track}, ${en.ordinal(at.position + 1)} stored sector: ` +
    `ID (C ${s.c}, H ${s.h}, R ${s.r}, N ${s.n}); ${stored} bytes stored (N ${s.n} means ${sizeOfN}), ${inFile} in the file; ` +
    `status ${status}; ${state}` + (marks.length ? `; marks: ${marks.join(", ")}` : ""),
  sectorShown: (track, stored, offset) => `The bytes of track ${track}, ${stored} stored sector, are open` +
    (offset === null ? "" : `, the bytes found marked at offset ${offset}`) + "; Esc returns to it.",
  fileHeading: (name, disk, length, read, last) => `${name} of disk ${disk}: ${length} bytes` +
    (read === null ? ", every one read from the disk." : `; bytes ${read} to ${last} are zeros: the cut could not read them.`),
  fileSector: (step, from) => `sector (${step.c},${step.h},${step.r},${step.n}) of track ${step.track}` +
    (from === null ? "" : `, from its byte ${from}`),
  fileZeros: (from) => `zeros from byte ${from} on: the cut could not read them`,
  fileShown: (name) => `The bytes of ${name} are open; Esc returns to the file.`,

  // The disks.
  diskOption: (disk, name, size) => `${disk.index}: "${name}" ${disk.media}, ${size} bytes`,
  protection: { no: "no", yes: "yes" },
  noWarnings: "none",
  notCut: "not cut",
  cutWords(counts) {
    const parts = [[counts.otherDisk, "not where the cut reads them"], [counts.damaged, "damaged"],
                   [counts.marked, "from error-marked sectors"], [counts.refused, "not written"],
                   [counts.notWritten, "could not be written"]]
      .filter(([n]) => n > 0).map(([n, words]) => `${n} ${words}`);
    return parts.length ? `cut: ${parts.join(", ")}` : "cut: all fifteen whole";
  },
  cutInstead: (shown, cut) => `Cut disk ${shown} instead of disk ${cut}`,

  // The files.
  showWhere: (name) => `show where ${name} is on the map`,
  bytesButton: "bytes",
  showBytes: (name) => `show the bytes of ${name}`,
  download: (name) => `download ${name}`,
  filesOf: (disk) => `The fifteen files of disk ${disk}` + (disk === 0 ? ", the disk dorvak cuts." : ", not the disk dorvak cuts (disk 0)."),
  listingLinks: (disk) => `Download disk ${disk}'s listing, as d88ls prints it: `,
  wholeOffers: "The whole image, as d88 makes it: ",
  splitZip: (count) => `each of its ${count} disks as a file of its own (zip)`,
  fixedCopy: "a copy with its disk headers put right",
  wholeTooLarge: "The whole image, as d88 makes it: not for a file over 256 MiB, whose disks as files and fixed copy " +
    "the page would hold in memory; d88 split and d88 fix make them from a file of any size.",
  // Between the items of a list of links, and after the last.
  joint: ", ",
  end: ".",
  listingText: "the listing as text",
  listingJson: "as JSON",
  flatOffer: (disk) => `Disk ${disk} as a flat sector image, as d88 export writes it: `,
  flatLink: (geometry) => `raw, ${geometry}`,
  flatRefused: (disk, geometry, count) => `Disk ${disk} has no flat sector image: one of ${geometry} cannot hold ` +
    `${count === 1 ? "one sector or track" : `${count} sectors and tracks`} as the disk does, and d88 export says which:`,
  flatNone: (disk) => `Disk ${disk} has no flat sector image: no regular track numbered from R 1 gives its geometry.`,

  // The hashes.
  hashOfDisk: (index) => `disk ${index}`,
  hashOfFile: "the whole file",
  hashSize: (held, stated) => `${held} of ${stated}`,
  hashKinds: { crc32: "CRC32", md5: "MD5", sha1: "SHA-1", dataSha1: "data SHA-1" },
  copy: "copy",
  copyLabel: (kind, of) => `copy the ${kind} of ${of}`,
  copied: (kind, of) => `The ${kind} of ${of} is copied.`,
  notCopied: (kind, of) => `The ${kind} of ${of} could not be copied; select it instead.`,

  // The search.
  nothingLookedFor: (why) => `Nothing looked for: ${why}.`,
  looking: "Looking ...",
  // Counts come as numbers and as the texts they are shown as.
  found: ([hits, hitsText], [sectors, sectorsText], disk, stopped, mostHits, mostSectors) =>
    `${hits === 0 ? "No" : hitsText} hit${hits === 1 ? "" : "s"} in ${sectorsText} sector${sectors === 1 ? "" : "s"} of disk ${disk}` +
    (stopped ? `; the search stopped there (at most ${mostHits} hits from ${mostSectors} sectors).` : "."),
  hit: (track, stored, r, offset) => `track ${track}, ${stored} stored sector (R ${r}), offset ${offset}`,
  patternWhy: {
    nothing: "nothing to find",
    hex: "hex bytes are pairs of the digits 0 to 9 and A to F",
    ascii: "ASCII text is the printable characters from space to ~",
    sjis: (c) => `"${c}" has no Shift-JIS code`,
  },

  // The summary and the message.
  lead: (name, disks, more) => `${name}: ${disks} disk${disks === 1 ? "" : "s"}${more ? " (and more disk headers after the 64th)" : ""}.`,
  // Before dorvak's own line of another layout or numbering.
  diskSays: (disk) => `Disk ${disk}: `,
  // Before dorvak's own line of a file that holds no disk.
  noDiskSays: (name) => `${name} `,
  cutLayout: (disk, tracks, read) => `Disk ${disk}: the ${tracks} tracks the cut reads hold sectors ${read.firstR} to ${read.lastR} ` +
    `of ${read.bytes} bytes (N ${read.sizeCode}), the layout the cut reads.`,
  everySector: (disk, tracks) => `Disk ${disk}: the ${tracks} tracks the cut reads hold every sector it reads.`,
  someTracks: (disk, cutLayout, tracks, read) => `Disk ${disk}: ${cutLayout} of the ${tracks} tracks the cut reads hold sectors ` +
    `${read.firstR} to ${read.lastR} of ${read.bytes} bytes (N ${read.sizeCode}), the layout the cut reads; the others are missing or damaged.`,
  cutWhole: (disk) => `Disk ${disk} was cut: all fifteen pieces were cut whole.`,
  cutParts: {
    otherDisk: (names) => `${names.length} not found where the cut reads them, as on another disk (${names.join(", ")})`,
    damaged: (names) => `${names.length} damaged (${names.join(", ")})`,
    marked: (names) => `${names.length} read from error-marked sectors (${names.join(", ")})`,
    refused: (names) => `${names.length} not written (${names.join(", ")})`,
    notWritten: (names) => `${names.length} could not be written (${names.join(", ")})`,
  },
  cutSome: (disk, parts) => `Disk ${disk} was cut: of the fifteen pieces, ${parts.join("; ")}; the lines below say which sector and why.`,
  reading: (name) => `Reading ${name} ...`,
  notRead: (name, why) => `${name} could not be read: ${why}`,
  onlyFirst: (count, dropped, name) => `${count} files were ${dropped ? "dropped" : "chosen"}; only the first, ${name}, is read.`,
  compareSecond: (first, second) => `Two files: ${first} is read, and ${second} is compared with it under "Compare".`,

  // The comparison with a second file, as d88 diff makes it.
  compareHeading: "Compare",
  compareWith: "Compare the disk shown with a disk of another D88 file: ",
  compareLegend: {
    same: "the same",
    "only-a": "only in this file",
    "only-b": "only in the other",
    "other-data": "other data",
    "other-marks": "other marks or size",
  },
  compareMapLabel: "Comparison map: a row per track, a cell per sector of either disk",
  compareWords: {
    "same-bytes": "the same bytes",
    "same-data": "the same data: only the header or the order in the file differs",
    different: "different",
    stopped: "not compared to the end: the walks passed the bound a file of this size is read to",
  },
  compareSummary: (disk, name, other, word, counts) => `Disk ${disk} and disk ${other} of ${name}: ${word}` +
    (counts ? ` (${counts.tracks} track${counts.tracks === 1 ? "" : "s"}, ${counts.sectors} sector${counts.sectors === 1 ? "" : "s"} ` +
      `and ${counts.bytes} byte${counts.bytes === 1 ? "" : "s"} differ).` : "."),
  compareNotOpened: (name) => `${name} holds no D88 disk to compare with.`,
  compareFields: { name: "name", media: "media byte", "write-protect": "write-protect byte", size: "size",
    "track-table": "track-table length" },
  compareHeader: (field, a, b) => `The ${field}: ${a} here, ${b} in the other file.`,
  compareTrackOnly: (track, here) => `Track ${track} is only ${here ? "in this file" : "in the other file"}.`,
  compareTrack: (track) => `track ${track}`,
  compareCell: (id, kind) => `sector ${id}: ${kind}`,
  compareBytesHeading: (track, id, kind, marks) => `Track ${track}, sector ${id}: ${[kind, ...marks].join(", ")}. ` +
    "Differing bytes are marked.",
  compareColumns: ["Offset", "This file", "The other"],
  compareMark: (field, a, b) => `${field} ${a} here, ${b} there`,
  compareMarkFields: { status: "status", deleted: "deleted mark", density: "density", size: "data size", present: "bytes held" },
};
