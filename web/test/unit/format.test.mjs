// The page's pure functions, in Node, without a browser.
import { test } from "node:test";
import assert from "node:assert/strict";

import { bytesText, decodeName, escapeHtml, fileBase, outcomeGroups, parseListing, patternBytes, planByTrack,
         shiftJisCharacters, shiftJisLines } from "../../src/format.js";
import { firstLanguage, tables, useLanguage } from "../../src/words.js";

// Checks each [input, expected] row of a table and reports every bad row.
function table(name, rows, f) {
  const wrong = rows.filter(([input, expected]) => {
    try {
      assert.deepEqual(f(input), expected);
      return false;
    } catch {
      return true;
    }
  }).map(([input, expected]) => `${name}(${JSON.stringify(input)}): ${JSON.stringify(f(input))}, not ${JSON.stringify(expected)}`);
  assert.deepEqual(wrong, []);
}

test("ordinals, past 100 too", () => {
  table("ja.ordinal", [[1, "1 番目"], [113, "113 番目"]], tables.ja.ordinal);
  const ordinal = tables.en.ordinal;
  table("ordinal", [[1, "1st"], [2, "2nd"], [3, "3rd"], [4, "4th"], [11, "11th"], [12, "12th"], [13, "13th"], [21, "21st"],
                    [22, "22nd"], [101, "101st"], [111, "111th"], [112, "112th"], [113, "113th"], [121, "121st"], [1000, "1000th"]],
        ordinal);
});

test("sizes: grouped thousands", () => {
  table("bytesText", [[0, "0"], [999, "999"], [1024, "1,024"], [65535, "65,535"], [1234567, "1,234,567"]], bytesText);
});

test("names: a listing's name of bytes read as Shift-JIS, a download's base", () => {
  const bytes = (codes) => String.fromCharCode(...codes);
  table("decodeName", [[bytes([0x44, 0x4f, 0x52]), "DOR"], [bytes([0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0x9a, 0x40]), "テスト咫"],
                       [bytes([0xb1, 0xb2]), "ｱｲ"], [bytes([0x83]), "\ufffd"],
                       [bytes([0x41, 0x01, 0x83, 0x65, 0x7f]), "A\\x01テ\\x7F"]], decodeName);
  table("fileBase", [["game.d88", "game"], ["states.v2.d88", "states.v2"], ["noext", "noext"], [".d88", "image"]],
        (name) => fileBase({ file: { name } }));
  table("escapeHtml", [['<b a="1">&', "&lt;b a=&quot;1&quot;&gt;&amp;"], ["plain", "plain"]], escapeHtml);
});

test("Shift-JIS lines: a character split by a line's end is shown whole on its first line", () => {
  const rows = [
    [[0x41, 0x42], ["AB"]],
    // テ is 83 65: its lead byte ends the first line of 2.
    [[0x41, 0x83, 0x65, 0x42], ["Aテ", "B"]],
    // Controls, and a lead byte with nothing after it, are dots.
    [[0x00, 0x1f, 0x7f, 0x83], ["..", ".."]],
    [[0xb1, 0x0a], ["ｱ."]],
    // The ends of the lead bytes' first range: 0x81 and 0x9F lead, 0xA0 is no character.
    [[0x9f, 0x40, 0x81, 0x40], ["檗", "\u3000"]],
    [[0x9f, 0xfc, 0xa0, 0x41], ["滌", ".A"]],
    [[], []],
  ];
  table("shiftJisLines", rows, (codes) => shiftJisLines(Uint8Array.from(codes), 2));
  // Each character knows its bytes, for marking what a search found.
  assert.deepEqual(shiftJisCharacters(Uint8Array.of(0x41, 0x83, 0x65, 0x42), 2),
                   [[{ text: "A", at: 0, length: 1 }, { text: "テ", at: 1, length: 2 }], [{ text: "B", at: 3, length: 1 }]]);
});

test("what a search looks for: hex pairs, ASCII, Shift-JIS, or why it is nothing", () => {
  const bytes = (text, as) => {
    const got = patternBytes(text, as);
    return got.why ?? [...got.bytes];
  };
  table("patternBytes", [
    [["83 66", "hex"], [0x83, 0x66]],
    [["8366,0a", "hex"], [0x83, 0x66, 0x0a]],
    [["836", "hex"], "hex"],
    [["zz", "hex"], "hex"],
    [["AB~ ", "ascii"], [0x41, 0x42, 0x7e, 0x20]],
    [["é", "ascii"], "ascii"],
    // DEL is a control, no text.
    [["A\x7f", "ascii"], "ascii"],
    [["ディスク", "sjis"], [0x83, 0x66, 0x83, 0x42, 0x83, 0x58, 0x83, 0x4e]],
    [["ｱA", "sjis"], [0xb1, 0x41]],
    [["😀", "sjis"], "sjis"],
    [["", "hex"], "nothing"],
  ], ([text, as]) => bytes(text, as));
});

