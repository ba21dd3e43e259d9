// How long the page takes from the sample image being set in its picker to
// the zip being ready, seen from outside the page, against native dorvak
// runs of the same image from a shell loop on the same machine (each a
// process, as a person runs it), as a ratio, and again less the browser
// driver's own round trip (the same steps on a bare page); the page's own
// count of the same, and to its map being drawn; the page's size, and how
// long it takes to load. On each crafted file, the median time from its
// being set to its map being drawn (of five), and the longest time a 10 ms
// heartbeat of the page waited while the file was drawn, the map scrolled
// to its middle, a cell clicked, a file outlined and a search made. The
// memory the browser takes on for a 16 MiB and a 1 GiB file (the sample,
// then zeros), loaded, listed, cut and hashed. With an IMAGE, also how long
// that image takes from being chosen to its map (and its cut) being shown.
// Needs web/build.sh and the native build in build/.
//   node web/bench.mjs [RUNS, default 20] [IMAGE]
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, statSync, truncateSync, writeFileSync } from "node:fs";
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

// Native dorvak: `runs` runs of a shell loop, each of 20 processes one after
// another, its time a run.
const nativeMs = [];
const work = mkdtempSync(join(scratch, "native-"));
for (let i = 0; i < runs; ++i) {
  const shell = spawnSync("bash", ["-c", 'started=$(date +%s%N); for i in $(seq 20); do "$0" "$1" >/dev/null; done; ' +
                                        'echo $(( $(date +%s%N) - started ))', join(top, "build", "dorvak"), sample], { cwd: work });
  nativeMs.push(Number(shell.stdout.toString()) / 1e6 / 20);
}

const browser = await chromium.launch({ executablePath: findChromium() });
const page = await browser.newPage();
// A page's marking a run's zip ready reaches the benchmark at once, through
// a function of its own that a watcher of the page's attributes calls, not
// by polling, whose checks wait behind the tasks the page runs next (it
// draws the map as soon as the zip is ready).
const marked = new Map();
async function watchZip(tab) {
  await tab.exposeFunction("zipMarked", (number) => {
    marked.get(number)?.();
    marked.delete(number);
  });
  await tab.addInitScript(() => {
    new MutationObserver(() => window.zipMarked(Number(document.body.dataset.zipRun)))
      .observe(document, { subtree: true, attributes: true, attributeFilter: ["data-zip-run"] });
  });
}
await watchZip(page);
// From the start of a load to the page's being ready for a file.
const loadMs = [];
for (let i = 0; i < runs; ++i) {
  await page.goto(pathToFileURL(html).href);
  await page.waitForSelector("body[data-ready=true]");
  loadMs.push(Number(await page.evaluate(() => document.body.dataset.readyMs)));
}
// Seen from outside: from the sample being set in `tab`'s picker to the
// page's marking the zip of its run `run` ready.
async function setToZip(tab, run) {
  const zipReady = new Promise((resolve) => marked.set(run, resolve));
  const started = process.hrtime.bigint();
  await tab.setInputFiles("#picker", sample);
  await zipReady;
  return Number(process.hrtime.bigint() - started) / 1e6;
}
const zipMs = [];
const zipSeenMs = [];
const mapMs = [];
for (let i = 1; i <= runs; ++i) {
  // The page readies a worker for the next file; a person's next file comes
  // later than that, so each run gives it the time to.
  await page.waitForTimeout(300);
  zipSeenMs.push(await setToZip(page, i));
  await page.waitForSelector(`body[data-run="${i}"]`);
  zipMs.push(Number(await page.evaluate(() => document.body.dataset.zipMs)));
  mapMs.push(Number(await page.evaluate(() => document.body.dataset.runMs)));
}
// The browser driver's own part of that: the same steps on a page whose
// file picker marks the body as soon as a file is set.
const bare = join(scratch, "bare.html");
writeFileSync(bare, '<!DOCTYPE html><input id="picker" type="file"><script>let n = 0; ' +
              'picker.onchange = () => { document.body.dataset.zipRun = ++n; picker.value = ""; };</script>');
const driver = await browser.newPage();
await watchZip(driver);
await driver.goto(pathToFileURL(bare).href);
const driverMs = [];
for (let i = 1; i <= runs; ++i) {
  await driver.waitForTimeout(50);
  driverMs.push(await setToZip(driver, i));
}
await driver.close();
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
// The middle of an element, where a person's pointer clicks it: the pointer's
// own events, not the browser driver's click, whose checks run in the
// page's thread too.
async function middleOf(selector) {
  const box = await page.locator(selector).first().boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}
const heartbeats = [];
mkdirSync(join(scratch, "seeds"));
spawnSync(join(top, "build", "make_d88"), ["seeds", join(scratch, "seeds")]);
spawnSync(join(top, "build", "make_d88"), ["worst", join(scratch, "worst.d88")]);
const files = { distinct: crafted.distinct, converging: crafted.converging, crowded: crafted.crowded,
                "64 disks": () => readFileSync(join(scratch, "seeds", "sixty-four-disks.d88")),
                "65,535 IDs": () => readFileSync(join(scratch, "worst.d88")) };
