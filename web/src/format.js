// Pure functions of the page: numbers, sizes, names, Shift-JIS text and the
// bytes a search looks for. None touches the page.
import { words } from "./words.js";

// Numbers with their thousands grouped as the page's language groups them;
// the map asks for the same few sizes hundreds of times, so each is
// formatted once.
const groupedTexts = new Map();
let groupedLocale = null;
let grouped = null;

export const bytesText = (n) => {
  if (groupedLocale !== words.locale) {
    groupedLocale = words.locale;
    grouped = new Intl.NumberFormat(groupedLocale);
    groupedTexts.clear();
  }
  if (!groupedTexts.has(n)) groupedTexts.set(n, grouped.format(n));
  return groupedTexts.get(n);
};

// The page's one Shift-JIS decoder, made when first asked for: the browser
// loads its tables then, which takes a while the first time.
let decoder = null;
export const shiftJisDecoder = () => (decoder ??= new TextDecoder("shift_jis"));

// A name from the listing: each character stands for one byte; decoded as
// Shift-JIS, the encoding of these disks, but a control byte (0x00 to 0x1F,
// 0x7F), which would not show, is written \xNN, as d88ls writes it.
export function decodeName(name) {
  const decoder = shiftJisDecoder();
  const control = (code) => code < 0x20 || code === 0x7f;
  let shown = "";
  let run = [];
  const flush = () => {
    shown += decoder.decode(Uint8Array.from(run));
    run = [];
  };
  for (const c of name) {
    const code = c.charCodeAt(0);
    if (!control(code)) {
      run.push(code);
      continue;
    }
    flush();
    shown += `\\x${code.toString(16).padStart(2, "0").toUpperCase()}`;
  }
  flush();
  return shown;
}

// The image's name without its extension, that the downloads' names start with.
export const fileBase = (run) => run.file.name.replace(/\.[^.]*$/, "") || "image";

// A track whose walk starts where one listed before does has that track's
// sectors, as far as they are listed.
export function followSameAs(listing) {
  const listed = new Map(listing.disks.flatMap((d) => d.tracks.map((t) => [`${d.index}/${t.track}`, t])));
  for (const track of listing.disks.flatMap((d) => d.tracks)) {
    if (!track.sameAs) continue;
    const first = listed.get(`${track.sameAs.disk}/${track.sameAs.track}`);
    Object.assign(track, { sectors: first ? first.sectors : [], more: first ? first.more : 0 });
  }
  return listing;
}

// The listing of a disk from d88ls's JSON, each track that shares another's
// walk with that track's sectors.
export const parseListing = (json) => followSameAs(JSON.parse(json));

// The plan's steps by track, each with the file it feeds.
export function planByTrack(plan) {
  const tracks = new Map();
  for (const cut of plan.cuts) {
    for (const step of cut.steps) {
      if (!tracks.has(step.track)) tracks.set(step.track, []);
      tracks.get(step.track).push({ cut: cut.name, ...step });
    }
  }
  return tracks;
}

// True for what is no character (U+FFFD) or a control (U+0000 to U+001F, U+007F).
const shownAsDot = (text) => [...text].some((c) => c <= "\u001f" || c === "\u007f" || c === "\ufffd");

// The Shift-JIS characters of `bytes`, a list a line of `width` bytes, each
// with where its bytes start and how many they are: a character is on the
// line where its first byte stands, so one split by a line's end is not
// lost; what is no character, or a control, is ".".
export function shiftJisCharacters(bytes, width) {
  const decoder = shiftJisDecoder();
  const lines = [];
  for (let at = 0; at < bytes.length; at += width) lines.push([]);
  for (let at = 0; at < bytes.length;) {
    const b = bytes[at];
    const lead = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
    const length = lead && at + 1 < bytes.length ? 2 : 1;
    const text = decoder.decode(bytes.subarray(at, at + length));
    lines[Math.floor(at / width)].push({ text: shownAsDot(text) ? "." : text, at, length });
    at += length;
  }
  return lines;
}

// The same as text, one string a line.
export const shiftJisLines = (bytes, width) =>
  shiftJisCharacters(bytes, width).map((line) => line.map((character) => character.text).join(""));

export function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

// What is looked for, as bytes: hex digits in pairs (spaces and commas
// between them allowed), ASCII text, or Shift-JIS text; or why it is none
// ("nothing", "hex", "ascii", or "sjis" with the character that has no code).
let shiftJisCodes = null;

export function patternBytes(text, as) {
  if (text === "") return { why: "nothing" };
  if (as === "hex") {
    const digits = text.replace(/[\s,]/g, "");
    if (!/^([0-9a-fA-F]{2})+$/.test(digits)) return { why: "hex" };
    return { bytes: Uint8Array.from(digits.match(/../g), (pair) => parseInt(pair, 16)) };
  }
  if (as === "ascii") {
    if (!/^[\x20-\x7e]*$/.test(text)) return { why: "ascii" };
    return { bytes: Uint8Array.from(text, (c) => c.charCodeAt(0)) };
  }
  // Shift-JIS: each character's bytes, from a table made by decoding every code once.
  if (!shiftJisCodes) {
    shiftJisCodes = new Map();
    const decoder = shiftJisDecoder();
    for (let b = 0x20; b <= 0xdf; ++b) if (b < 0x7f || b >= 0xa1) shiftJisCodes.set(decoder.decode(Uint8Array.of(b)), [b]);
    for (const lead of [...Array(0x1f).keys()].map((i) => 0x81 + i).concat([...Array(0x1d).keys()].map((i) => 0xe0 + i))) {
      for (let trail = 0x40; trail <= 0xfc; ++trail) {
        if (trail === 0x7f) continue;
        const c = decoder.decode(Uint8Array.of(lead, trail));
        if (c.length === 1 && c !== "\ufffd" && !shiftJisCodes.has(c)) shiftJisCodes.set(c, [lead, trail]);
      }
    }
  }
  const bytes = [];
  for (const c of text) {
    const code = shiftJisCodes.get(c);
    if (!code) return { why: "sjis", character: c };
    bytes.push(...code);
  }
  return { bytes: Uint8Array.from(bytes) };
}

// The files of a cut by how they came out, each group of names one part of
// what the page says of the cut: the outcomes that are not whole, as the
// plan names them (refused: the image, an earlier file or a standard
// stream's file).
export function outcomeGroups(states) {
  const named = (...outcomes) => states.filter((f) => outcomes.includes(f.outcome)).map((f) => f.name);
  return { otherDisk: named("other-disk"), damaged: named("damaged"), marked: named("marked"),
           refused: named("refused-image", "refused-earlier", "refused-stream"), notWritten: named("not-written") };
}
