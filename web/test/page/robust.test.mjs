// Never frozen, never raced: crafted files, newer files, several at once.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { closeTab, cutNatively, drop, expectSameFiles, makeImage, open, pick, serverUrl, usePage, w, writeImage } from "./harness.mjs";
import { converging, crowded, distinct } from "../crafted.mjs";

describe("never frozen, never raced: crafted files, newer files, several at once", () => {
  usePage();

  test("never a freeze, never a race: crafted files, a newer file, several files at once", async () => {
    const crafted = { "distinct.d88": distinct(), "converging.d88": converging() };
    const tab = await open(serverUrl);
    await tab.evaluate(() => {
      window.longest = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
      }).observe({ type: "longtask", buffered: false });
    });
    for (const [name, bytes] of Object.entries(crafted)) {
      await drop(tab, writeImage(name, bytes));
      assert.match(await tab.textContent("#message"), new RegExp(`^${name.replace(".", "\\.")}`));
      // Tracks whose walks start alike are drawn once (this map had 42,673
      // elements when each was drawn in full).
      const elements = await tab.$$eval("#map *", (all) => all.length);
      assert.ok(elements < 10000, `${name}: the map has ${elements} elements`);
    }
    // About 16 MiB whose first disk has 41,984 sectors: its map is drawn
    // whole, a slice at a time; a cell in its middle opens, a file is
    // outlined and a search ends, each without a long task.
    await pick(tab, writeImage("crowded.d88", crowded()));
    assert.equal(await tab.$$eval("#map .cell", (cells) => cells.length), 164 * 256);
    const middle = '.row[data-track="82"] .cell[data-column="128"]';
    await tab.$eval(middle, (cell) => cell.scrollIntoView({ block: "center" }));
    await tab.click(middle);
    await tab.waitForSelector('#sector[data-track="82"][data-position="128"]');
    await tab.click("#close-sector");
    await tab.click(`#files button[aria-label="${w.showWhere("MUS03")}"]`);
    await tab.fill("#find", "7f 7f 7f 7f");
    await tab.press("#find", "Enter");
    await tab.waitForSelector("#hits li", { timeout: 60000 });
    const longest = await tab.evaluate(() => window.longest);
    // A bound of time, held on a machine that runs nothing else beside the
    // page (CI's own step); the clean Debian, which runs beside CI's builds
    // and checks that the page works with bookworm's Node.js, leaves it out.
    if (process.env.DORVAK_PAGE_TIMES !== "beside-builds") assert.ok(longest < 200, `the main thread stalled for ${longest} ms`);
    const heap = await tab.evaluate(() => performance.memory.usedJSHeapSize);
    assert.ok(heap < 200 * 1024 * 1024, `JS heap ${heap} bytes`);
    // A newer file wins over one still being read.
    const sample = makeImage("sample");
    const bytes = readFileSync(sample).toString("base64");
    await tab.evaluate(([big, small]) => {
      const file = (name, base64) => new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name);
      const dropFiles = (files) => {
        const transfer = new DataTransfer();
        for (const f of files) transfer.items.add(f);
        document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      };
      // A drop of no file (text, say) is no file to read.
      dropFiles([]);
      dropFiles([file("big.d88", big)]);
      // A search asked for while the newer file is read has no map to search yet.
      document.getElementById("find").value = "00";
      document.getElementById("find-form").requestSubmit();
      dropFiles([file("sample.d88", small), file("other.d88", small)]);
    }, [crafted["converging.d88"].toString("base64"), bytes]);
    tab.runs += 2;
    await tab.waitForSelector(`body[data-run="${tab.runs}"]`);
    const message = await tab.textContent("#message");
    assert.equal(message, `${w.lead("sample.d88", 1, false)} ${w.compareSecond("sample.d88", "other.d88")}`);
    // The second of two is compared with the first.
    await tab.waitForSelector("#compare-side[data-diff]");
    assert.equal(JSON.parse(await tab.$eval("#compare-side", (side) => side.dataset.diff)).summary, "same-bytes");
    await expectSameFiles(tab, cutNatively(sample), "the newer file");
    await tab.waitForTimeout(300);
    assert.match(await tab.textContent("#message"), /^sample\.d88/, "the older file never comes back");
    // Nor does any row of a map drawn before: the map is the sample's, 80 tracks of 5.
    assert.equal(await tab.$$eval("#map .cell", (cells) => cells.length), 400);
    await closeTab(tab);
  });
});
