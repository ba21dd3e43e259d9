// The words the page says of what the reader and the cut plan name: each
// state, warning, search end and outcome, and the sentences built of them.
import { bytesText } from "./format.js";

// The words of each state the reader names.
export const stateWords = {
  whole: "whole", short: "short", "cut-off": "cut off", "error-marked": "error mark", "deleted-data": "deleted data",
  unreachable: "unreachable", "off-track": "off-track", missing: "missing",
};

// The words of each warning the reader gives of a disk header.
export const warningWords = {
  "size-past-file": "its size reaches past the end of the file",
  "size-short-of-file": "the file goes on past its size",
  "size-inside-header": "its size is smaller than a disk header",
  "name-unterminated": "its name has no terminating zero",
  "reserved-not-zero": "reserved bytes are not zero",
  "write-protect-unknown": "a write-protect byte of neither meaning",
  "media-unknown": "an unknown media byte",
  "two-sided-numbering": "single-sided media, its tracks numbered two-sided",
  "one-sided-numbering": "two-sided media, its tracks numbered one a cylinder",
};

// How a search for a sector the cut needs ended, in plain words.
export const searchEndWords = {
  "found": "found",
  "no-track": "the disk has no such track",
  "track-past-disk": "the track's entry lies past the end of the disk",
  "track-unreachable": "the track lies beyond what the file can reach",
  "count-ended": "not among the track's sectors",
  "zero-count": "the search stopped at a sector count of 0",
  "file-ended": "the image ends before it",
  "walk-bound": "the search gave up after 65,535 sector headers",
  "no-disk": "there is no disk",
};

// The words of each cut's outcome, as the cut plan names it; the words of
// what went wrong are dorvak's own.
export const outcomeWords = {
  whole: () => "whole",
  "other-disk": (cut) => `not on this disk as the cut reads it: ${cut.damage}`,
  damaged: (cut) => `damaged: ${cut.damage}`,
  "refused-image": () => "not written, it is the image being cut",
  "refused-earlier": () => "not written, it is a file an earlier cut wrote",
  "refused-stream": () => "not written, it is the file a standard stream writes to",
  marked: (cut) => `read from an error-marked sector: ${cut.mark}`,
  "not-written": () => "not written",
};

// What dorvak says of a file that holds no disk, after "dorvak: ".
export function noDiskSentence(file, why) {
  return `${file.name} holds no D88 disk: ${bytesText(file.size)} ${file.size === 1 ? "byte" : "bytes"}, ${why}`;
}

// How a cut went, in a few words: the files whole, or what befell the others.
export function cutWords(states) {
  const count = (...outcomes) => states.filter((f) => outcomes.includes(f.outcome)).length;
  const parts = [[count("other-disk"), "not where the cut reads them"], [count("damaged"), "damaged"],
                 [count("marked"), "from error-marked sectors"], [count("refused-image", "refused-earlier"), "not written"]]
    .filter(([n]) => n > 0).map(([n, words]) => `${n} ${words}`);
  return parts.length ? `cut: ${parts.join(", ")}` : "cut: all fifteen whole";
}
