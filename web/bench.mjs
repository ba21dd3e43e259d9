// How long the page takes from a dropped sample image to the zip being
// ready, against a native dorvak run of the same image on the same machine,
// as a ratio of medians, and to its map being drawn; the page's size, and
// how long it takes to load. On each crafted file, the longest time a 10 ms
// heartbeat of the page waited while the file was drawn, the map scrolled
// to its middle, a cell clicked, a file outlined and a search made. With an IMAGE, also how long that
// image takes from being chosen to its map (and its cut) being shown.
// Needs web/build.sh and the native build in build/.
//   node web/bench.mjs [RUNS, default 20] [IMAGE]
import { spawnSync } from "node:child_process";
import { mkdtempSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { findChromium } from "./chromium.mjs";
import * as crafted from "./test/crafted.mjs";

const top = join(dirname(fileURLToPath(import.meta.url)), "..");
const html = join(top, "build-web", "dorvak.html");
const runs = Number(process.argv[2] || 20);
const extra = process.argv[3];
const scratch = mkdtempSync(join(tmpdir(), "dorvak-bench-"));
const sample = join(scratch, "sample.d88");
spawnSync(join(top, "build", "make_d88"), ["sample", sample]);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const nativeMs = [];
for (let i = 0; i < runs; ++i) {
  const work = mkdtempSync(join(scratch, "native-"));
  const started = process.hrtime.bigint();
  spawnSync(join(top, "build", "dorvak"), [sample], { cwd: work });
  nativeMs.push(Number(process.hrtime.bigint() - started) / 1e6);
}

const browser = await chromium.launch({ executablePath: findChromium() });
const page = await browser.newPage();
// From the start of a load to the page's being ready for a file.
const loadMs = [];
for (let i = 0; i < runs; ++i) {
  await page.goto(pathToFileURL(html).href);
  await page.waitForSelector("body[data-ready=true]");
  loadMs.push(Number(await page.evaluate(() => document.body.dataset.readyMs)));
}
const zipMs = [];
const mapMs = [];
for (let i = 1; i <= runs; ++i) {
  // The page readies a worker for the next file; a person's next file comes
  // later than that, so each run gives it the time to.
  await page.waitForTimeout(300);
  await page.setInputFiles("#picker", sample);
  await page.waitForSelector(`body[data-run="${i}"]`);
  zipMs.push(Number(await page.evaluate(() => document.body.dataset.zipMs)));
  mapMs.push(Number(await page.evaluate(() => document.body.dataset.runMs)));
}
let run = runs;
const extraMs = [];
for (let i = 1; extra && i <= Math.min(runs, 5); ++i) {
  await page.waitForTimeout(300);
  await page.setInputFiles("#picker", extra);
  await page.waitForSelector(`body[data-run="${++run}"]`, { timeout: 120000 });
  extraMs.push(Number(await page.evaluate(() => document.body.dataset.runMs)));
}

// The longest wait of a 10 ms heartbeat of the page during `action`.
await page.evaluate(() => {
  window.beat = { last: performance.now(), longest: 0 };
  setInterval(() => {
    const now = performance.now();
    window.beat.longest = Math.max(window.beat.longest, now - window.beat.last);
    window.beat.last = now;
  }, 10);
});
async function longestWait(action) {
  await page.evaluate(() => { window.beat.longest = 0; window.beat.last = performance.now(); });
  await action();
  // The heartbeat's next beat tells of the last task of the action.
  await page.waitForTimeout(50);
  return page.evaluate(() => window.beat.longest);
}
const heartbeats = [];
for (const [name, make] of Object.entries({ distinct: crafted.distinct, converging: crafted.converging, crowded: crafted.crowded })) {
  const path = join(scratch, `${name}.d88`);
  writeFileSync(path, make());
  const waits = {};
  waits.draw = await longestWait(async () => {
    await page.setInputFiles("#picker", path);
    await page.waitForSelector(`body[data-run="${++run}"]`, { timeout: 120000 });
  });
  // The middle cell of the middle row, found in the page (a handle for
  // every cell would itself hold up the page's thread): scrolled to, then
  // clicked.
  const middle = await page.evaluate(() => {
    const rows = [...document.querySelectorAll("#map .row[data-track]")].filter((row) => row.querySelector(".cell"));
    const row = rows[Math.floor(rows.length / 2)];
    const column = Math.floor(row.querySelectorAll(".cell").length / 2);
    return `#map .row[data-track="${row.dataset.track}"] .cell[data-column="${column}"]`;
  });
  waits.scroll = await longestWait(() => page.$eval(middle, (cell) => cell.scrollIntoView({ block: "center" })));
  waits.click = await longestWait(async () => {
    await page.click(middle);
    await page.waitForSelector("#sector:not([hidden])");
  });
  // The files stand where the bytes were, once they are closed.
  await page.click("#close-sector");
  waits.outline = await longestWait(() => page.click("#files tbody tr:nth-child(6) button"));
  waits.search = await longestWait(async () => {
    await page.fill("#find", "00 01 02 03");
    await page.click("#find-form button[type=submit]");
    await page.waitForFunction(() => /\d/.test(document.getElementById("found").textContent), null, { timeout: 120000 });
  });
  heartbeats.push(`${name} (${statSync(path).size} bytes): ` +
                  Object.entries(waits).map(([what, ms]) => `${what} ${ms.toFixed(0)} ms`).join(", "));
}
await browser.close();

console.log(`page: ${statSync(html).size} bytes`);
console.log(`page, load to ready, median of ${runs}: ${median(loadMs).toFixed(1)} ms`);
console.log(`native dorvak, median of ${runs}: ${median(nativeMs).toFixed(1)} ms`);
console.log(`page, drop to zip ready, median of ${runs}: ${median(zipMs).toFixed(1)} ms`);
console.log(`ratio page / native: ${(median(zipMs) / median(nativeMs)).toFixed(1)}`);
console.log(`page, drop to map drawn, median of ${runs}: ${median(mapMs).toFixed(1)} ms`);
console.log("longest wait of a 10 ms heartbeat:");
for (const line of heartbeats) console.log(`  ${line}`);
if (extra) {
  console.log(`${extra}: ${statSync(extra).size} bytes, chosen to map shown, median of ${extraMs.length}: ${median(extraMs).toFixed(1)} ms`);
}
