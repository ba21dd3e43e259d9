// Every word the page shows, one table per language: the markup's texts,
// the words for what the reader and the cut plan name (each state, warning,
// search end and outcome), and the sentences built of them. dorvak's and
// d88ls's own lines are theirs, and stay as they print them.

const en = {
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
  tooLarge: (name, size) => `${name} is ${size} bytes: the page reads files of less than 2 GiB. ` +
    "The dorvak command cuts a file of any size.",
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

// Why a search found nothing, in Japanese, for each way the reader says a
// search ends; the English page gives dorvak's own sentence.
const jaSearchEnds = {
  "found": () => "見つかった",
  "no-track": () => "ディスクにそのトラックがない",
  "track-past-disk": () => "トラックのエントリがディスクの外を指す",
  "track-unreachable": () => "トラックがファイルから読める範囲の外にある",
  "count-ended": () => "トラックのセクタの中にない",
  "zero-count": () => "セクタ数 0 のヘッダで検索が止まった",
  "file-ended": () => "その前でイメージが終わる",
  "walk-bound": (headers) => `${headers} 個のセクタヘッダを読んで検索をやめた`,
  "no-disk": () => "ディスクがない",
};

const ja = {
  language: "ja",
  locale: "ja-JP",
  title: "dorvak: D88 ディスクマップと切り出し",
  languageLabel: "言語",
  languageNames: { en: "English", ja: "日本語" },
  skip: "ファイルへ移動",
  skipMap: "マップへ移動",
  intro: "D88 形式のフロッピーディスクイメージをドロップすると、セクタのマップを表示し、<code>dorvak</code> コマンドと" +
    "同じように <code>DRIVER</code>、<code>IPL</code>、<code>MUS00</code>〜<code>MUS12</code> の 15 個のファイルを" +
    "切り出します。イメージはこのページの中で読むだけで、どこにも送りません。",
  drop: "<code>.d88</code> ファイルをここにドロップするか、選んでください:",
  helpSummary: "このページの見方",
  help: [
    "<b>15 個のファイル</b>　<code>DRIVER</code> (4 KiB)、<code>IPL</code> (ディスクの初期プログラムローダの 256 バイト)、" +
    "13 個の音楽データ <code>MUS00</code>〜<code>MUS12</code> (各 1〜4 KiB) は、ディスク上の決まった位置にあります。" +
    "どれもセクタの並びで、マップではそれぞれが読むセクタを枠で示します。",
    "<b>C、H、R、N</b>　セクタは ID で探します。C はシリンダ、H はヘッド (面)、R はトラック内のセクタ番号、" +
    "N はサイズコードで、N 3 は 1,024 バイト、N 1 は 256 バイトです (128 &times; 2<sup>N</sup>)。" +
    "トラック番号は両面を数え、トラック = 2 &times; C + H です。",
    "<b>色と模様</b>　マップの上の凡例のとおり、状態ごとに色のほかに模様 (縞、点、×、上部の空白) があり、" +
    "色に頼らずに見分けられます。破線のセルは、切り出しに必要なのにディスクにないセクタ、<i>トラックなし</i> と" +
    "書かれた行は、ディスクにないトラックです。",
    "<b>プライバシー</b>　イメージはこのコンピュータから出ません。ページは何も読み込まず何も送らず、" +
    "オフラインでも動きます。",
  ],
  imageLabel: "イメージ",
  disksHeading: "ディスク",
  disksLabel: "ディスク: 各ディスクのヘッダと切り出しの結果",
  disksColumns: ["ディスク", "名前", "メディア", "ライトプロテクト", "バイト数", "ヘッダの警告", "切り出し"],
  diskShown: "表示するディスク: ",
  filesHeading: "ファイル",
  zipButton: "15 個をまとめて zip でダウンロード",
  filesColumns: ["ファイル", "バイト数", "状態", "ダウンロード", "中身"],
  mapHeading: "ディスクマップ",
  legend: {
    whole: "正常",
    short: "データ不足: サイズコードが示すよりデータが少ない",
    "cut-off": "途中で切れている: ファイルがデータの途中で終わる",
    "error-marked": "エラー記録: ディスクコントローラが読み取りエラーを記録した",
    "deleted-data": "削除データ",
    unreachable: "届かない: その ID を検索してもこのセクタは返らない",
    "off-track": "トラック外: トラックと違う C または H",
    missing: "欠落: 切り出しに必要だがディスクにない",
    planned: "切り出しが読んだ",
    "planned-later": "読み込みが止まった後に切り出しが必要とした",
  },
  mapLabel: "ディスクマップ: 1 行が 1 トラック、1 セルが格納された 1 セクタ",
  detailStart: "セクタを指すか、矢印キーでマップの中を移動してください。クリックか Enter で中身を表示します。",
  sectorLabel: "セクタの中身",
  closeBytes: "中身を閉じる",
  scrollHint: "ASCII とシフト JIS の列は右側にあります。横にスクロールしてください。",
  hitsLabel: "検索で見つかった位置",
  jumpLabel: "ページの各部",
  jumpFiles: "ファイル",
  jumpMap: "マップ",
  jumpFind: "検索",
  findLabel: "表示中のディスクからバイト列を検索",
  findIn: "表示中のディスクのセクタから検索: ",
  findAs: "種類 ",
  findKinds: { hex: "16 進のバイト列", ascii: "ASCII 文字列", sjis: "シフト JIS 文字列" },
  findButton: "検索",
  consoleHeading: "dorvak の出力",
  hashesSummary: "ハッシュ (ディスクをリストと照合するために)",
  hashesText: "各ディスクの格納されたままのバイト (そのディスクだけの D88 ファイルのハッシュ)、ファイル全体、" +
    "各ディスクのセクタだけのデータハッシュを、<code>d88ls --hashes</code> と同じく示します。",
  hashesColumns: ["対象", "バイト数", "CRC32", "MD5", "SHA-1", "データ SHA-1"],

  states: {
    whole: "正常", short: "データ不足", "cut-off": "途中で切れている", "error-marked": "エラー記録", "deleted-data": "削除データ",
    unreachable: "届かない", "off-track": "トラック外", missing: "欠落",
  },
  warnings: {
    "size-past-file": "サイズがファイルの終わりを越える",
    "size-short-of-file": "ファイルがサイズの先まで続く",
    "size-inside-header": "サイズがディスクヘッダより小さい",
    "name-unterminated": "名前に終端の 0 がない",
    "reserved-not-zero": "予約バイトが 0 でない",
    "write-protect-unknown": "ライトプロテクトのバイトがどちらの意味でもない",
    "media-unknown": "不明なメディアのバイト",
    "two-sided-numbering": "片面メディアなのにトラックが両面の番号",
    "one-sided-numbering": "両面メディアなのにトラックが 1 シリンダ 1 トラックの番号",
  },

  searchEnd: (step, headers) => jaSearchEnds[step.end](headers),

  outcomes: {
    whole: () => ["正常", null],
    "other-disk": (cut) => ["切り出しが読むフォーマットのディスクではありません: ", cut.damage],
    damaged: (cut) => ["破損: ", cut.damage],
    "refused-image": () => ["書きませんでした (切り出し中のイメージ自身です)", null],
    "refused-earlier": () => ["書きませんでした (先に切り出したファイルです)", null],
    "refused-stream": () => ["書きませんでした (標準ストリームの書き先です)", null],
    marked: (cut) => ["エラー記録のあるセクタから読みました: ", cut.mark],
    "not-written": () => ["書き込めませんでした", null],
  },

  ordinal: (n) => `${n} 番目`,
  plural: (n, one, many) => (n === 1 ? one : many),

  mapHead: "トラック: 格納順のセル (数字は R)",
  noTrack: "トラックなし",
  more: (n) => `ほか ${n} 個`,
  sameSectors: (disk, track) => `ディスク ${disk} のトラック ${track} と同じセクタ`,
  insideHeader: "エントリがディスクヘッダの中を指す",
  pastDisk: "エントリがディスクの外を指す: トラックなし",
  cellName: (s, track, stored, held, size, marks, state) => `R ${s.r}: トラック ${track} の (${s.c},${s.h},${s.r},${s.n})、` +
    `格納 ${stored}: ${size} バイト中 ${held} バイト${marks}、${state}`,
  readFor: (cut) => `、${cut} のために読んだ`,
  neededAfter: (cut) => `、${cut} に必要だったが、その前で読み込みが止まった`,
  missingName: (step, track, why, state) => `R ${step.r}: トラック ${track} の (${step.c},${step.h},${step.r},${step.n}): ` +
    `${step.cut} に必要、見つからない (${why})、${state}`,
  noBytes: "表示するバイトはありません。",
  notOnDisk: "このセクタはディスクにないため、表示するバイトはありません。Esc キーでマップに戻ります。",
  outlined: (name, count, mapDisk, cutDisk) => `${name}: ${count} 個のセクタをオレンジの枠で示しました` +
    (mapDisk === cutDisk ? "。" : ` (マップはディスク ${mapDisk}、ファイルはディスク ${cutDisk} のものです)。`),

  bytesColumns: ["オフセット", "16 進", "ASCII", "シフト JIS"],
  sectorHeading: (at, s, stored, sizeOfN, inFile, status, state, marks) => `トラック ${at.track}、${ja.ordinal(at.position + 1)}に格納されたセクタ: ` +
    `ID (C ${s.c}、H ${s.h}、R ${s.r}、N ${s.n})、格納 ${stored} バイト (N ${s.n} は ${sizeOfN} バイト)、ファイル内 ${inFile} バイト、` +
    `ステータス ${status}、${state}` + (marks.length ? `、印: ${marks.join("、")}` : ""),
  sectorShown: (track, stored, offset) => `トラック ${track} の ${stored}に格納されたセクタの中身を表示しました` +
    (offset === null ? "" : `。見つかったバイトはオフセット ${offset} に印を付けています`) + "。Esc キーで戻ります。",
  fileHeading: (name, disk, length, read, last) => `ディスク ${disk} の ${name}: ${length} バイト` +
    (read === null ? "、すべてディスクから読みました。" : `。オフセット ${read}〜${last} は 0 です (切り出しで読めませんでした)。`),
  fileSector: (step, from) => `トラック ${step.track} のセクタ (${step.c},${step.h},${step.r},${step.n})` +
    (from === null ? "" : `、そのオフセット ${from} から`),
  fileZeros: (from) => `オフセット ${from} から 0 (切り出しで読めませんでした)`,
  fileShown: (name) => `${name} の中身を表示しました。Esc キーでファイルに戻ります。`,

  diskOption: (disk, name, size) => `${disk.index}: 「${name}」 ${disk.media}、${size} バイト`,
  protection: { no: "なし", yes: "あり" },
  noWarnings: "なし",
  notCut: "未切り出し",
  cutWords(counts) {
    const parts = [[counts.otherDisk, "個は切り出しが読む位置にない"], [counts.damaged, "個が破損"],
                   [counts.marked, "個はエラー記録のあるセクタから"], [counts.refused, "個は書かない"],
                   [counts.notWritten, "個は書き込めない"]]
      .filter(([n]) => n > 0).map(([n, words]) => `${n} ${words}`);
    return parts.length ? `切り出し: ${parts.join("、")}` : "切り出し: 15 個すべて正常";
  },
  cutInstead: (shown, cut) => `ディスク ${cut} の代わりにディスク ${shown} を切り出す`,

  showWhere: (name) => `${name} の位置をマップに示す`,
  bytesButton: "中身",
  showBytes: (name) => `${name} の中身を表示`,
  download: (name) => `${name} をダウンロード`,
  filesOf: (disk) => `ディスク ${disk} の 15 個のファイル` +
    (disk === 0 ? " (dorvak が切り出すディスク)。" : " (dorvak が切り出すディスク 0 ではありません)。"),
  listingLinks: (disk) => `ディスク ${disk} の一覧を d88ls の出力のままダウンロード: `,
  wholeOffers: "イメージ全体を d88 で: ",
  splitZip: (count) => `${count} 枚のディスクをそれぞれ一つのファイルに (zip)`,
  fixedCopy: "ディスクヘッダを直したコピー",
  joint: "、",
  end: "。",
  listingText: "テキスト",
  listingJson: "JSON",
  flatOffer: (disk) => `ディスク ${disk} を d88 export と同じベタイメージで: `,
  flatLink: (geometry) => `raw (${geometry})`,
  flatRefused: (disk, geometry, count) => `ディスク ${disk} はベタイメージにできません。${geometry} のベタイメージには、` +
    `このディスクのままでは入らないセクタやトラックが ${count} 個あります (d88 export の出力):`,
  flatNone: (disk) => `ディスク ${disk} はベタイメージにできません。ジオメトリを決める、R 1 から始まる整ったトラックがありません。`,

  hashOfDisk: (index) => `ディスク ${index}`,
  hashOfFile: "ファイル全体",
  hashSize: (held, stated) => `${stated} 中 ${held}`,
  hashKinds: { crc32: "CRC32", md5: "MD5", sha1: "SHA-1", dataSha1: "データ SHA-1" },
  copy: "コピー",
  copyLabel: (kind, of) => `${of}の ${kind} をコピー`,
  copied: (kind, of) => `${of}の ${kind} をコピーしました。`,
  notCopied: (kind, of) => `${of}の ${kind} をコピーできませんでした。選択してコピーしてください。`,

  nothingLookedFor: (why) => `検索しませんでした: ${why}。`,
  looking: "検索中…",
  found: ([hits, hitsText], [, sectorsText], disk, stopped, mostHits, mostSectors) =>
    `ディスク ${disk} の ${sectorsText} 個のセクタで ${hits === 0 ? "見つかりません" : `${hitsText} 件見つかりました`}` +
    (stopped ? ` (検索は最大 ${mostSectors} セクタから ${mostHits} 件までで止まりました)。` : "。"),
  hit: (track, stored, r, offset) => `トラック ${track}、${stored}に格納されたセクタ (R ${r})、オフセット ${offset}`,
  patternWhy: {
    nothing: "検索する内容がない",
    hex: "16 進のバイト列は 0〜9 と A〜F の 2 桁ずつ",
    ascii: "ASCII 文字列は空白から ~ までの表示できる文字",
    sjis: (c) => `「${c}」はシフト JIS にない`,
  },

  lead: (name, disks, more) => `${name}: ディスク ${disks} 枚${more ? " (64 枚目の後にもディスクヘッダがあります)" : ""}。`,
  diskSays: (disk) => `ディスク ${disk} は、切り出しが読むフォーマットやトラックの番号付けと違います。dorvak の出力: `,
  noDiskSays: (name) => `${name} には D88 のディスクがありません。dorvak の出力: ${name} `,
  cutLayout: (disk, tracks, read) => `ディスク ${disk}: 切り出しが読む ${tracks} トラックは、切り出しが読むフォーマット ` +
    `(${read.bytes} バイト (N ${read.sizeCode}) のセクタ ${read.firstR}〜${read.lastR}) です。`,
  everySector: (disk, tracks) => `ディスク ${disk}: 切り出しが読む ${tracks} トラックに、読むセクタがすべてあります。`,
  someTracks: (disk, cutLayout, tracks, read) => `ディスク ${disk}: 切り出しが読む ${tracks} トラックのうち ${cutLayout} トラックが` +
    `切り出しが読むフォーマット (${read.bytes} バイト (N ${read.sizeCode}) のセクタ ${read.firstR}〜${read.lastR}) で、` +
    "ほかは欠落または破損しています。",
  cutWhole: (disk) => `ディスク ${disk} を切り出しました: 15 個すべて正常です。`,
  cutParts: {
    otherDisk: (names) => `${names.length} 個は切り出しが読む位置になく、別のディスクのようです (${names.join("、")})`,
    damaged: (names) => `${names.length} 個が破損 (${names.join("、")})`,
    marked: (names) => `${names.length} 個はエラー記録のあるセクタから読みました (${names.join("、")})`,
    refused: (names) => `${names.length} 個は書きませんでした (${names.join("、")})`,
    notWritten: (names) => `${names.length} 個は書き込めませんでした (${names.join("、")})`,
  },
  cutSome: (disk, parts) => `ディスク ${disk} を切り出しました: 15 個のうち、${parts.join("、")}。` +
    "どのセクタがなぜかは下の行のとおりです。",
  reading: (name) => `${name} を読んでいます…`,
  notRead: (name, why) => `${name} を読めませんでした: ${why}`,
  tooLarge: (name, size) => `${name} は ${size} バイトです。このページで読めるのは 2 GiB 未満のファイルです。` +
    "dorvak コマンドならどの大きさのファイルでも切り出せます。",
  onlyFirst: (count, dropped, name) => `${count} 個のファイルが${dropped ? "ドロップ" : "選択"}されました。最初の ${name} だけを読みます。`,
  compareSecond: (first, second) => `2 個のファイル: ${first} を読み、${second} を「比較」でこれと比べます。`,

  compareHeading: "比較",
  compareWith: "表示中のディスクを別の D88 ファイルのディスクと比べる: ",
  compareLegend: {
    same: "同じ",
    "only-a": "このファイルだけにある",
    "only-b": "もう一方だけにある",
    "other-data": "データが違う",
    "other-marks": "マークかサイズが違う",
  },
  compareMapLabel: "比較マップ: 1 行が 1 トラック、1 セルがどちらかのディスクの 1 セクタ",
  compareWords: {
    "same-bytes": "バイト列が同じです",
    "same-data": "データが同じです (ヘッダかファイル内の順序だけが違います)",
    different: "違います",
    stopped: "最後まで比べられませんでした (このサイズのファイルを読む上限を超えました)",
  },
  compareSummary: (disk, name, other, word, counts) => `ディスク ${disk} と ${name} のディスク ${other} は、${word}` +
    (counts ? ` (違うのは ${counts.tracks} トラック、${counts.sectors} セクタ、${counts.bytes} バイト)。` : "。"),
  compareNotOpened: (name) => `${name} には比べられる D88 ディスクがありません。`,
  compareFields: { name: "名前", media: "メディアバイト", "write-protect": "ライトプロテクトバイト", size: "サイズ",
    "track-table": "トラックテーブルの長さ" },
  compareHeader: (field, a, b) => `${field}: このファイルは ${a}、もう一方は ${b}。`,
  compareTrackOnly: (track, here) => `トラック ${track} は${here ? "このファイル" : "もう一方のファイル"}だけにあります。`,
  compareTrack: (track) => `トラック ${track}`,
  compareCell: (id, kind) => `セクタ ${id}: ${kind}`,
  compareBytesHeading: (track, id, kind, marks) => `トラック ${track}、セクタ ${id}: ${[kind, ...marks].join("、")}。` +
    "違うバイトに印を付けています。",
  compareColumns: ["オフセット", "このファイル", "もう一方"],
  compareMark: (field, a, b) => `${field}がこちらは ${a}、もう一方は ${b}`,
  compareMarkFields: { status: "ステータス", deleted: "削除マーク", density: "密度", size: "データサイズ", present: "ファイル内のバイト数" },
};

// Every table, by language.
export const tables = { en, ja };

// The words of the page's language, English until another is chosen.
export let words = en;

// Speaks `language` ("en" or "ja") from now on; any other is English.
export function useLanguage(language) {
  words = tables[language] || en;
  return words;
}

// The language a reader gets: the one chosen before, if any; else
// Japanese when the browser's first language is, and English otherwise.
export function firstLanguage(stored, browserLanguages) {
  if (stored in tables) return stored;
  return (browserLanguages[0] || "").toLowerCase().startsWith("ja") ? "ja" : "en";
}
