// The page's comparison of the disk shown with a disk of another file: the
// facts of d88 diff --json --bytes, its word and counts in the page's words,
// a map cell by difference, and a differing sector's bytes of both files.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { buildDisk, layoutTracks } from "../d88.mjs";
import { closeTab, drop, open, serverUrl, top, usePage, w, writeImage } from "./harness.mjs";

const d88 = join(top, "build", "d88");

// The same disk with its tracks stored last first, each track's bytes moved
// whole with its table entry.
function tracksReversed(disk) {
  const size = disk.readUInt32LE(0x1c);
  const starts = [];
  for (let t = 0; t < 164; ++t) {
    const entry = disk.readUInt32LE(0x20 + 4 * t);
    if (entry) starts.push([entry, t]);
  }
  starts.sort((x, y) => x[0] - y[0]);
  const parts = [Buffer.from(disk.subarray(0, 0x2b0))];
  let at = 0x2b0;
  for (let k = starts.length - 1; k >= 0; --k) {
    const end = k + 1 < starts.length ? starts[k + 1][0] : size;
    parts[0].writeUInt32LE(at, 0x20 + 4 * starts[k][1]);
    parts.push(disk.subarray(starts[k][0], end));
    at += end - starts[k][0];
  }
  return Buffer.concat(parts);
}

const base = () => buildDisk({ name: "GAME", tracks: layoutTracks(6, 5, 1) });
const changed = (change) => buildDisk({ name: "GAME", tracks: layoutTracks(6, 5, 1, change) });
const pairs = [
  ["the tracks in another order", () => tracksReversed(base())],
  ["another header name", () => buildDisk({ name: "GAME 2", tracks: layoutTracks(6, 5, 1) })],
  ["one byte changed", () => {
    const b = base();
    b[0x2b0 + 3 * (16 + 256) + 16 + 0x21] ^= 0x5a;
    return b;
  }],
  ["a sector removed", () => changed((s, t) => (t === 4 && s.r === 2 ? null : s))],
  ["a status changed", () => changed((s, t) => (t === 2 && s.r === 5 ? { ...s, status: 0xb0 } : s))],
  ["the 160-entry table", () => buildDisk({ name: "GAME", tracks: layoutTracks(6, 5, 1), shortTable: true })],
];

// The cells the map shows of each kind, as the facts of d88 diff give them:
// a change's own kind, the other sectors of this disk the same.
function cellsOf(pair, sectorsA) {
  const kinds = { same: sectorsA, "only-a": 0, "only-b": 0, "other-data": 0, "other-marks": 0 };
  for (const c of pair.sectorChanges || []) {
    const kind = c.change === "only-in-a" ? "only-a" : c.change === "only-in-b" ? "only-b"
      : c.marks.length ? "other-marks" : "other-data";
    ++kinds[kind];
    if (c.positionA !== null) --kinds.same;
  }
  return kinds;
}

// Chooses `path` as the file to compare with, and waits for its comparison.
async function compare(tab, path) {
  const before = Number(await tab.evaluate(() => document.body.dataset.compared || 0));
  await tab.setInputFiles("#compare-picker", path);
  await tab.waitForFunction((n) => Number(document.body.dataset.compared || 0) > n, before);
}

describe("the comparison with another file, as d88 diff makes it", () => {
  usePage();

  test("on pairs of one difference each: d88 diff's facts, its word and counts, and a cell for each sector", async () => {
    const tab = await open(serverUrl);
    const a = writeImage("compare-a.d88", base());
    await drop(tab, a);
    for (const [what, make] of pairs) {
      const b = writeImage(`compare-${what.replace(/\W+/g, "-")}.d88`, make());
      await compare(tab, b);
      const native = spawnSync(d88, ["diff", "--json", "--bytes", a, b]);
      const expected = JSON.parse(native.stdout.toString());
      const shown = JSON.parse(await tab.$eval("#compare-side", (side) => side.dataset.diff));
      assert.deepEqual(shown, expected, what);
      const pair = expected.disks[0];
      assert.equal(await tab.textContent("#compare-summary"),
                   w.compareSummary(0, b.split("/").pop(), 0, w.compareWords[pair.summary], pair.summary === "different" ? pair : null), what);
      const kinds = await tab.$$eval("#compare-map .cell", (cells) => cells.map((c) => c.classList[1]));
      const counted = Object.fromEntries(Object.keys(w.compareLegend).map((k) => [k, kinds.filter((x) => x === k).length]));
      assert.deepEqual(counted, cellsOf(pair, 30), what);
      assert.equal(await tab.$$eval("#compare-lines li", (lis) => lis.length),
                   pair.header.length + pair.tracksOnlyInA.length + pair.tracksOnlyInB.length, what);
    }
    assert.deepEqual(tab.errors, []);
    await closeTab(tab);
  });

  test("a differing sector's bytes of both files, side by side, the differing ones marked; another file with no disk", async () => {
    const tab = await open(serverUrl);
    await drop(tab, writeImage("bytes-a.d88", base()));
    const b = base();
    const data = 0x2b0 + 3 * (16 + 256) + 16;
    b[data + 0x21] ^= 0x5a;
    b[data + 0x22] ^= 0x5a;
    await compare(tab, writeImage("bytes-b.d88", b));
    await tab.click("#compare-map button.cell.other-data");
    await tab.waitForSelector("#compare-bytes:not([hidden])");
    const marked = await tab.$$eval("#compare-bytes mark", (marks) => marks.map((m) => m.textContent));
    const hex = (byte) => byte.toString(16).padStart(2, "0");
    assert.deepEqual(marked, [hex(b[data + 0x21] ^ 0x5a), hex(b[data + 0x22] ^ 0x5a), hex(b[data + 0x21]), hex(b[data + 0x22])]);
    assert.equal(await tab.$$eval("#compare-bytes tbody tr", (rows) => rows.length), 16);
    // Three files at once: the first is read, and no other compared.
    await tab.evaluate(() => {
      const transfer = new DataTransfer();
      for (const name of ["one.d88", "two.d88", "three.d88"]) transfer.items.add(new File([new Uint8Array(10)], name));
      document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    await tab.waitForSelector(`body[data-run="${++tab.runs}"]`);
    assert.match(await tab.textContent("#message"), new RegExp(`${w.onlyFirst(3, true, "one.d88").replace(/[.()]/g, "\\$&")}$`));
    await drop(tab, writeImage("bytes-a.d88", base()));
    await compare(tab, writeImage("nothing.d88", Buffer.alloc(10)));
    assert.equal(await tab.textContent("#compare-summary"), w.compareNotOpened("nothing.d88"));
    assert.equal(await tab.isHidden("#compare-view"), true);
    await closeTab(tab);
  });
});
