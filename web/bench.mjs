// How long the page takes from a dropped sample image to the zip being
// ready, against a native dorvak run of the same image on the same machine,
// as a ratio of medians; the page's size, and how long it takes to load.
// With an IMAGE, also how long that image takes from being chosen to its
// map (and its cut) being shown.
// Needs web/build.sh and the native build in build/.
//   node web/bench.mjs [RUNS, default 20] [IMAGE]
import { spawnSync } from "node:child_process";
import { mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { findChromium } from "./chromium.mjs";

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
const pageMs = [];
for (let i = 1; i <= runs; ++i) {
  // The page readies a worker for the next file; a person's next file comes
  // later than that, so each run gives it the time to.
  await page.waitForTimeout(300);
  await page.setInputFiles("#picker", sample);
  await page.waitForSelector(`body[data-run="${i}"]`);
  pageMs.push(Number(await page.evaluate(() => document.body.dataset.runMs)));
}
const extraMs = [];
for (let i = 1; extra && i <= Math.min(runs, 5); ++i) {
  await page.waitForTimeout(300);
  await page.setInputFiles("#picker", extra);
  await page.waitForSelector(`body[data-run="${runs + i}"]`, { timeout: 120000 });
  extraMs.push(Number(await page.evaluate(() => document.body.dataset.runMs)));
}
await browser.close();

console.log(`page: ${statSync(html).size} bytes`);
console.log(`page, load to ready, median of ${runs}: ${median(loadMs).toFixed(1)} ms`);
console.log(`native dorvak, median of ${runs}: ${median(nativeMs).toFixed(1)} ms`);
console.log(`page, drop to zip ready, median of ${runs}: ${median(pageMs).toFixed(1)} ms`);
console.log(`ratio page / native: ${(median(pageMs) / median(nativeMs)).toFixed(1)}`);
if (extra) {
  console.log(`${extra}: ${statSync(extra).size} bytes, chosen to map shown, median of ${extraMs.length}: ${median(extraMs).toFixed(1)} ms`);
}
