// The page cuts as dorvak does: the native files and lines, from any disk, and no disk told as dorvak tells it.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { buildDisk, closeTab, cutNatively, drop, expectOnlyLocalRequests, expectSameConsole, expectSameFiles, language, layoutTracks, makeImage, mapPicture, open, origin, page, pick, requests, screenshots, serverUrl, top, usePage, w, writeImage, cutRead } from "./harness.mjs";

describe("the page cuts as dorvak does: the native files and lines, from any disk, and no disk told as dorvak tells it", () => {
  usePage();

  test("served from 127.0.0.1: the sample image, dropped, gives the native files, lines and a whole summary", async () => {
    const sample = makeImage("sample");
    const expected = cutNatively(sample);
    assert.equal(expected.status, 0);
    const tab = await open(serverUrl);
    await drop(tab, sample);
    await expectSameConsole(tab, expected, "sample");
    await expectSameFiles(tab, expected, "sample");
    // 80 tracks of five good sectors, and the plan's 32 sectors outlined.
    assert.equal(await tab.$$eval("#map .row[data-track]", (rows) => rows.length), 80);
    assert.equal(await tab.$$eval("#map .cell.whole", (cells) => cells.length), 400);
    assert.equal(await tab.$$eval("#map .cell.planned", (cells) => cells.length), 32);
    assert.equal(await tab.textContent('.row[data-track="3"] .label'), "3: C 1 H 1");
    assert.equal(await tab.textContent(".row.head"), w.mapHead);
    assert.deepEqual(await tab.$$eval("#summary p", (ps) => ps.map((p) => p.textContent)), [w.cutLayout(0, 12, cutRead), w.cutWhole(0)]);
    assert.equal(await tab.textContent("#message"), w.lead("sample.d88", 1, false));
    // The drop zone, lit while the file was dragged over it, is plain again.
    assert.equal(await tab.$eval("#drop", (d) => d.classList.contains("over")), false);
    assert.equal(await tab.$eval("#message", (m) => m.classList.contains("problem")), false);
    // Each file with its size, state, download and bytes; the zip says which image and disk.
    const rows = await tab.$$eval("#files tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
    const sizes = { DRIVER: "4,096", IPL: "256", MUS03: "4,096", MUS08: "1,024" };
    assert.deepEqual(rows, Object.keys(expected.files).sort().map((name) => [name, sizes[name] || "2,048", w.outcomes.whole()[0],
                                                                            w.download(name), w.bytesButton]));
    assert.equal(await tab.textContent("#files-of"), w.filesOf(0));
    assert.equal(await tab.getAttribute("#zip", "data-name"), "sample-disk0-pieces.zip");
    // A cell tells its ID, size and the file it feeds when it takes the focus.
    await tab.focus('.row[data-track="12"] .cell[data-r="2"]');
    assert.equal(await tab.textContent("#detail"),
                 w.cellName({ c: 6, h: 0, r: 2, n: 3 }, 12, w.ordinal(2), "1,024", "1,024", "", w.states.whole) + w.readFor("MUS01"));
    if (language === "en") await mapPicture(tab, join(screenshots, "sample-map.png"));
    // Chosen, the cell shows its bytes.
    await tab.click('.row[data-track="12"] .cell[data-r="2"]');
    await tab.waitForSelector("#sector:not([hidden]) table");
    if (language === "en") await tab.locator("#sector").screenshot({ path: join(screenshots, "sector-view.png") });
    // The downloads made for this file are let go when the next is read.
    for (const link of ["#files tbody tr:first-child a", "#listing-links a"]) await tab.focus(link);
    const made = await tab.$$eval("a[data-made]", (as) => as.map((a) => a.href));
    assert.ok(made.length >= 2, `${made.length} downloads made`);
    await drop(tab, sample);
    const reachable = (urls) => tab.evaluate((all) => Promise.all(all.map((url) => fetch(url).then(() => url, () => null))), urls);
    assert.deepEqual((await reachable(made)).filter(Boolean), [], "an earlier file's downloads still held");
    expectOnlyLocalRequests(tab, origin());
    assert.deepEqual([...new Set(requests)], ["/dorvak.html"], "the server saw only the page itself");
    await closeTab(tab);
  });

  test("opened from disk: the sample image, picked, gives the native files", async () => {
    const sample = makeImage("sample");
    const tab = await open(pathToFileURL(page).href);
    await pick(tab, sample);
    const expected = cutNatively(sample);
    await expectSameConsole(tab, expected, "from disk");
    await expectSameFiles(tab, expected, "from disk");
    expectOnlyLocalRequests(tab, pathToFileURL(page).href);
    await closeTab(tab);
  });

  test("another disk: shown on demand, cut on demand, and the files say which disk", async () => {
    const first = buildDisk({ name: "ONE", tracks: layoutTracks(80, 5, 3) });
    const second = buildDisk({ name: "TWO", tracks: layoutTracks(80, 5, 3, (s) => ({ ...s, fill: 0x5a })) });
    second[0x1a] = 0x10;  // write-protected
    const both = writeImage("two-disks.d88", Buffer.concat([first, second]));
    const expected = cutNatively(writeImage("second-alone.d88", second));
    const tab = await open(serverUrl);
    await drop(tab, both);
    assert.equal(await tab.evaluate(() => document.body.dataset.cutDisk), "0");
    assert.ok(await tab.isHidden("#cut-chosen"));
    // A row for every disk; disk 1 says how its cut went once it is cut.
    const disks = () => tab.$$eval("#disks tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
    const size = first.length.toLocaleString("en-US");
    const allWhole = w.cutWords({ otherDisk: 0, damaged: 0, marked: 0, refused: 0 });
    assert.deepEqual(await disks(), [["0", "ONE", "2D", w.protection.no, size, w.noWarnings, allWhole],
                                     ["1", "TWO", "2D", w.protection.yes, size, w.noWarnings, w.notCut]]);
    await tab.selectOption("#disk", "1");
    await tab.waitForSelector("body[data-map-disk='1']");
    assert.equal(await tab.textContent("#cut-chosen"), w.cutInstead(1, 0));
    await tab.click("#cut-chosen");
    await tab.waitForSelector("body[data-cut-disk='1']");
    assert.equal((await disks())[1][6], allWhole);
    // The button is gone with the cut: the focus is on the new result.
    assert.equal(await tab.evaluate(() => document.activeElement.id), "summary");
    await expectSameFiles(tab, expected, "disk 1");
    assert.equal(await tab.getAttribute("#zip", "data-name"), "two-disks-disk1-pieces.zip");
    assert.equal(await tab.textContent("#files-of"), w.filesOf(1));
    // Choosing a file outlines its sectors.
    await tab.click('#files button:text-is("MUS03")');
    assert.equal(await tab.$$eval("#map .cell.chosen-file", (cells) => cells.length), 4);
    await tab.click('#files button:text-is("MUS12")');
    assert.deepEqual(await tab.$$eval("#map .cell.chosen-file", (cells) => cells.map((c) => c.dataset.cut)), ["MUS12", "MUS12"]);
    await tab.click('#files button:text-is("IPL")');
    assert.equal(await tab.textContent("#detail"), w.outlined("IPL", 1, 1, 1));
    const listingNames = () => tab.$$eval("#listing-links a", (links) => links.map((a) => a.download));
    assert.deepEqual(await listingNames(), ["two-disks-disk1-listing.txt", "two-disks-disk1-listing.json"]);
    // Disk 0 shown, disk 1's files: the sentence of a file outlined says both,
    // and the listing to take away is the shown disk's.
    await tab.selectOption("#disk", "0");
    await tab.waitForSelector("body[data-map-disk='0']");
    assert.deepEqual(await listingNames(), ["two-disks-disk0-listing.txt", "two-disks-disk0-listing.json"]);
    await tab.click('#files button:text-is("MUS12")');
    assert.equal(await tab.textContent("#detail"), w.outlined("MUS12", 2, 0, 1));
    // Disk 1 of another layout shown while disk 0's cut is whole: the
    // summary speaks of disk 1's tracks, and a sector shown of disk 0 goes.
    const other = buildDisk({ name: "OTHER", tracks: layoutTracks(80, 16, 1) });
    await drop(tab, writeImage("other-second.d88", Buffer.concat([first, other])));
    await tab.click('.row[data-track="0"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector[data-track] table");
    await tab.selectOption("#disk", "1");
    await tab.waitForSelector("body[data-map-disk='1']");
    assert.ok(await tab.isHidden("#sector"), "the sector of disk 0 is not shown under disk 1's map");
    assert.equal(await tab.textContent("#summary p:first-child"), w.someTracks(1, 0, 12, cutRead));
    assert.ok(await tab.isVisible("#cut-chosen"));
    // Disk 0 of another layout, cut so: its summary is styled so, and disk 1's,
    // of the plan's layout, is not.
    await drop(tab, writeImage("other-first.d88", Buffer.concat([other, first])));
    assert.equal(await tab.getAttribute("#summary", "data-layout"), "other");
    await tab.selectOption("#disk", "1");
    await tab.waitForSelector("body[data-map-disk='1']");
    assert.equal(await tab.getAttribute("#summary", "data-layout"), "plan");
    // A file of 65 disk headers: the 64 read, and the rest said to be there.
    const small = buildDisk({ tracks: { 0: [{ c: 0, h: 0, r: 1, n: 3 }] } });
    const many = writeImage("65-disks.d88", Buffer.concat([small, ...Array(64).fill(buildDisk({}))]));
    await drop(tab, many);
    assert.equal(await tab.textContent("#message"), w.lead("65-disks.d88", 64, true));
    // A new file shows its disk 0, whose cut it is: no button to cut another.
    assert.ok(await tab.isHidden("#cut-chosen"), "no cut of the earlier file's disk 1 is offered");
    await closeTab(tab);
  });

  test("no disk in the file: dorvak's sentence and nothing else; any file with a sector gets dorvak's files", async () => {
    const random = Buffer.alloc(64 * 1024);
    let x = 12345;
    for (let i = 0; i < random.length; ++i) {
      x = (x * 1103515245 + 12345) >>> 0;
      random[i] = x >>> 24;
    }
    const images = {
      "picture.d88": readFileSync(join(top, "web", "sample-map.png")),
      "random.bin": random,
      "empty.d88": Buffer.alloc(0),
      "short.d88": Buffer.alloc(687, 0x89),
      "zeros.d88": Buffer.alloc(2056),
    };
    const tab = await open(serverUrl);
    for (const [name, bytes] of Object.entries(images)) {
      const path = writeImage(name, bytes);
      const native = cutNatively(path);
      await drop(tab, path);
      const noDisk = native.err.find((line) => line.includes(" holds no D88 disk: "));
      if (noDisk) {
        assert.equal(await tab.textContent("#message"), w.noDiskSays(name) + noDisk.replace("dorvak: /image.d88 ", ""), name);
        // dorvak's own words are marked as English, the page's are the page's language.
        assert.equal(await tab.$eval("#message span[lang=en]", (span) => span.textContent), noDisk.replace("dorvak: /image.d88 ", ""), name);
        assert.equal(await tab.getAttribute("#message", "lang"), null, name);
        assert.equal(await tab.$eval("#message", (m) => m.classList.contains("problem")), true, name);
        assert.ok(await tab.isHidden("#result"), `${name}: no map and no files`);
      } else {
        await expectSameFiles(tab, native, name);
        await expectSameConsole(tab, native, name);
      }
    }
    assert.equal(await tab.textContent("#message"),
                 `${w.noDiskSays("zeros.d88")}holds no D88 disk: 2,056 bytes, no track of its first disk holds a sector`);
    // And the next file is taken as usual.
    const sample = makeImage("sample");
    await drop(tab, sample);
    await expectSameFiles(tab, cutNatively(sample), "the sample after them");
    assert.equal(await tab.textContent("#summary p:nth-child(2)"), w.cutWhole(0));
    // A file with no disk after one with a map: the map and files go.
    await drop(tab, writeImage("zeros-again.d88", images["zeros.d88"]));
    assert.ok(await tab.isHidden("#result"), "no map and no files after the sample");
    expectOnlyLocalRequests(tab, origin());
    await closeTab(tab);
  });

  test("a worker that fails: its file is told as not read, and the next file is read", async () => {
    const sample = makeImage("sample");
    const tab = await open(serverUrl);
    await drop(tab, sample);
    // An error nothing in the worker catches, as a module that runs out of
    // memory throws; the spare worker has no file and says nothing.
    for (const worker of tab.workers()) {
      await worker.evaluate(() => setTimeout(() => { throw new Error("out of memory"); }));
    }
    await tab.waitForFunction(() => document.body.dataset.status === "-1");
    assert.match(await tab.textContent("#message"), new RegExp(`^${w.notRead("sample.d88", ".*out of memory")}$`.replace(/\./, "\\.")));
    assert.ok(await tab.$eval("#message", (m) => m.classList.contains("problem")));
    await drop(tab, sample);
    await expectSameFiles(tab, cutNatively(sample), "the next file");
    // The errors thrown here are the only script errors.
    assert.deepEqual(tab.errors.filter((e) => e !== "out of memory"), []);
    tab.errors = [];
    await closeTab(tab);
  });
});
