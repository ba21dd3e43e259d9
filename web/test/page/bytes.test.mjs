// A sector's bytes and a file's, as hex, ASCII and Shift-JIS.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { buildDisk, closeTab, drop, layoutTracks, open, serverUrl, usePage, w, writeImage } from "./harness.mjs";

describe("a sector's bytes and a file's, as hex, ASCII and Shift-JIS", () => {
  usePage();

  test("a sector's bytes: hex, ASCII and Shift-JIS, from a click or the keyboard", async () => {
    // Sector (0,0,1,1) holds "ABC", then Shift-JIS for ディスク, then zeros;
    // track 1's R 16 is of N 4, 2,048 bytes.
    const text = Buffer.from([0x41, 0x42, 0x43, 0x83, 0x66, 0x83, 0x42, 0x83, 0x58, 0x83, 0x4e]);
    const image = buildDisk({ tracks: layoutTracks(2, 16, 1, (s, t) => ({ ...s, fill: 0, n: t === 1 && s.r === 16 ? 4 : 1 })) });
    image.set(text, 0x2b0 + 16);
    const tab = await open(serverUrl);
    await drop(tab, writeImage("text.d88", image));
    // A file's bytes first: Escape from a sector opened after them returns
    // to the sector's cell, not to the file.
    await tab.click(`#files button[aria-label="${w.showBytes("DRIVER")}"]`);
    await tab.waitForSelector('#sector[data-file="DRIVER"]');
    await tab.click('.row[data-track="0"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector[data-track] table");
    const first = await tab.$$eval("#sector tbody tr:first-child td", (tds) => tds.map((td) => td.textContent));
    assert.deepEqual(await tab.$$eval("#sector thead th", (ths) => ths.map((th) => th.textContent)), w.bytesColumns);
    assert.equal(first[0], "0000");
    assert.match(first[1], /^41 42 43 83 66 83 42 83 58 83 4e 00 00 00 00 00$/);
    assert.equal(first[2], "ABC.f.B.X.N.....");
    assert.match(first[3], /^ABCディスク/);
    assert.equal(await tab.$$eval("#sector tbody tr", (trs) => trs.length), 16);
    assert.equal(await tab.textContent("#sector-bytes p"), w.sectorHeading({ track: 0, position: 0 }, { c: 0, h: 0, r: 1, n: 1 }, "256",
                                                                         "256", "256", "0x00", w.states.whole, []));
    // The bytes are in view and have the focus; they are no live region, and
    // one short sentence is what is announced.
    assert.equal(await tab.evaluate(() => document.activeElement.id), "sector-bytes");
    assert.equal(await tab.getAttribute("#sector", "aria-live"), null);
    assert.equal(await tab.textContent("#detail"), w.sectorShown(0, w.ordinal(1), null));
    // Heard once, from the one live region; the line at the map's foot, which
    // names each cell the focus moves to, is none, so a cell is heard once.
    assert.equal(await tab.textContent("#heard"), w.sectorShown(0, w.ordinal(1), null));
    assert.equal(await tab.getAttribute("#detail", "aria-live"), null);
    const inView = await tab.$eval("#sector", (e) => e.getBoundingClientRect().top < window.innerHeight);
    assert.ok(inView, "the sector's bytes are in the window");
    // The keyboard: Escape returns to the cell, one step right and Enter shows the next sector.
    await tab.keyboard.press("Escape");
    assert.deepEqual(await tab.evaluate(() => [document.activeElement.parentElement.dataset.track, document.activeElement.dataset.r]), ["0", "1"]);
    await tab.keyboard.press("ArrowRight");
    await tab.keyboard.press("Enter");
    await tab.waitForFunction(() => document.getElementById("sector").dataset.position === "1");
    // Space shows a sector too.
    await tab.keyboard.press("Escape");
    await tab.keyboard.press("ArrowRight");
    await tab.keyboard.press(" ");
    await tab.waitForFunction(() => document.getElementById("sector").dataset.position === "2");
    // A sector of more than 1,024 bytes is shown whole.
    await tab.click('.row[data-track="1"] .cell[data-r="16"]');
    await tab.waitForFunction(() => document.getElementById("sector").dataset.track === "1");
    assert.equal(await tab.textContent("#sector-bytes p"), w.sectorHeading({ track: 1, position: 15 }, { c: 0, h: 1, r: 16, n: 4 }, "2,048",
                                                                         "2,048", "2,048", "0x00", w.states.whole, []));
    assert.equal(await tab.$$eval("#sector tbody tr", (trs) => trs.length), 128);
    const offsets = await tab.$$eval("#sector tbody td:first-child", (tds) => tds.map((td) => td.textContent));
    assert.deepEqual([offsets[1], offsets[10], offsets[127]], ["0010", "00a0", "07f0"]);
    await closeTab(tab);
  });

  test("Shift-JIS across line ends: a character split by a line's end is shown whole on its first line", async () => {
    // デ (83 66) at offsets 15 and 16, ス (83 58) at 31 and 32, then ASCII.
    const image = buildDisk({ tracks: layoutTracks(2, 16, 1, (s) => ({ ...s, fill: 0x41 })) });
    image.set([0x83, 0x66], 0x2b0 + 16 + 15);
    image.set([0x83, 0x58], 0x2b0 + 16 + 31);
    const tab = await open(serverUrl);
    await drop(tab, writeImage("split.d88", image));
    await tab.click('.row[data-track="0"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector:not([hidden]) table");
    const sjis = await tab.$$eval("#sector tbody tr", (trs) => trs.slice(0, 3).map((tr) => tr.cells[3].textContent));
    assert.deepEqual(sjis, ["A".repeat(15) + "デ", "A".repeat(14) + "ス", "A".repeat(15)]);
    await closeTab(tab);
  });

  // Nothing of an earlier file, or of the disk shown before, stays on screen:
  // a sector's or a file's bytes, the line at the map's foot, a search's hits.
  test("nothing stale: a new file or another disk puts away the bytes, the line at the foot and the hits", async () => {
    const one = buildDisk({ name: "ONE", tracks: layoutTracks(80, 5, 3) });
    const two = buildDisk({ name: "TWO", tracks: layoutTracks(40, 16, 1) });
    const both = writeImage("stale.d88", Buffer.concat([one, two]));
    const tab = await open(serverUrl);
    const views = () => tab.evaluate(() => ({ sector: document.getElementById("sector").hidden,
                                               detail: document.getElementById("detail").textContent,
                                               hits: document.querySelectorAll("#hits li").length,
                                               found: document.getElementById("found").textContent }));
    const untouched = { sector: true, detail: w.detailStart, hits: 0, found: "" };
    const wrong = [];
    for (const [what, leave] of [["a new file", () => drop(tab, both)],
                                 ["another disk", async () => {
                                   await tab.selectOption("#disk", "1");
                                   await tab.waitForSelector("body[data-map-disk='1']");
                                 }]]) {
      for (const [view, show] of [
        ["a sector's bytes", async () => {
          await tab.click('.row[data-track="12"] .cell[data-r="2"]');
          await tab.waitForSelector("#sector:not([hidden]) table");
        }],
        ["a file's bytes", async () => {
          await tab.click(`#files button[aria-label="${w.showBytes("MUS01")}"]`);
          await tab.waitForSelector('#sector[data-file="MUS01"]');
        }],
        ["a search's hits", async () => {
          await tab.fill("#find", "00 01");
          await tab.click('#find-form button[type="submit"]');
          await tab.waitForSelector("#hits li");
        }],
      ]) {
        await drop(tab, both);
        await show();
        // A pointer left on the map would name the new map's cell under it.
        await tab.mouse.move(0, 0);
        await leave();
        const got = await views();
        if (JSON.stringify(got) !== JSON.stringify(untouched)) wrong.push(`${view}, then ${what}: ${JSON.stringify(got)}`);
      }
    }
    assert.deepEqual(wrong, []);
    await closeTab(tab);
  });
});
