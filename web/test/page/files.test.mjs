// The files, listings and hashes to take away, and where they stand.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { closeTab, d88ls, drop, makeImage, open, scratch, seedImage, serverUrl, top, usePage, w } from "./harness.mjs";

describe("the files, listings and hashes to take away, and where they stand", () => {
  usePage();

  test("the hashes of the file and of each disk, as d88ls gives them, each copied by its button", async () => {
    const tab = await open(serverUrl, { permissions: ["clipboard-read", "clipboard-write"] });
    const wrong = [];
    for (const image of [makeImage("sample"), seedImage("truncated"), seedImage("three-disks")]) {
      const [file] = JSON.parse(spawnSync(d88ls, ["--hashes", "--json", image]).stdout.toString()).files;
      await drop(tab, image);
      await tab.waitForFunction(() => document.body.dataset.hashesRun === document.body.dataset.run);
      const rows = await tab.$$eval("#hashes tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => {
        const code = td.querySelector("code");
        return code ? code.textContent : td.textContent;
      })));
      const size = (d) => (d.clipped ? w.hashSize(d.size.toLocaleString("en-US"), d.statedSize.toLocaleString("en-US"))
        : d.size.toLocaleString("en-US"));
      const want = [...file.disks.map((d) => [w.hashOfDisk(d.index), size(d), d.crc32, d.md5, d.sha1, d.dataSha1 ?? "-"]),
                    [w.hashOfFile, size(file), file.crc32, file.md5, file.sha1, "-"]];
      if (JSON.stringify(rows) !== JSON.stringify(want)) wrong.push(`${image}: ${JSON.stringify(rows)}`);
    }
    assert.deepEqual(wrong, []);
    await tab.click("#hashes-of summary");
    await tab.click(`button[aria-label="${w.copyLabel("SHA-1", w.hashOfDisk(1))}"]`);
    await tab.waitForFunction(() => document.getElementById("copied").textContent !== "");
    assert.equal(await tab.textContent("#copied"), w.copied("SHA-1", w.hashOfDisk(1)));
    assert.equal(await tab.evaluate(() => navigator.clipboard.readText()),
                 await tab.textContent("#hashes tbody tr:nth-child(2) td:nth-child(5) code"));
    await closeTab(tab);
  });

  test("the listing to take away: the bytes of d88ls and d88ls --json for the shown disk", async () => {
    const damaged = makeImage("damaged");
    const tab = await open(serverUrl);
    await drop(tab, damaged);
    const d88ls = join(top, "build", "d88ls");
    for (const [words, args] of [[w.listingText, [damaged, "0"]], [w.listingJson, ["--json", damaged, "0"]]]) {
      const native = spawnSync(d88ls, args);
      assert.equal(native.status, 0, native.stderr.toString());
      const [download] = await Promise.all([tab.waitForEvent("download"), tab.click(`#listing-links a:text-is("${words}")`)]);
      const saved = join(scratch, download.suggestedFilename());
      await download.saveAs(saved);
      assert.deepEqual(readFileSync(saved), native.stdout, words);
    }
    assert.match(await tab.getAttribute(`#listing-links a:text-is("${w.listingJson}")`, "download"), /^damaged-disk0-listing\.json$/);
    assert.equal(await tab.textContent("#listing-links"), `${w.listingLinks(0)}${w.listingText}${w.joint}${w.listingJson}${w.end}`);
    await closeTab(tab);
  });

  test("the shown disk as a flat sector image: d88 export's bytes, or its lines and no image where it refuses", async () => {
    const d88 = join(top, "build", "d88");
    const tab = await open(serverUrl);
    // The sample, of one regular geometry: the image d88 export writes.
    const sample = makeImage("sample");
    const flat = join(scratch, "sample-native.img");
    const native = spawnSync(d88, ["export", sample, flat]);
    assert.equal(native.status, 0, native.stderr.toString());
    await drop(tab, sample);
    const link = `#flat-image a:text-is("${w.flatLink("40 x 2 x 5 x 1,024")}")`;
    assert.equal(await tab.getAttribute(link, "download"), "sample-disk0.img");
    const [download] = await Promise.all([tab.waitForEvent("download"), tab.click(link)]);
    const saved = join(scratch, "sample-page.img");
    await download.saveAs(saved);
    assert.deepEqual(readFileSync(saved), readFileSync(flat));
    // The damaged image: no image, and d88 export's own lines.
    const damaged = makeImage("damaged");
    const refused = spawnSync(d88, ["export", damaged, join(scratch, "damaged.img")]);
    assert.equal(refused.status, 1);
    const lines = refused.stderr.toString().trimEnd().split("\n").slice(0, -1)
      .map((line) => line.replace(`d88 export: ${damaged} `, "d88 export: "));
    await drop(tab, damaged);
    assert.equal(await tab.$$eval("#flat-image a", (links) => links.length), 0);
    assert.equal(await tab.textContent("#flat-image"), w.flatRefused(0, "40 x 2 x 5 x 1,024", lines.length));
    assert.deepEqual(await tab.$$eval("#flat-lines li", (items) => items.map((li) => li.textContent)), lines);
    await closeTab(tab);
  });

  test("files first: beside the map on a wide window and in view while it scrolls, before it on a narrow one", async () => {
    const sample = makeImage("sample");
    const wide = await open(serverUrl);
    await drop(wide, sample);
    const box = (tab, selector) => tab.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; });
    const [files, map] = [await box(wide, "#files"), await box(wide, "#map")];
    assert.ok(files.left >= map.right, `the files (from ${files.left} px) beside the map (to ${map.right} px)`);
    assert.ok(files.top < 1000, `the files start at ${files.top} px`);
    // Down at the map's last rows, the files are still in the window.
    await wide.$eval('.row[data-track="70"]', (row) => row.scrollIntoView());
    const scrolled = await box(wide, "#files-heading");
    assert.ok(scrolled.top >= 0 && scrolled.top < 1000, `the files' heading at ${scrolled.top} px after the map scrolled`);
    // Choosing a file outlines its cells; the files stay where they were.
    await wide.click('#files button:text-is("MUS12")');
    assert.equal(await wide.$$eval("#map .cell.chosen-file", (cells) => cells.length), 2);
    assert.ok((await box(wide, '#files button:text-is("MUS12")')).top < 1000, "the chosen file is still in view");
    // From the top of the page, choosing a file brings its cells into view.
    await wide.evaluate(() => window.scrollTo(0, 0));
    await wide.click('#files button:text-is("MUS11")');
    const chosen = await box(wide, "#map .cell.chosen-file");
    const height = await wide.evaluate(() => window.innerHeight);
    assert.ok(chosen.top >= 0 && chosen.bottom <= height, `MUS11's first cell at ${chosen.top} px of ${height}`);
    // Clear of the line that stays at the window's foot.
    const line = await box(wide, "#detail");
    assert.ok(chosen.bottom <= line.top, `MUS11's first cell ends at ${chosen.bottom} px, the line at the foot starts at ${line.top}`);
    await closeTab(wide);
    const narrow = await open(serverUrl, { viewport: { width: 390, height: 844 } });
    await drop(narrow, sample);
    assert.ok((await box(narrow, "#files")).bottom < (await box(narrow, "#map")).top, "on a narrow window the files come first");
    await closeTab(narrow);
  });
});
