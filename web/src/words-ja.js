// Every word the page shows in Japanese, in the terms of docs/ja-glossary.md:
// the markup's texts, the words for what the reader and the cut plan name,
// and the sentences built of them.

// Why a search found nothing, in Japanese, for each way the reader says a
// search ends; the English page gives dorvak's own sentence.
const jaSearchEnds = {
  "found": () => "見つかった",
  "no-track": () => "ディスクにそのトラックがない",
  "track-past-disk": () => "トラックのエントリがディスクの外を指す",
  "track-unreachable": () => "トラックがファイルから読める範囲の外にある",
  "count-ended": () => "トラックのセクタの中にない",
  "zero-count": () => "セクタ数 0 のヘッダで探索が終わった",
  "file-ended": () => "その前でイメージが終わる",
  "walk-bound": (headers) => `${headers} 個のセクタヘッダを読んで探索が終わった`,
  "no-disk": () => "ディスクがない",
};

export const ja = {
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
    "色に頼らずに見分けられます。破線のセルは、切り出しに必要なのにディスクにないセクタ、「トラックなし」と" +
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
    unreachable: "届かない: その ID の探索がこのセクタに届かない",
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
                   [counts.marked, "個はエラー記録のあるセクタから"], [counts.refused, "個は書き込みを見送り"],
                   [counts.notWritten, "個は書き込み失敗"]]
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
  wholeTooLarge: "256 MiB を超えるファイルでは、ディスクごとのファイルとヘッダを直したコピーはページでは作りません " +
    "(どちらもメモリに置くためです)。d88 split と d88 fix なら、どの大きさのファイルからでも作れます。",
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

  nothingLookedFor: (why) => `検索しませんでした。${why}。`,
  looking: "検索中…",
  found: ([hits, hitsText], [, sectorsText], disk, stopped, mostHits, mostSectors) =>
    `ディスク ${disk} の ${sectorsText} 個のセクタで ${hits === 0 ? "見つかりません" : `${hitsText} 件見つかりました`}` +
    (stopped ? ` (検索は最大 ${mostSectors} セクタから ${mostHits} 件までで止まりました)。` : "。"),
  hit: (track, stored, r, offset) => `トラック ${track}、${stored}に格納されたセクタ (R ${r})、オフセット ${offset}`,
  patternWhy: {
    nothing: "検索する内容がありません",
    hex: "16 進のバイト列は 0〜9 と A〜F を 2 桁ずつ書きます",
    ascii: "ASCII 文字列に使えるのは、空白から ~ までの表示できる文字です",
    sjis: (c) => `「${c}」はシフト JIS にありません`,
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
  cutSome: (disk, parts) => `ディスク ${disk} を切り出しました: ${parts.join("、")}。` +
    "どのセクタがなぜかは下の行のとおりです。",
  reading: (name) => `${name} を読んでいます…`,
  notRead: (name, why) => `${name} を読めませんでした: ${why}`,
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