test("a listing: a track that shares another's walk gets that track's sectors", () => {
  const json = JSON.stringify({ disks: [
    { index: 0, tracks: [{ track: 0, sectors: ["a", "b"], more: 3 }, { track: 1, sameAs: { disk: 0, track: 0 } }] },
    { index: 1, tracks: [{ track: 0, sameAs: { disk: 0, track: 0 } }, { track: 2, sameAs: { disk: 1, track: 9 } }] },
  ] });
  const tracks = parseListing(json).disks.flatMap((d) => d.tracks.map((t) => [d.index, t.track, t.sectors, t.more]));
  assert.deepEqual(tracks, [[0, 0, ["a", "b"], 3], [0, 1, ["a", "b"], 3], [1, 0, ["a", "b"], 3], [1, 2, [], 0]]);
});

test("the plan's steps by track, each with its file", () => {
  const plan = { cuts: [{ name: "A", steps: [{ track: 3, r: 5 }, { track: 4, r: 1 }] }, { name: "B", steps: [{ track: 4, r: 2 }] }] };
  assert.deepEqual([...planByTrack(plan)], [[3, [{ cut: "A", track: 3, r: 5 }]],
                                            [4, [{ cut: "A", track: 4, r: 1 }, { cut: "B", track: 4, r: 2 }]]]);
});

test("how a cut went: each outcome in its group, every outcome that is not whole in one", () => {
  const states = ["whole", "other-disk", "damaged", "marked", "refused-image", "refused-earlier", "refused-stream", "not-written"]
    .map((outcome, i) => ({ name: `F${i}`, outcome }));
  assert.deepEqual(outcomeGroups(states), { otherDisk: ["F1"], damaged: ["F2"], marked: ["F3"], refused: ["F4", "F5", "F6"],
                                            notWritten: ["F7"] });
  for (const table of Object.values(tables)) {
    assert.deepEqual(Object.keys(table.cutParts).sort(), Object.keys(outcomeGroups([])).sort());
  }
  const counts = (otherDisk, damaged, marked, refused, notWritten = 0) => ({ otherDisk, damaged, marked, refused, notWritten });
  table("cutWords", [
    [counts(0, 0, 0, 0), "cut: all fifteen whole"],
    [counts(0, 2, 1, 0), "cut: 2 damaged, 1 from error-marked sectors"],
    [counts(1, 0, 0, 2), "cut: 1 not where the cut reads them, 2 not written"],
    [counts(0, 0, 0, 1, 1), "cut: 1 not written, 1 could not be written"],
  ], tables.en.cutWords);
  // A count and its noun, in the English table's own words.
  table("found", [
    [[0, 21, false], "No hits in 21 sectors of disk 0."],
    [[1, 1, false], "1 hit in 1 sector of disk 0."],
    [[2, 21, true], "2 hits in 21 sectors of disk 0; the search stopped there (at most 1,000 hits from 20,000 sectors)."],
  ], ([hits, sectors, stopped]) => tables.en.found([hits, String(hits)], [sectors, String(sectors)], 0, stopped, "1,000", "20,000"));
  table("ja.cutWords", [[counts(0, 0, 0, 0), "切り出し: 15 個すべて正常"], [counts(0, 2, 0, 0), "切り出し: 2 個が破損"]],
        tables.ja.cutWords);
});

test("the language: the one chosen before, else the browser's first", () => {
  table("firstLanguage", [
    [[null, ["ja-JP", "en-US"]], "ja"], [[null, ["ja"]], "ja"], [[null, ["en-US", "ja-JP"]], "en"], [[null, []], "en"],
    [["en", ["ja-JP"]], "en"], [["ja", ["en-US"]], "ja"], [["fr", ["ja-JP"]], "ja"], [[null, ["JA-jp"]], "ja"],
  ], ([stored, languages]) => firstLanguage(stored, languages));
});

test("numbers are grouped as the language groups them", () => {
  for (const language of ["en", "ja"]) {
    useLanguage(language);
    assert.equal(bytesText(1234567), "1,234,567", language);
  }
  useLanguage("en");
});

// Each table has every entry the other has, of the same kind: a word the
// page asks for is in both languages.
test("both tables hold the same entries", () => {
  const shape = (value) => (typeof value === "function" ? "function" : Array.isArray(value) ? `array ${value.length}`
    : value && typeof value === "object" ? Object.fromEntries(Object.entries(value).map(([k, v]) => [k, shape(v)])) : typeof value);
  assert.deepEqual(shape(tables.ja), shape(tables.en));
});

test("every module of the page but its entry and its worker is imported without touching a page", async () => {
  const modules = ["bytes", "disks", "downloads", "files", "format", "language", "map", "run", "search", "state", "summary",
                   "whole", "words"];
  for (const name of modules) await import(`../../src/${name}.js`);
});
