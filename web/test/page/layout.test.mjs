// Look while you point: the bytes beside the map or over it, the search
// with the map, a phone's jump bar; files of any size; the smaller points.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, truncateSync } from "node:fs";
import { join } from "node:path";
import { buildDisk, closeTab, cutNatively, drop, layoutTracks, makeImage, offered, open, pick, scratch, serverUrl, usePage, w, writeImage } from "./harness.mjs";

const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };

const box = (tab, selector) => tab.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
});

describe("look while you point: the bytes beside the map or over it, the search with the map, files of any size", () => {
  usePage();

  test("on a wide window the bytes stand beside the map, which keeps its place, and close back to the cell", async () => {
    const tab = await open(serverUrl);
    await drop(tab, makeImage("sample"));
    const cell = '.row[data-track="40"] .cell[data-r="3"]';
    await tab.$eval(cell, (c) => c.scrollIntoView({ block: "center" }));
    const before = await box(tab, cell);
    await tab.click(cell);
    await tab.waitForSelector("#sector:not([hidden]) table");
    const [after, panel, map] = [await box(tab, cell), await box(tab, "#sector"), await box(tab, "#map")];
    // The map narrows for the bytes, and what wraps above it is made up by
    // the browser's scroll anchoring, to within a fraction of a pixel.
    for (const side of ["left", "right", "top", "bottom"]) {
      assert.ok(Math.abs(after[side] - before[side]) < 1, `the map has not moved: ${side} ${before[side]} -> ${after[side]}`);
    }
    assert.ok(panel.left >= map.right, `the bytes at ${panel.left} px stand right of the map, which ends at ${map.right} px`);
    assert.ok(panel.top < 1000 && panel.bottom > 0, "the bytes are in the window");
    // All three columns of the bytes are in view, with no sideways scroll and no word of one.
    for (const viewport of [{ width: 1280, height: 900 }, { width: 1920, height: 1080 }]) {
      await tab.setViewportSize(viewport);
      const fits = await tab.$eval("#sector-bytes", (e) => e.scrollWidth <= e.clientWidth && e.querySelector("table").getBoundingClientRect().right <= window.innerWidth);
      assert.ok(fits, `the byte columns fit the panel at ${viewport.width} px`);
    }
    assert.equal(await tab.$$eval("#sector-bytes .scroll-hint", (hints) => hints.length), 0);
    await tab.setViewportSize({ width: 1280, height: 1000 });
    // The files give the bytes their place, and are back when they close.
    assert.equal(await tab.isVisible("#files"), false);
    await tab.click("#close-sector");
    assert.equal(await tab.isVisible("#sector"), false);
    assert.equal(await tab.isVisible("#files"), true);
    assert.deepEqual(await tab.evaluate(() => [document.activeElement.parentElement.dataset.track, document.activeElement.dataset.r]),
                     ["40", "3"]);
    // A file's bytes too: every column within the panel's visible box at 1280 x 900.
    await tab.setViewportSize({ width: 1280, height: 900 });
    await tab.click(`#files button[aria-label="${w.showBytes("DRIVER")}"]`);
    await tab.waitForSelector("#sector:not([hidden]) table");
    const outside = await tab.$eval("#sector-bytes", (panel) => {
      const seen = panel.getBoundingClientRect();
      return [...panel.querySelectorAll("tr:first-child > *")].map((cell) => cell.getBoundingClientRect())
        .filter((cell) => cell.left < seen.left - 0.5 || cell.right > seen.right + 0.5).length;
    });
    assert.equal(outside, 0, "columns of a file's bytes out of the panel's view");
    await closeTab(tab);
  });

  test("on a phone the bytes open over the map, say their columns scroll, and close back to the cell; a bar jumps to the parts", async () => {
    const tab = await open(serverUrl, phone);
    await drop(tab, makeImage("sample"));
    // The jump bar: files, map and search, and it goes there.
    const links = await tab.$$eval("#jump a", (as) => as.map((a) => [a.textContent, a.getAttribute("href")]));
    assert.deepEqual(links, [[w.jumpFiles, "#files-heading"], [w.jumpMap, "#map-heading"], [w.jumpFind, "#find"]]);
    await tab.tap(`#jump a[href="#map-heading"]`);
    await tab.waitForFunction(() => Math.abs(document.getElementById("map-heading").getBoundingClientRect().top) < 80);
    const cell = '.row[data-track="3"] .cell[data-r="1"]';
    await tab.tap(cell);
    await tab.waitForSelector("#sector:not([hidden]) table");
    const panel = await box(tab, "#sector");
    assert.ok(panel.left >= 0 && panel.right <= 390 && panel.bottom <= 844 && panel.top > 0, `the bytes over the map: ${JSON.stringify(panel)}`);
    // The byte columns are wider than the phone: a line says so, and the
    // region that scrolls is reached from the keyboard.
    assert.equal(await tab.textContent("#sector-bytes .scroll-hint"), w.scrollHint);
    assert.ok(await tab.$eval("#sector-bytes", (e) => e.scrollWidth > e.clientWidth && e.tabIndex === 0));
    await tab.tap("#close-sector");
    assert.equal(await tab.isVisible("#sector"), false);
    assert.deepEqual(await tab.evaluate(() => [document.activeElement.parentElement.dataset.track, document.activeElement.dataset.r]),
                     ["3", "1"]);
    // Each file a card: nothing of the files' table runs off the screen.
    const widest = await tab.$$eval("#files td", (tds) => Math.max(...tds.map((td) => td.getBoundingClientRect().right)));
    assert.ok(widest <= 390, `the files' table reaches ${widest} px`);
    assert.equal(await tab.isVisible("#jump"), true);
    await closeTab(tab);
    const wide = await open(serverUrl);
    await drop(wide, makeImage("sample"));
    assert.equal(await wide.isVisible("#jump"), false, "no jump bar on a wide window");
    await closeTab(wide);
  });

  test("the search sits above the map, and its result's line is in view", async () => {
    const tab = await open(serverUrl, { viewport: { width: 1280, height: 800 } });
    await drop(tab, makeImage("sample"));
    const [form, map] = [await box(tab, "#find-form"), await box(tab, "#map")];
    assert.ok(form.bottom <= map.top, "the search is above the map");
    await tab.$eval("#map", (m) => m.scrollIntoView({ block: "end" }));
    await tab.fill("#find", "00 00");
    await tab.press("#find", "Enter");
    await tab.waitForSelector("#hits li");
    const found = await box(tab, "#found");
    assert.ok(found.top >= 0 && found.bottom <= 800, `the result's line at ${found.top} to ${found.bottom} px`);
    await closeTab(tab);
  });

  test("a file past 2 GiB is read where it lies: its files are dorvak's, and the next file waits for none of its hashing",
       async () => {
    const big = join(scratch, "big.d88");
    copyFileSync(makeImage("sample"), big);
    truncateSync(big, 2 ** 31 + 2 ** 20);
    const expected = cutNatively(big);
    const tab = await open(serverUrl);
    await pick(tab, big);
    assert.equal(Object.keys(expected.files).length, 15);
    for (const [name, bytes] of Object.entries(expected.files)) assert.deepEqual(await offered(tab, name), bytes, name);
    // The next file, given while the worker still hashes this one, waits for
    // none of it: a worker of its own reads it.
    await pick(tab, makeImage("sample"));
    assert.equal(await tab.textContent("#message"), w.lead("sample.d88", 1, false));
    await closeTab(tab);
  });

  test("a file past 256 MiB gets no copy of the whole image, which the page would hold in memory, and says so", async () => {
    const large = join(scratch, "large.d88");
    copyFileSync(makeImage("sample"), large);
    truncateSync(large, 2 ** 28 + 1);
    const tab = await open(serverUrl);
    await pick(tab, large);
    await tab.waitForSelector(`body[data-whole-run="${tab.runs}"]`);
    assert.equal(await tab.textContent("#whole-image"), w.wholeTooLarge);
    assert.equal(await tab.$$eval("#fix-lines li", (items) => items.length), 0);
    await closeTab(tab);
  });

  test("the smaller points: the picker names no file, the legend's cells are no targets, the focus survives a new file", async () => {
    const tab = await open(serverUrl);
    await drop(tab, makeImage("sample"));
    const styles = await tab.evaluate(() => ({
      picker: getComputedStyle(document.getElementById("picker")).fontSize,
      button: getComputedStyle(document.getElementById("picker"), "::file-selector-button").fontSize,
      legend: getComputedStyle(document.querySelector(".legend .cell")).cursor,
      cell: getComputedStyle(document.querySelector("#map .cell")).cursor,
    }));
    assert.deepEqual(styles, { picker: "0px", button: "15px", legend: "default", cell: "pointer" });
    // A new file dropped while a cell has the focus: the focus goes to the
    // top of the new result, not to the page.
    await tab.focus('.row[data-track="2"] .cell[data-r="2"]');
    await drop(tab, writeImage("next.d88", buildDisk({ tracks: layoutTracks(80, 5, 3) })));
    assert.equal(await tab.evaluate(() => document.activeElement.id), "summary");
    await closeTab(tab);
  });
});