for (const [name, make] of Object.entries(files)) {
  const path = join(scratch, `${name.replace(/\W/g, "")}.d88`);
  writeFileSync(path, make());
  // Set and drawn five times: the longest wait of any, the median time to drawn.
  const waits = { draw: 0 };
  const drawnTimes = [];
  for (let i = 0; i < 5; ++i) {
    await page.waitForTimeout(300);
    waits.draw = Math.max(waits.draw, await longestWait(async () => {
      await page.setInputFiles("#picker", path);
      await page.waitForSelector(`body[data-run="${++run}"]`, { timeout: 120000 });
    }));
    drawnTimes.push(Number(await page.evaluate(() => document.body.dataset.runMs)));
  }
  const drawnMs = median(drawnTimes);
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
  const cell = await middleOf(middle);
  waits.click = await longestWait(async () => {
    await page.mouse.click(...cell);
    await page.waitForSelector("#sector:not([hidden])");
  });
  // The files stand where the bytes were, once they are closed.
  await page.click("#close-sector");
  const outline = await middleOf("#files tbody tr:nth-child(6) button");
  waits.outline = await longestWait(() => page.mouse.click(...outline));
  await page.fill("#find", "00 01 02 03");
  waits.search = await longestWait(async () => {
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => /\d/.test(document.getElementById("found").textContent), null, { timeout: 120000 });
  });
  heartbeats.push(`${name} (${statSync(path).size} bytes, set to map drawn ${drawnMs.toFixed(0)} ms, median of 5): ` +
                  Object.entries(waits).map(([what, ms]) => `${what} ${ms.toFixed(0)} ms`).join(", "));
}

// The memory of the browser's processes, in MiB: every process under this
// one (the browser it launched and the browser's own), as the kernel counts
// them (their resident sets).
function browserMemory() {
  const children = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const parent = Number(readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\) /, "").split(" ")[1]);
      children.set(parent, [...(children.get(parent) || []), Number(pid)]);
    } catch { /* gone */ }
  }
  let kib = 0;
  const visit = (pid) => {
    try {
      kib += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] || 0);
    } catch { /* gone */ }
    for (const child of children.get(pid) || []) visit(child);
  };
  for (const child of children.get(process.pid) || []) visit(child);
  return kib / 1024;
}
// The most the browser's memory grows while a file of `size` bytes is read,
// listed, cut and hashed in a page of its own, sampled every 20 ms.
async function memoryFor(size) {
  const path = join(scratch, `memory-${size}.d88`);
  copyFileSync(sample, path);
  truncateSync(path, size);
  const tab = await browser.newPage();
  await tab.goto(pathToFileURL(html).href);
  await tab.waitForSelector("body[data-ready=true]");
  await tab.waitForTimeout(500);
  const before = browserMemory();
  let most = before;
  const sampler = setInterval(() => { most = Math.max(most, browserMemory()); }, 20);
  await tab.setInputFiles("#picker", path);
  await tab.waitForSelector("body[data-whole-run=\"1\"]", { timeout: 600000 });
  clearInterval(sampler);
  most = Math.max(most, browserMemory());
  await tab.close();
  return most - before;
}
const memory = [];
for (const size of [16 * 2 ** 20, 2 ** 30]) memory.push([size, await memoryFor(size)]);
await browser.close();

console.log(`page: ${statSync(html).size} bytes`);
console.log(`page, load to ready, median of ${runs}: ${median(loadMs).toFixed(1)} ms`);
console.log(`native dorvak from a shell loop, median of ${runs} loops of 20: ${median(nativeMs).toFixed(2)} ms a run`);
console.log(`page, file set to zip ready seen from outside, median of ${runs}: ${median(zipSeenMs).toFixed(1)} ms`);
console.log(`ratio page / native: ${(median(zipSeenMs) / median(nativeMs)).toFixed(1)}`);
console.log(`the driver's own round trip, the same steps on a bare page, median of ${runs}: ${median(driverMs).toFixed(1)} ms`);
const pageOnly = median(zipSeenMs) - median(driverMs);
console.log(`page less the driver's round trip: ${pageOnly.toFixed(1)} ms, ratio to native ${(pageOnly / median(nativeMs)).toFixed(1)}`);
console.log(`page, file taken to zip ready as the page counts it, median of ${runs}: ${median(zipMs).toFixed(1)} ms`);
console.log(`page, drop to map drawn, median of ${runs}: ${median(mapMs).toFixed(1)} ms`);
console.log("longest wait of a 10 ms heartbeat:");
for (const line of heartbeats) console.log(`  ${line}`);
console.log("the browser's memory grown while a file is read, listed, cut and hashed:");
for (const [size, mib] of memory) console.log(`  ${size / 2 ** 20} MiB file: ${mib.toFixed(0)} MiB`);
if (extra) {
  console.log(`${extra}: ${statSync(extra).size} bytes, chosen to map shown, median of ${extraMs.length}: ${median(extraMs).toFixed(1)} ms`);
}
