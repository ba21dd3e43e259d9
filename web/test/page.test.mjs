// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core. Every image is also cut by the native dorvak of the build,
// and the page must give the same files, byte for byte, and the same console
// lines; its disk map must show each sector in its state and place, its
// summary must say what the disk is, and it must never freeze or mislead.
// Needs build-web/dorvak.html (web/build.sh) and the native build in build/.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { unzipSync } from "fflate";
import { chromium } from "playwright-core";
import { findChromium } from "../chromium.mjs";
import { createRequire } from "node:module";
import { buildDisk, layoutTracks } from "./d88.mjs";

const top = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const page = join(top, "build-web", "dorvak.html");
const native = join(top, "build", "dorvak");
const makeD88 = join(top, "build", "make_d88");
const d88ls = join(top, "build", "d88ls");
const screenshots = join(top, "build-web", "screenshots");
const scratch = mkdtempSync(join(tmpdir(), "dorvak-page-"));

function makeImage(kind) {
  const path = join(scratch, `${kind}.d88`);
  const made = spawnSync(makeD88, [kind, path]);
  assert.equal(made.status, 0, made.stderr.toString());
  return path;
}

// One of the fuzz seed images of make_d88, by name.
function seedImage(name) {
  const dir = join(scratch, "seeds");
  mkdirSync(dir, { recursive: true });
  const made = spawnSync(makeD88, ["seeds", dir]);
  assert.equal(made.status, 0, made.stderr.toString());
  return join(dir, `${name}.d88`);
}

function writeImage(name, bytes) {
  const path = join(scratch, name);
  writeFileSync(path, bytes);
  return path;
}

// What the native dorvak does with the image: status, console lines, files.
function cutNatively(image) {
  const work = mkdtempSync(join(scratch, "native-"));
  const run = spawnSync(native, [image], { cwd: work, env: { ...process.env, LC_ALL: "C.UTF-8" } });
  // The page's dorvak reads its image as /image.d88.
  const lines = (buffer) => buffer.toString().split("\n").filter((line) => line !== "").map((line) => line.replace(image, "/image.d88"));
  const files = Object.fromEntries(readdirSync(work).map((name) => [name, readFileSync(join(work, name))]));
  return { status: run.status, out: lines(run.stdout), err: lines(run.stderr), files };
}

let server;
let serverUrl;
let browser;
const requests = [];

before(async () => {
  mkdirSync(screenshots, { recursive: true });
  const html = readFileSync(page);
  server = createServer((request, response) => {
    requests.push(request.url);
    if (request.url === "/" || request.url === "/dorvak.html") {
      response.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(html);
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  serverUrl = `http://127.0.0.1:${server.address().port}/dorvak.html`;
  browser = await chromium.launch({ executablePath: findChromium() });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A fresh page at `url`, which records every request it makes.
async function open(url, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 1000 }, ...options });
  const tab = await context.newPage();
  tab.seen = [];
  tab.errors = [];
  tab.on("request", (request) => tab.seen.push(request.url()));
  tab.on("pageerror", (error) => tab.errors.push(error.message));
  await tab.goto(url);
  await tab.waitForSelector("body[data-ready=true]");
  tab.runs = 0;
  return tab;
}

// Drops the file on the page, as a user dragging it from a file manager.
async function drop(tab, path) {
  const bytes = readFileSync(path).toString("base64");
  const name = path.split("/").pop();
  await tab.evaluate(async ([name, bytes]) => {
    // Decoded off the main thread's hot path: a byte-by-byte decode of a
    // megabyte here would itself be a long task of the page.
    const data = new Uint8Array(await (await fetch(`data:application/octet-stream;base64,${bytes}`)).arrayBuffer());
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], name));
    const target = document.getElementById("drop");
    target.dispatchEvent(new DragEvent("dragover", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    target.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, bytes]);
  await tab.waitForSelector(`body[data-run="${++tab.runs}"]`);
}

// Chooses the file with the page's file picker.
async function pick(tab, path) {
  await tab.setInputFiles("#picker", path);
  await tab.waitForSelector(`body[data-run="${++tab.runs}"]`);
}

async function consoleLines(tab) {
  return tab.$$eval("#console span", (spans) => spans.map((s) => ({ stream: s.className, text: s.textContent.trimEnd() })));
}

async function download(tab, click) {
  const [file] = await Promise.all([tab.waitForEvent("download"), click()]);
  return readFileSync(await file.path());
}

// What a link of the page offers: the bytes behind its URL, once a user
// has reached the link (its URL is made then).
async function offered(tab, name) {
  const base64 = await tab.$eval(`#files a[download="${name}"]`, async (a) => {
    a.focus();
    const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
    return btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(""));
  });
  return Buffer.from(base64, "base64");
}

// The page's fifteen files, one by one and from the zip, must be the native
// ones. Chromium holds back a page's downloads after ten in a row, so one
// single file and the zip are downloaded as a user would, and every single
// file is also read from what its link offers.
async function expectSameFiles(tab, expected, what) {
  const names = await tab.$$eval("#files a[download]", (links) => links.map((a) => a.download));
  assert.deepEqual([...names].sort(), Object.keys(expected.files).sort(), `${what}: the files offered`);
  const first = await download(tab, () => tab.click(`#files a[download="${names[0]}"]`));
  assert.ok(first.equals(expected.files[names[0]]), `${what}: ${names[0]} downloaded`);
  for (const name of names) {
    assert.ok((await offered(tab, name)).equals(expected.files[name]), `${what}: ${name} offered singly`);
  }
  const zip = unzipSync(await download(tab, () => tab.click("#zip")));
  assert.deepEqual(Object.keys(zip).sort(), Object.keys(expected.files).sort(), `${what}: the zip's files`);
  for (const [name, bytes] of Object.entries(zip)) {
    assert.ok(Buffer.from(bytes).equals(expected.files[name]), `${what}: ${name} in the zip`);
  }
}

async function expectSameConsole(tab, expected, what) {
  const lines = await consoleLines(tab);
  assert.deepEqual(lines.filter((l) => l.stream === "out").map((l) => l.text), expected.out, `${what}: progress lines`);
  assert.deepEqual(lines.filter((l) => l.stream === "err").map((l) => l.text), expected.err, `${what}: damage lines`);
  assert.equal(await tab.evaluate(() => Number(document.body.dataset.status)), expected.status, `${what}: status`);
}

// The state of the map cell of sector (c,h,r) in track `track`.
async function cellState(tab, track, c, h, r) {
  return tab.$eval(`.row[data-track="${track}"]`, (row, [c, h, r]) => {
    const cell = [...row.querySelectorAll(".cell")].find(
      (x) => Number(x.dataset.c) === c && Number(x.dataset.h) === h && Number(x.dataset.r) === r);
    return cell ? cell.dataset.state : "none";
  }, [c, h, r]);
}

// Closes a page after its test, which no script error may have marred.
async function closeTab(tab) {
  const errors = tab.errors;
  await tab.context().close();
  assert.deepEqual(errors, [], "no script error");
}

function expectOnlyLocalRequests(tab, origin) {
  const elsewhere = tab.seen.filter((url) => !url.startsWith(origin) && !/^(data|blob):/.test(url));
  assert.deepEqual(elsewhere, [], "no request leaves the page's own origin");
  assert.deepEqual(tab.errors, [], "no script error");
}

// The text of the map cell of sector (c,h,r) in track `track`, as hover and focus show it.
async function cellText(tab, track, r) {
  return tab.$eval(`.row[data-track="${track}"] .cell[data-r="${r}"]`, (cell) => cell.getAttribute("aria-label"));
}

const origin = () => `http://127.0.0.1:${server.address().port}/`;

// axe-core's verdict on the page as it stands: the rules it breaks, with
// where, or none.
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
async function accessibilityViolations(tab) {
  await tab.evaluate(axeSource);
  return tab.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.length} (${v.nodes.slice(0, 2).map((n) => n.target.join(" ")).join(", ")})`));
}

describe("the page", () => {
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
    assert.equal(await tab.textContent(".row.head"), "track: cells in stored order, each its R");
    assert.deepEqual(await tab.$$eval("#summary p", (ps) => ps.map((p) => p.textContent)), [
      "Disk 0: the 12 tracks the cut reads hold sectors 1 to 5 of 1,024 bytes (N 3), the layout the cut reads.",
      "Disk 0 was cut: all fifteen pieces were cut whole."]);
    assert.equal(await tab.textContent("#message"), "sample.d88: 1 disk.");
    // The drop zone, lit while the file was dragged over it, is plain again.
    assert.equal(await tab.$eval("#drop", (d) => d.classList.contains("over")), false);
    assert.equal(await tab.$eval("#message", (m) => m.classList.contains("problem")), false);
    // Each file with its size, state, download and bytes; the zip says which image and disk.
    const rows = await tab.$$eval("#files tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
    const sizes = { DRIVER: "4,096", IPL: "256", MUS03: "4,096", MUS08: "1,024" };
    assert.deepEqual(rows, Object.keys(expected.files).sort().map((name) => [name, sizes[name] || "2,048", "whole", `download ${name}`, "bytes"]));
    assert.equal(await tab.textContent("#files-of"), "The fifteen files of disk 0, the disk dorvak cuts.");
    assert.equal(await tab.getAttribute("#zip", "data-name"), "sample-disk0-pieces.zip");
    // A cell tells its ID, size and the file it feeds when it takes the focus.
    await tab.focus('.row[data-track="12"] .cell[data-r="2"]');
    assert.match(await tab.textContent("#detail"), /^R 2: \(6,0,2,3\) in track 12, stored 2nd: 1,024 of 1,024 bytes; read for MUS01$/);
    await tab.locator("#map").screenshot({ path: join(screenshots, "sample-map.png") });
    // Chosen, the cell shows its bytes.
    await tab.click('.row[data-track="12"] .cell[data-r="2"]');
    await tab.waitForSelector("#sector:not([hidden]) table");
    await tab.locator("#sector").screenshot({ path: join(screenshots, "sector-view.png") });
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

  test("a damaged image: each damage in its state and place, the native lines, and damaged files named", async () => {
    const damaged = makeImage("damaged");
    const expected = cutNatively(damaged);
    assert.equal(expected.err.length, 3);
    const tab = await open(serverUrl);
    await drop(tab, damaged);
    await expectSameConsole(tab, expected, "damaged");
    await expectSameFiles(tab, expected, "damaged");
    const cases = [
      { what: "the missing sector, drawn in its place", track: 12, r: 2, state: "missing" },
      { what: "the sector before it", track: 12, r: 1, state: "whole" },
      { what: "the 512-byte sector", track: 22, r: 4, state: "short" },
      { what: "the header with a count of 0", track: 32, r: 2, state: "unreachable" },
      { what: "a sector after it", track: 32, r: 5, state: "unreachable" },
      { what: "the sector before it", track: 32, r: 1, state: "whole" },
    ];
    const wrong = [];
    for (const c of cases) {
      const state = await cellState(tab, c.track, c.track >> 1, c.track & 1, c.r);
      if (state !== c.state) wrong.push(`${c.what} (track ${c.track}, R ${c.r}): ${state}, not ${c.state}`);
    }
    assert.deepEqual(wrong, []);
    // The missing cell stands between R 1 and R 3 of its row.
    const order = await tab.$$eval('.row[data-track="12"] .cell', (cells) => cells.map((c) => c.dataset.r));
    assert.deepEqual(order, ["1", "2", "3", "4", "5"]);
    // The short sector's size is told against the size its N implies.
    assert.match(await cellText(tab, 22, 4), /: 512 of 1,024 bytes; read for MUS05$/);
    await tab.focus('.row[data-track="22"] .cell[data-r="4"]');
    await tab.keyboard.press("Enter");
    await tab.waitForFunction(() => document.getElementById("sector").dataset.position === "3");
    assert.equal(await tab.textContent("#sector p"), "Track 22, sector 4: ID (C 11, H 0, R 4, N 3); 512 bytes stored " +
                 "(N 3 means 1,024), 512 in the file; status 0x00; short");
    assert.match(await tab.textContent("#summary"), /damaged \(MUS01, MUS05, MUS07\)/);
    assert.equal(await tab.textContent("#disks tbody tr td:last-child"), "cut: 3 damaged");
    const states = await tab.$$eval("#files tbody tr", (trs) => Object.fromEntries(trs.map((tr) => [tr.cells[0].textContent, tr.cells[2].textContent])));
    assert.equal(states.MUS05, "damaged: sector (11,0,4,3) of track 22 came up short: 512 of 1024 bytes");
    assert.equal(states.MUS04, "whole");
    // A file's own bytes: the native file's, each sector marked where it
    // starts, and the zeros of what the cut could not read shown as such.
    const views = [
      { name: "MUS01", heading: "MUS01 of disk 0: 2,048 bytes; bytes 1,024 to 2,047 are zeros: the cut could not read them.",
        marks: ["sector (6,0,1,3) of track 12", "sector (6,0,2,3) of track 12; zeros from byte 1,024 on: the cut could not read them"],
        zeros: 64 },
      { name: "MUS05", heading: "MUS05 of disk 0: 2,048 bytes; bytes 1,536 to 2,047 are zeros: the cut could not read them.",
        marks: ["sector (11,0,3,3) of track 22", "sector (11,0,4,3) of track 22",
                "zeros from byte 1,536 on: the cut could not read them"], zeros: 32 },
      { name: "IPL", heading: "IPL of disk 0: 256 bytes, every one read from the disk.",
        marks: ["sector (2,1,1,3) of track 5, from its byte 768"], zeros: 0 },
    ];
    const seen = [];
    for (const v of views) {
      await tab.click(`#files button[aria-label="show the bytes of ${v.name}"]`);
      await tab.waitForFunction((name) => document.getElementById("sector").dataset.file === name, v.name);
      const got = await tab.evaluate(() => {
        const panel = document.getElementById("sector");
        const hex = [...panel.querySelectorAll("tbody tr:not(.mark)")].map((tr) => tr.cells[1].textContent.replaceAll(" ", "")).join("");
        return { heading: panel.querySelector("p").textContent, hex,
                 marks: [...panel.querySelectorAll("tr.mark")].map((tr) => tr.textContent),
                 zeros: panel.querySelectorAll("tr.zeros").length };
      });
      seen.push({ name: v.name, heading: got.heading, marks: got.marks, zeros: got.zeros, same: got.hex === expected.files[v.name].toString("hex") });
    }
    assert.deepEqual(seen, views.map((v) => ({ ...v, same: true })));
    assert.equal(await tab.textContent("#detail"), "The bytes of IPL are shown below the map; Escape returns to the file.");
    await tab.keyboard.press("Escape");
    assert.equal(await tab.evaluate(() => document.activeElement.getAttribute("aria-label")), "show the bytes of IPL");
    expectOnlyLocalRequests(tab, origin());
    await closeTab(tab);
  });

  test("error and deleted-data marks: their own states, and the files they feed named", async () => {
    const marked = seedImage("marked");
    const expected = cutNatively(marked);
    const tab = await open(serverUrl);
    await drop(tab, marked);
    await expectSameConsole(tab, expected, "marked");
    assert.equal(await cellState(tab, 22, 11, 0, 4), "error-marked");
    assert.equal(await cellState(tab, 22, 11, 0, 3), "deleted-data");
    assert.equal(await cellState(tab, 3, 1, 1, 2), "error-marked");
    const summary = await tab.textContent("#summary");
    assert.match(summary, /2 read from error-marked sectors \(DRIVER, MUS05\)/);
    assert.equal(await tab.textContent("#disks tbody tr td:last-child"), "cut: 2 from error-marked sectors");
    assert.doesNotMatch(summary, /damaged/);
    const states = await tab.$$eval("#files tbody tr", (trs) => Object.fromEntries(trs.map((tr) => [tr.cells[0].textContent, tr.cells[2].textContent])));
    assert.match(states.MUS05, /^read from an error-marked sector: sector \(11,0,4,3\) of track 22 is marked data-crc-error/);
    assert.equal(states.MUS04, "whole");
    await closeTab(tab);
  });

  test("a disk of another layout: told as such, not as damage, with no missing cells and rows that do not wrap", async () => {
    const other = writeImage("2d-256.d88", buildDisk({ name: "TWO D", tracks: layoutTracks(80, 16, 1) }));
    const expected = cutNatively(other);
    const tab = await open(serverUrl);
    await drop(tab, other);
    await expectSameConsole(tab, expected, "another layout");
    const summary = await tab.textContent("#summary");
    assert.match(summary, /the plan's tracks hold 16 sectors of 256 bytes \(N 1\); the cut reads sectors 1 to 5 of 1024 bytes \(N 3\): this is probably not the disk dorvak cuts/);
    assert.match(summary, /of the fifteen pieces, 15 not found where the cut reads them, as on another disk \(DRIVER, IPL, MUS00/);
    assert.doesNotMatch(summary, /damaged/);
    assert.equal(await tab.textContent("#disks tbody tr td:last-child"), "cut: 15 not where the cut reads them");
    const driver = expected.err.find((line) => line.startsWith("dorvak: DRIVER: ")).slice("dorvak: DRIVER: ".length);
    assert.equal(await tab.textContent("#files tbody tr:first-child td:nth-child(3)"), `not on this disk as the cut reads it: ${driver}`);
    assert.equal(await tab.$$eval("#map .cell.missing", (cells) => cells.length), 0);
    // Sixteen sectors, and a track of 26, stay on one line at 1280 px.
    const heights = await tab.$$eval("#map .row[data-track]", (rows) => rows.map((r) => r.getBoundingClientRect().height));
    assert.ok(Math.max(...heights) < 24, `rows of one line: ${Math.max(...heights)} px`);
    const wide = writeImage("26.d88", buildDisk({ tracks: layoutTracks(4, 26, 0) }));
    await drop(tab, wide);
    const tops = await tab.$$eval('.row[data-track="1"] .cell', (cells) => new Set(cells.map((c) => c.getBoundingClientRect().top)).size);
    assert.equal(tops, 1, "26 cells on one line");
    const right = await tab.$eval('.row[data-track="1"] .cell:last-child', (c) => c.getBoundingClientRect().right);
    assert.ok(right <= 1280, `the 26th cell ends at ${right} px`);
    // Another disk shown, of the cut's layout: the summary speaks of that
    // disk, not of the cut disk's other layout.
    await drop(tab, writeImage("other-then-plan.d88", Buffer.concat([readFileSync(other), buildDisk({ tracks: layoutTracks(80, 5, 3) })])));
    await tab.selectOption("#disk", "1");
    await tab.waitForSelector("body[data-map-disk='1']");
    const shown = await tab.textContent("#summary");
    assert.match(shown, /^Disk 1: the 12 tracks the cut reads hold sectors 1 to 5 of 1,024 bytes \(N 3\), the layout the cut reads\./);
    assert.doesNotMatch(shown, /probably not the disk/);
    await closeTab(tab);
  });

  test("more sectors of the cut's size: the cut reads them whole, and the page says no other layout", async () => {
    const pc98 = writeImage("pc98.d88", buildDisk({ tracks: layoutTracks(154, 8, 3) }));
    const tab = await open(serverUrl);
    await drop(tab, pc98);
    const native = cutNatively(pc98);
    assert.deepEqual(native.err, []);
    await expectSameFiles(tab, native, "8 sectors of 1024 bytes");
    const summary = await tab.textContent("#summary");
    assert.doesNotMatch(summary, /probably not the disk/);
    assert.match(summary, /all fifteen pieces were cut whole/);
    await closeTab(tab);
  });

  test("a missing sector says how its search ended; a whole cut of tracks of other sectors says so", async () => {
    // Track 12 lacks R 2 (the search passes its four sectors); track 22's
    // R 2 states a count of 0 and R 3 is gone (the search stops at the
    // count), and track 39's first header states a count of 0, which no
    // search passes; track 70's entry lies past the end of the disk; track 73, the
    // last in the file, loses R 5's header to the file's end; track 23 lacks
    // R 1, whose cell stands first in its row. A second
    // image: track 3 holds 65,535 headers of other IDs.
    const image = buildDisk({ tracks: layoutTracks(74, 5, 3, (s, t) => {
      if ((t === 12 && s.r === 2) || (t === 22 && s.r === 3) || (t === 23 && s.r === 1)) return null;
      return (t === 22 && s.r === 2) || (t === 39 && s.r === 1) ? { ...s, count: 0 } : s;
    }) });
    image.writeUInt32LE(0x7fffffff, 0x20 + 4 * 70);
    const tracks = layoutTracks(80, 5, 3);
    // Their counts never name their own place, so none ends the walk.
    tracks[3] = Array.from({ length: 65535 }, (_, i) => ({ c: 1, h: 1, r: 100 + (i % 100), n: 3, size: 0, count: i === 0 ? 2 : 1 }));
    const tab = await open(serverUrl);
    const wrong = [];
    const cases = [
      { image: writeImage("searches.d88", image.subarray(0, image.length - (16 + 1024))), labels: [
        [12, 2, "R 2: (6,0,2,3) in track 12: MUS01 needs it; not found: not among the track's sectors"],
        [22, 3, "R 3: (11,0,3,3) in track 22: MUS05 needs it; not found: the search stopped at a sector count of 0"],
        [70, 1, "R 1: (35,0,1,3) in track 70: MUS11 needs it; not found: the track's entry lies past the end of the disk"],
        [73, 5, "R 5: (36,1,5,3) in track 73: MUS12 needs it; not found: the image ends before it"]] },
      { image: writeImage("long-track.d88", buildDisk({ tracks })), labels: [
        [3, 1, "R 1: (1,1,1,3) in track 3: DRIVER needs it; not found: the search gave up after 65,535 sector headers"]] },
    ];
    for (const c of cases) {
      await drop(tab, c.image);
      for (const [track, r, label] of c.labels) {
        const got = await tab.getAttribute(`.row[data-track="${track}"] .cell.missing[data-r="${r}"]`, "aria-label").catch(() => "none");
        if (got !== label) wrong.push(`track ${track} R ${r}: "${got}"`);
      }
    }
    assert.deepEqual(wrong, []);
    await drop(tab, cases[0].image);
    assert.deepEqual(await tab.$$eval('.row[data-track="23"] .cell', (cells) => cells.map((c) => `${c.dataset.r} ${c.dataset.state}`)),
                     ["1 missing", "2 whole", "3 whole", "4 whole", "5 whole"]);
    // The header with a count of 0 ends the search for its own ID too: the
    // cut reads nothing of it, so it is outlined for no file, and the R 2
    // MUS04 needs is missing beside it, as are the R 3 and 4 of MUS05.
    assert.deepEqual(await tab.$$eval('.row[data-track="22"] .cell', (cells) => cells.map(
      (c) => `${c.dataset.r} ${c.dataset.state} ${c.dataset.cut ?? "-"}${c.classList.contains("planned") ? " read" : ""}`)),
    ["1 whole MUS04 read", "2 unreachable -", "2 missing MUS04", "3 missing MUS05", "4 unreachable -", "4 missing MUS05",
     "5 unreachable -"]);
    // Behind a first header that states a count of 0, every sector the cut
    // needs is missing beside its unreachable cell.
    assert.deepEqual(await tab.$$eval('.row[data-track="39"] .cell', (cells) => cells.map(
      (c) => `${c.dataset.r} ${c.dataset.state} ${c.dataset.cut ?? "-"}`)),
    ["1 unreachable -", "1 missing MUS08", "2 unreachable -", "2 missing MUS09", "3 unreachable -", "3 missing MUS09",
     "4 unreachable -", "4 missing MUS10", "5 unreachable -", "5 missing MUS10"]);
    // Track 39 holds an R 6 of 256 bytes besides R 1 to 5: not the cut's
    // layout, yet the cut reads every sector it needs.
    const extra = layoutTracks(80, 5, 3);
    extra[39].push({ c: 19, h: 1, r: 6, n: 1 });
    await drop(tab, writeImage("extra.d88", buildDisk({ tracks: extra })));
    assert.equal(await tab.textContent("#summary p:first-child"), "Disk 0: the 12 tracks the cut reads hold every sector it reads.");
    await closeTab(tab);
  });

  test("every cell in the reader's state, as d88ls lists it; tables of 160 entries as writers make them", async () => {
    // A sector of 2,048 bytes, N 3, that the file's end cuts off 1,500 bytes in.
    const cutOff = buildDisk({ tracks: { 0: [{ c: 0, h: 0, r: 1, n: 3, size: 2048 }] } });
    const images = [writeImage("cut-off.d88", cutOff.subarray(0, cutOff.length - 548))];
    for (const name of ["count-0", "inside-header", "marked", "missing-sector", "short-sector", "size-0-and-copy",
                        "sizes-0-and-65535", "truncated", "wrong-n", "plan"]) {
      images.push(seedImage(name));
    }
    // Images of the kept fuzz corpus, and fresh mutations of them: a few
    // bytes changed, the same each run.
    const corpus = join(top, "fuzz", "corpus", "image");
    let seed = 33;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    for (const name of readdirSync(corpus).sort().slice(0, 8)) {
      const bytes = readFileSync(join(corpus, name));
      images.push(writeImage(`corpus-${name}.d88`, bytes));
      const mutated = Buffer.from(bytes);
      for (let k = 0; k < 4 && mutated.length > 0; ++k) mutated[next() % mutated.length] = next() & 0xff;
      images.push(writeImage(`mutated-${name}.d88`, mutated));
    }
    const tab = await open(serverUrl);
    const wrong = [];
    for (const image of images) {
      const listed = JSON.parse(spawnSync(d88ls, ["--json", image, "0"]).stdout.toString());
      await drop(tab, image);
      const shown = await tab.$$eval("#map .row[data-track]", (rows) => Object.fromEntries(rows.map((row) =>
        [row.dataset.track, [...row.querySelectorAll(".cell:not(.missing)")].map((c) => c.dataset.state)])));
      for (const track of listed.disks[0].tracks) {
        const want = (track.sectors || []).map((s) => s.state);
        const got = shown[track.track] || [];
        if (track.sameAs === undefined && JSON.stringify(got) !== JSON.stringify(want)) {
          wrong.push(`${image} track ${track.track}: ${got.join(" ")}, d88ls ${want.join(" ")}`);
        }
      }
    }
    assert.deepEqual(wrong, []);
    await drop(tab, images[0]);
    assert.equal(await cellState(tab, 0, 0, 0, 1), "cut-off");
    // A 160-entry table: the first sector's count in slot 161 is no track.
    await drop(tab, writeImage("short-table.d88", buildDisk({ tracks: layoutTracks(80, 16, 1), shortTable: true })));
    assert.equal(await tab.$$eval("#map .row[data-track]", (rows) => rows.length), 80);
    assert.equal(await tab.$$eval('.row[data-track="0"] .cell', (cells) => cells.length), 16);
    await closeTab(tab);
  });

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
      const size = (d) => (d.clipped ? `${d.size.toLocaleString("en-US")} of ${d.statedSize.toLocaleString("en-US")}`
        : d.size.toLocaleString("en-US"));
      const want = [...file.disks.map((d) => [`disk ${d.index}`, size(d), d.crc32, d.md5, d.sha1, d.dataSha1 ?? "-"]),
                    ["the whole file", size(file), file.crc32, file.md5, file.sha1, "-"]];
      if (JSON.stringify(rows) !== JSON.stringify(want)) wrong.push(`${image}: ${JSON.stringify(rows)}`);
    }
    assert.deepEqual(wrong, []);
    await tab.click("#hashes-of summary");
    await tab.click('button[aria-label="copy the SHA-1 of disk 1"]');
    await tab.waitForFunction(() => document.getElementById("copied").textContent !== "");
    assert.equal(await tab.textContent("#copied"), "The SHA-1 of disk 1 is copied.");
    assert.equal(await tab.evaluate(() => navigator.clipboard.readText()),
                 await tab.textContent("#hashes tbody tr:nth-child(2) td:nth-child(5) code"));
    await closeTab(tab);
  });

  test("an absent track keeps its labelled row", async () => {
    const gap = writeImage("gap.d88", buildDisk({ tracks: layoutTracks(40, 5, 3, (s, t) => (t === 30 ? null : s)) }));
    const tab = await open(serverUrl);
    await drop(tab, gap);
    // Rows run from track 0 to the last the plan reads, 73, present or not.
    const labels = await tab.$$eval("#map .row[data-track]", (rows) => rows.map((r) => r.dataset.track));
    assert.deepEqual(labels.map(Number), [...Array(74).keys()]);
    assert.equal(await tab.textContent('.row[data-track="30"] .note'), "no track");
    // Single-sided media, one track a cylinder: the rows say C = track, H 0,
    // the plan's tracks too.
    const single = buildDisk({ tracks: layoutTracks(40, 5, 3, (s, t) => ({ ...s, c: t, h: 0 })) });
    single[0x1b] = 0x30;
    await drop(tab, writeImage("1d.d88", single));
    const labels1d = await tab.$$eval('#map .row[data-track="3"] .label, #map .row[data-track="12"] .label', (ls) => ls.map((l) => l.textContent));
    assert.deepEqual(labels1d, ["3: C 3 H 0", "12: C 12 H 0"]);
    await closeTab(tab);
  });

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
    await tab.click('#files button[aria-label="show the bytes of DRIVER"]');
    await tab.waitForSelector('#sector[data-file="DRIVER"]');
    await tab.click('.row[data-track="0"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector[data-track] table");
    const first = await tab.$$eval("#sector tbody tr:first-child td", (tds) => tds.map((td) => td.textContent));
    assert.deepEqual(await tab.$$eval("#sector thead th", (ths) => ths.map((th) => th.textContent)), ["offset", "hex", "ASCII", "Shift-JIS"]);
    assert.equal(first[0], "0000");
    assert.match(first[1], /^41 42 43 83 66 83 42 83 58 83 4e 00 00 00 00 00$/);
    assert.equal(first[2], "ABC.f.B.X.N.....");
    assert.match(first[3], /^ABCディスク/);
    assert.equal(await tab.$$eval("#sector tbody tr", (trs) => trs.length), 16);
    assert.match(await tab.textContent("#sector p"), /Track 0, sector 1: ID \(C 0, H 0, R 1, N 1\); 256 bytes stored/);
    // The bytes are in view and have the focus; they are no live region, and
    // one short sentence is what is announced.
    assert.equal(await tab.evaluate(() => document.activeElement.id), "sector");
    assert.equal(await tab.getAttribute("#sector", "aria-live"), null);
    assert.match(await tab.textContent("#detail"), /^The bytes of track 0, 1st stored sector, are shown below the map; Escape returns to it\.$/);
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
    assert.match(await tab.textContent("#sector p"), /; 2,048 bytes stored \(N 4 means 2,048\), 2,048 in the file; /);
    assert.equal(await tab.$$eval("#sector tbody tr", (trs) => trs.length), 128);
    const offsets = await tab.$$eval("#sector tbody td:first-child", (tds) => tds.map((td) => td.textContent));
    assert.deepEqual([offsets[1], offsets[10], offsets[127]], ["0010", "00a0", "07f0"]);
    await closeTab(tab);
  });

  test("find bytes: hex, ASCII or Shift-JIS in the shown disk's sectors; a hit opens its sector at the hit", async () => {
    // Track 0's R 1 holds "ABC" and ディスク (83 66 83 42 83 58 83 4E); track
    // 3's R 2 holds ディスク again, at offset 100.
    const sjis = [0x83, 0x66, 0x83, 0x42, 0x83, 0x58, 0x83, 0x4e];
    // Track 4's one sector is of 8 KiB, "XYZZY" at its offset 8,000.
    const tracks = layoutTracks(4, 5, 1, (s) => ({ ...s, fill: 0 }));
    const long = new Uint8Array(8192);
    long.set(Buffer.from("XYZZY"), 8000);
    tracks[4] = [{ c: 2, h: 0, r: 1, n: 6, fill: 0, data: long }];
    const image = buildDisk({ tracks });
    image.set([0x41, 0x42, 0x43, ...sjis], 0x2b0 + 16);
    image.set(sjis, 0x2b0 + 3 * 5 * (16 + 256) + (16 + 256) + 16 + 100);
    // Half-width ｱｲ (B1 B2) ends track 1's R 1: its last two bytes.
    image.set([0xb1, 0xb2], 0x2b0 + 5 * (16 + 256) + 16 + 254);
    // ≒ as the JIS row 2 code 81 E0 (it has another, 87 90) at offset 10 of track 2's R 3.
    image.set([0x81, 0xe0], 0x2b0 + 2 * 5 * (16 + 256) + 2 * (16 + 256) + 16 + 10);
    const tab = await open(serverUrl);
    await drop(tab, writeImage("find.d88", image));
    const search = async (text, as) => {
      await tab.fill("#find", text);
      await tab.selectOption("#find-as", as);
      await tab.click('#find-form button[type="submit"]');
      await tab.waitForFunction(() => !document.getElementById("found").textContent.startsWith("Looking"));
      return { found: await tab.textContent("#found"), hits: await tab.$$eval("#hits button", (bs) => bs.map((b) => b.textContent)) };
    };
    const cases = [
      { text: "83 66 83 42", as: "hex", hits: ["track 0, 1st stored sector (R 1), offset 3", "track 3, 2nd stored sector (R 2), offset 100"] },
      { text: "ABC", as: "ascii", hits: ["track 0, 1st stored sector (R 1), offset 0"], found: /^1 hit in 21 sectors of disk 0\.$/ },
      { text: "ディスク", as: "sjis", hits: ["track 0, 1st stored sector (R 1), offset 3", "track 3, 2nd stored sector (R 2), offset 100"],
        found: /^2 hits in 21 sectors of disk 0\.$/ },
      { text: "≒", as: "sjis", hits: ["track 2, 3rd stored sector (R 3), offset 10"] },
      { text: "ｱｲ", as: "sjis", hits: ["track 1, 1st stored sector (R 1), offset 254"] },
      { text: "b1 b2", as: "hex", hits: ["track 1, 1st stored sector (R 1), offset 254"] },
      { text: "ZZZ", as: "ascii", hits: [], found: /^No hits in 21 sectors of disk 0\.$/ },
      { text: "8", as: "hex", hits: [], found: /^Nothing looked for: hex bytes are pairs of the digits 0 to 9 and A to F\.$/ },
      { text: "ディ", as: "ascii", hits: [], found: /^Nothing looked for: ASCII text is the printable characters from space to ~\.$/ },
      { text: "", as: "hex", hits: [], found: /^Nothing looked for: nothing to find\.$/ },
      { text: "A€", as: "sjis", hits: [], found: /^Nothing looked for: "€" has no Shift-JIS code\.$/ },
    ];
    const wrong = [];
    for (const c of cases) {
      const got = await search(c.text, c.as);
      if (JSON.stringify(got.hits) !== JSON.stringify(c.hits)) wrong.push(`${c.text} as ${c.as}: ${JSON.stringify(got.hits)}`);
      if (c.found && !c.found.test(got.found)) wrong.push(`${c.text} as ${c.as}: "${got.found}"`);
    }
    assert.deepEqual(wrong, []);
    // The zeros of the sectors hold more hits than a search gives.
    const zeros = await search("00", "hex");
    assert.equal(zeros.hits.length, 1000);
    assert.match(zeros.found, /^1,000 hits in \d sectors of disk 0; the search stopped there \(at most 1,000 hits from 20,000 sectors\)\.$/);
    // The second hit opens track 3's R 2 with the eight bytes marked; Escape returns to the hit.
    await search("ディスク", "sjis");
    await tab.click("#hits li:nth-child(2) button");
    await tab.waitForFunction(() => document.getElementById("sector").dataset.track === "3");
    assert.deepEqual(await tab.$$eval("#sector mark", (ms) => ms.map((m) => m.textContent)), sjis.map((b) => b.toString(16).padStart(2, "0")));
    assert.equal(await tab.textContent("#detail"), "The bytes of track 3, 2nd stored sector, are shown below the map, " +
                 "the bytes found marked at offset 100; Escape returns to it.");
    await tab.keyboard.press("Escape");
    assert.match(await tab.evaluate(() => document.activeElement.textContent), /^track 3, 2nd stored sector/);
    // A hit far down a long sector is scrolled into view.
    await search("XYZZY", "ascii");
    await tab.click("#hits li:first-child button");
    await tab.waitForFunction(() => document.getElementById("sector").dataset.track === "4");
    // In view, and not under the line that stays at the window's foot.
    const [top, bottom, foot] = await tab.$eval("#sector mark", (m) => {
      const r = m.getBoundingClientRect();
      const line = document.getElementById("detail").getBoundingClientRect().top;
      return [r.top, r.bottom, line >= 0 && line < window.innerHeight ? line : window.innerHeight];
    });
    assert.ok(top >= 0 && bottom <= foot, `the hit from ${top} to ${bottom} px, the foot's line from ${foot} px`);
    // Another disk shown: the hits were of the one before, and go.
    await drop(tab, writeImage("find-two.d88", Buffer.concat([image, image])));
    await search("ABC", "ascii");
    await tab.selectOption("#disk", "1");
    await tab.waitForSelector("body[data-map-disk='1']");
    assert.equal(await tab.$$eval("#hits li", (items) => items.length), 0);
    assert.equal(await tab.textContent("#found"), "");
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

  test("the map says what it shows: each cell its R, plain words, no track, and sectors past a stopped run", async () => {
    // Track 12 is gone: its two cells of MUS01 and two of MUS02 are missing
    // and the row says "no track". Track 22 holds R 1, 3, 2, 4, 5: the cells
    // stand in that order, each showing its own R. MUS06 (track 23) stops at
    // its first sector, which is short: its second is needed after the stop.
    const tracks = layoutTracks(80, 5, 3, (s, t) => {
      if (t === 12) return null;
      if (t === 23 && s.r === 1) return { ...s, size: 100 };
      if (t === 5 && s.r === 1) return { ...s, size: 900 };
      return s;
    });
    const shuffled = tracks[22];
    tracks[22] = [shuffled[0], shuffled[2], shuffled[1], shuffled[3], shuffled[4]];
    const tab = await open(serverUrl);
    await drop(tab, writeImage("words.d88", buildDisk({ tracks })));
    assert.equal(await tab.textContent('.row[data-track="12"] .note'), "no track");
    assert.equal(await tab.$$eval('.row[data-track="12"] .cell.missing', (cells) => cells.length), 4);
    assert.equal(await cellText(tab, 12, 2),
                 "R 2: (6,0,2,3) in track 12: MUS01 needs it; not found: the disk has no such track");
    const row22 = await tab.$$eval('.row[data-track="22"] .cell', (cells) => cells.map((c) => [c.dataset.r, c.textContent]));
    assert.deepEqual(row22, [["1", "1"], ["3", "3"], ["2", "2"], ["4", "4"], ["5", "5"]]);
    assert.match(await cellText(tab, 22, 2), /^R 2: \(11,0,2,3\) in track 22, stored 3rd: /);
    assert.equal(await tab.$$eval("#map .row.head .num", (nums) => nums.length), 0);
    assert.match(await cellText(tab, 23, 2), /; MUS06 needed this; its read stopped before it$/);
    // IPL is bytes 768 on of its sector, which holds 900: its bytes 132 on are zeros.
    await tab.click('#files button[aria-label="show the bytes of IPL"]');
    await tab.waitForFunction(() => document.getElementById("sector").dataset.file === "IPL");
    assert.equal(await tab.textContent("#sector p"), "IPL of disk 0: 256 bytes; bytes 132 to 255 are zeros: the cut could not read them.");
    // Read and needed after the stop are outlined apart.
    const outlines = await tab.$$eval('.row[data-track="23"] .cell', (row) => row.slice(0, 2).map((c) => [c.className, getComputedStyle(c).boxShadow]));
    assert.match(outlines[0][0], /\bplanned\b/);
    assert.match(outlines[1][0], /\bplanned-later\b/);
    assert.notEqual(outlines[0][1], outlines[1][1]);
    // A missing sector has no bytes: the panel says so. Opened after a
    // file's bytes, its panel returns to it with Escape, not to the file.
    await tab.click('#files button[aria-label="show the bytes of DRIVER"]');
    await tab.waitForSelector('#sector[data-file="DRIVER"]');
    await tab.click('.row[data-track="12"] .cell[data-r="2"]');
    assert.equal(await tab.textContent("#sector p"),
                 "R 2: (6,0,2,3) in track 12: MUS01 needs it; not found: the disk has no such track: no bytes to show.");
    assert.equal(await tab.textContent("#detail"), "This sector is not on the disk: no bytes to show; Escape returns to the map.");
    await tab.keyboard.press("Escape");
    assert.deepEqual(await tab.evaluate(() => [document.activeElement.parentElement.dataset.track, document.activeElement.dataset.r]),
                     ["12", "2"]);
    // The sectors DRIVER reads stand past the 256 headers a track lists:
    // they are read whole, and the row says how many more it holds.
    const late = layoutTracks(80, 5, 3);
    late[3] = [...Array.from({ length: 256 }, (_, i) => ({ c: 1, h: 1, r: 100 + (i % 100), n: 0, size: 0 })), ...late[3]];
    await drop(tab, writeImage("late.d88", buildDisk({ tracks: late })));
    assert.equal(await tab.$$eval('.row[data-track="3"] .cell', (cells) => cells.length), 256);
    assert.deepEqual(await tab.$$eval('.row[data-track="3"] .note', (ns) => ns.map((n) => n.textContent)), ["+5 more"]);
    assert.equal(await tab.textContent('#files tbody tr:first-child td:nth-child(3)'), "whole");
    await closeTab(tab);
  });

  test("every state, label and name of a crafted disk: shared tracks, marks, status bytes, a file that ends early", async () => {
    // Track 0: R 1 good, whose data holds "<b>" and 咫 (9A 40, a lead byte
    // past 0x98); R 2 of status 0x10 (deleted data); R 3 of status 0xB0; R 4
    // with the deleted mark; R 5 stored under C 9; R 6 holding 512 bytes,
    // more than its N 1 says; R 7 to 13 good; and a second R 3, of status
    // 0xB0, that a search never returns. Track 1 starts where track 0 does.
    // Track 2 holds 257 headers, one more than the listing shows, and track
    // 12, which the cut reads, starts where track 2 does. Track 3's one
    // sector is cut off by the file's end. R 1's data holds an entity as text.
    const sjis = [0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0x9a, 0x40];  // テスト咫
    const track0 = Array.from({ length: 13 }, (_, i) => ({ c: 0, h: 0, r: i + 1, n: 1 }));
    track0[0].data = Uint8Array.from([0x3c, 0x62, 0x3e, 0x20, 0x9a, 0x40, 0x7f, 0x26, 0x6c, 0x74, 0x3b]);
    Object.assign(track0[1], { status: 0x10 });
    Object.assign(track0[2], { status: 0xb0 });
    Object.assign(track0[3], { deleted: 0x10 });
    Object.assign(track0[4], { c: 9 });
    Object.assign(track0[5], { size: 512 });
    track0.push({ c: 0, h: 0, r: 3, n: 1, status: 0xb0 });
    const image = buildDisk({ name: sjis, tracks: {
      0: track0,
      2: Array.from({ length: 257 }, (_, i) => ({ c: 1, h: 0, r: i & 0xff, n: 0, size: 0 })),
      3: [{ c: 1, h: 1, r: 1, n: 3 }],
    } });
    image.writeUInt32LE(image.readUInt32LE(0x20), 0x20 + 4);
    image.writeUInt32LE(image.readUInt32LE(0x20 + 4 * 2), 0x20 + 4 * 12);
    image.writeUInt32LE(0x100, 0x20 + 4 * 4);  // track 4's entry: inside the disk header
    image.writeUInt32LE(0x7fffffff, 0x20 + 4 * 5);  // track 5's: past the end of the disk
    image[0x1a] = 0xab;  // a write-protect byte of neither meaning
    const cutShort = image.subarray(0, image.length - 100);
    const tab = await open(serverUrl);
    await drop(tab, writeImage("states.v2.d88", cutShort));
    const cells = await tab.$$eval("#map .row[data-track] .cell", (all) => all.map((c) => ({
      track: Number(c.parentElement.dataset.track), r: Number(c.dataset.r), column: Number(c.dataset.column),
      state: c.dataset.state, label: c.getAttribute("aria-label") })));
    const cell = (track, r, column) => cells.find((c) => c.track === track && c.r === r && (column === undefined || c.column === column)) ||
      { state: "none", label: "" };
    const cases = [
      { what: "a good sector", track: 0, r: 1, state: "whole" },
      { what: "status 0x10, deleted data", track: 0, r: 2, state: "deleted-data", label: / \+deleted-data$/ },
      { what: "status 0xB0", track: 0, r: 3, state: "error-marked", label: / \+data-crc-error$/ },
      { what: "the deleted mark", track: 0, r: 4, state: "deleted-data", label: / \+deleted$/ },
      { what: "stored under another C", track: 0, r: 5, state: "off-track", label: /^R 5: \(9,0,5,1\) in track 0/ },
      { what: "more data than its N says", track: 0, r: 6, state: "whole", label: /, stored 6th: 512 of 256 bytes$/ },
      { what: "the 13th stored", track: 0, r: 13, state: "whole", label: /, stored 13th: 256 of 256 bytes$/ },
      // Ordinals past 100 in track 2's headers.
      ...[["101st", 100], ["102nd", 101], ["103rd", 102], ["111th", 110], ["112th", 111], ["113th", 112], ["121st", 120]].map(
        ([word, column]) => ({ what: `the ${word} stored`, track: 2, r: column, column, label: new RegExp(`, stored ${word}: `) })),
      { what: "an error mark a search never returns", track: 0, r: 3, column: 13, state: "unreachable",
        label: / \+data-crc-error \+shadowed$/ },
      { what: "a sector the file cuts off", track: 3, r: 1, state: "cut-off", label: /: 924 of 1,024 bytes \+cut-off; read for DRIVER$/ },
    ];
    const wrong = [];
    for (const c of cases) {
      const got = cell(c.track, c.r, c.column);
      if (c.state && got.state !== c.state) wrong.push(`${c.what}: ${got.state}, not ${c.state}`);
      if (c.label && !c.label.test(got.label)) wrong.push(`${c.what}: "${got.label}"`);
    }
    assert.deepEqual(wrong, []);
    // The shared track is drawn once, in track 0's row, and referred to.
    assert.equal(await tab.textContent('.row[data-track="1"] .note'), "same sectors as disk 0 track 0");
    assert.equal(cells.filter((c) => c.track === 1).length, 0);
    assert.equal(await tab.textContent('.row[data-track="2"] .note'), "+1 more");
    const notes = async (track) => tab.$$eval(`.row[data-track="${track}"] .note`, (ns) => ns.map((n) => n.textContent));
    assert.ok((await notes(4)).includes("entry inside the disk header"), `track 4: ${await notes(4)}`);
    assert.deepEqual(await notes(5), ["entry past the end of the disk: no track"]);
    // A track the cut reads that starts where another does is drawn with
    // that track's sectors and notes.
    assert.deepEqual(await notes(12), ["+1 more", "same sectors as disk 0 track 2"]);
    // The downloads are named after the image, without its last extension only.
    assert.equal(await tab.getAttribute("#zip", "data-name"), "states.v2-disk0-pieces.zip");
    assert.deepEqual(await tab.$$eval("#listing-links a", (as) => as.map((a) => a.download)),
                     ["states.v2-disk0-listing.txt", "states.v2-disk0-listing.json"]);
    // The name is Shift-JIS, and the size is the disk's.
    const size = image.readUInt32LE(0x1c).toLocaleString("en-US");
    assert.equal(await tab.textContent("#disk option"), `0: "テスト咫" 2D, ${size} bytes`);
    // The reader's warnings of its header: the byte, and a file 100 bytes short of the disk's size.
    assert.deepEqual(await tab.$$eval("#disks tbody td", (tds) => tds.slice(0, 6).map((td) => td.textContent)),
                     ["0", "テスト咫", "2D", "0xAB", size,
                      "its size reaches past the end of the file; a write-protect byte of neither meaning"]);
    // A sector's bytes: markup shown as text, the lead byte past 0x98 read
    // whole, and the status in capitals.
    await tab.click('.row[data-track="0"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector:not([hidden]) table");
    const first = await tab.$$eval("#sector tbody tr:first-child td", (tds) => tds.map((td) => td.textContent));
    assert.match(first[2], /^<b> \.@\.&lt;/);
    assert.match(first[3], /^<b> 咫\.&lt;/);
    await tab.click('.row[data-track="0"] .cell[data-r="3"]');
    await tab.waitForFunction(() => document.getElementById("sector").dataset.position === "2");
    assert.match(await tab.textContent("#sector p"), /; status 0xB0; error mark; marks: data-crc-error$/);
    await tab.click('.row[data-track="0"] .cell[data-column="13"]');
    await tab.waitForFunction(() => document.getElementById("sector").dataset.position === "13");
    assert.equal(await tab.textContent("#sector p"), "Track 0, sector 14: ID (C 0, H 0, R 3, N 1); 256 bytes stored " +
                 "(N 1 means 256), 256 in the file; status 0xB0; unreachable; marks: data-crc-error, shadowed");
    // The sector the file's end cuts off: its stored size against what the file holds.
    await tab.focus('.row[data-track="3"] .cell[data-r="1"]');
    await tab.keyboard.press("Enter");
    await tab.waitForFunction(() => document.getElementById("sector").dataset.track === "3");
    assert.match(await tab.textContent("#sector p"), /; 1,024 bytes stored \(N 3 means 1,024\), 924 in the file; /);
    // Down from the 13th cell of track 2 to track 3, whose row is shorter:
    // the focus goes to its last cell.
    await tab.focus('.row[data-track="2"] .cell[data-column="12"]');
    await tab.keyboard.press("ArrowDown");
    const at = await tab.evaluate(() => [document.activeElement.parentElement.dataset.track, document.activeElement.dataset.column]);
    const last = await tab.$$eval('.row[data-track="3"] .cell', (row) => String(row.length - 1));
    assert.deepEqual(at, ["3", last]);
    // Up and down pass over rows without cells: track 1 is drawn in track 0's row.
    const focused = () => tab.evaluate(() => [document.activeElement.parentElement.dataset.track, document.activeElement.dataset.column]);
    await tab.focus('.row[data-track="0"] .cell[data-column="2"]');
    await tab.keyboard.press("ArrowDown");
    assert.deepEqual(await focused(), ["2", "2"]);
    await tab.keyboard.press("ArrowUp");
    assert.deepEqual(await focused(), ["0", "2"]);
    await closeTab(tab);
  });

  test("the keyboard: the map is one Tab stop with arrows inside, the zip a few Tabs from the picker", async () => {
    const tab = await open(serverUrl);
    await drop(tab, makeImage("sample"));
    await tab.focus("#picker");
    const stops = [];
    while (stops.length < 80) {
      await tab.keyboard.press("Tab");
      const at = await tab.evaluate(() => document.activeElement.id || document.activeElement.className ||
                                          document.activeElement.textContent);
      stops.push(at);
      if (at === "the listing as text") break;
    }
    const zip = stops.indexOf("zip") + 1;
    assert.ok(zip > 0 && zip <= 6, `the zip after ${zip} Tabs: ${stops.join(", ")}`);
    assert.equal(stops.filter((s) => s.startsWith("cell")).length, 1, `the map takes one Tab stop: ${stops.join(", ")}`);
    // Arrows move within the map: down from track 0 is track 1.
    await tab.focus('.row[data-track="0"] .cell[data-r="3"]');
    await tab.keyboard.press("ArrowDown");
    assert.deepEqual(await tab.evaluate(() => [document.activeElement.parentElement.dataset.track, document.activeElement.dataset.r]), ["1", "3"]);
    await tab.keyboard.press("End");
    assert.equal(await tab.evaluate(() => document.activeElement.dataset.r), "5");
    await tab.keyboard.press("ArrowLeft");
    assert.equal(await tab.evaluate(() => document.activeElement.dataset.r), "4");
    await tab.keyboard.press("Home");
    assert.equal(await tab.evaluate(() => document.activeElement.dataset.r), "1");
    // A click moves the map's one Tab stop to the clicked cell.
    await tab.click('.row[data-track="2"] .cell[data-r="4"]');
    assert.deepEqual(await tab.$$eval('#map .cell[tabindex="0"]', (cs) => cs.map((c) => `${c.parentElement.dataset.track}/${c.dataset.r}`)),
                     ["2/4"]);
    // The focus ring is not the plan's outline.
    const ring = await tab.$eval('.row[data-track="3"] .cell[data-r="1"]', (cell) => {
      cell.focus();
      const style = getComputedStyle(cell);
      return { outline: style.outlineStyle, shadow: style.boxShadow };
    });
    assert.equal(ring.outline, "dashed");
    assert.match(ring.shadow, /inset/);
    // The skip link goes to the files.
    assert.equal(await tab.getAttribute("a.skip", "href"), "#files-heading");
    // One main landmark holds the page.
    assert.equal(await tab.$$eval("main", (mains) => mains.length), 1);
    await closeTab(tab);
    // Before a file is read the skip link goes to the picker, not the body.
    const fresh = await open(serverUrl);
    await fresh.keyboard.press("Tab");
    assert.equal(await fresh.evaluate(() => document.activeElement.className), "skip");
    await fresh.keyboard.press("Enter");
    assert.equal(await fresh.evaluate(() => document.activeElement.id), "picker");
    await closeTab(fresh);
  });

  test("the listing to take away: the bytes of d88ls and d88ls --json for the shown disk", async () => {
    const damaged = makeImage("damaged");
    const tab = await open(serverUrl);
    await drop(tab, damaged);
    const d88ls = join(top, "build", "d88ls");
    for (const [words, args] of [["the listing as text", [damaged, "0"]], ["as JSON", ["--json", damaged, "0"]]]) {
      const native = spawnSync(d88ls, args);
      assert.equal(native.status, 0, native.stderr.toString());
      const [download] = await Promise.all([tab.waitForEvent("download"), tab.click(`#listing-links a:text-is("${words}")`)]);
      const saved = join(scratch, download.suggestedFilename());
      await download.saveAs(saved);
      assert.deepEqual(readFileSync(saved), native.stdout, words);
    }
    assert.match(await tab.getAttribute('#listing-links a:text-is("as JSON")', "download"), /^damaged-disk0-listing\.json$/);
    assert.equal(await tab.textContent("#listing-links"), "Download disk 0's listing, as d88ls prints it: the listing as text, as JSON.");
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
    await closeTab(wide);
    const narrow = await open(serverUrl, { viewport: { width: 390, height: 844 } });
    await drop(narrow, sample);
    assert.ok((await box(narrow, "#files")).bottom < (await box(narrow, "#map")).top, "on a narrow window the files come first");
    await closeTab(narrow);
  });

  test("no state told by colour alone: a mark on each, 3:1 against its colour in either scheme, every state apart to a deuteranope", async () => {
    const states = ["whole", "short", "cut-off", "error-marked", "deleted-data", "unreachable", "off-track", "missing"];
    const marked = ["short", "cut-off", "error-marked", "deleted-data", "unreachable", "off-track"];
    // WCAG's contrast of two colours given as #rrggbb.
    const luminance = (hex) => {
      const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255)
        .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => { const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
    const weak = [];
    for (const colorScheme of ["light", "dark"]) {
      const tab = await open(serverUrl, { colorScheme });
      const colours = await tab.evaluate((names) => {
        const style = getComputedStyle(document.documentElement);
        return Object.fromEntries(names.flatMap((n) => [[n, style.getPropertyValue(`--${n}`).trim()], [`${n}-mark`, style.getPropertyValue(`--${n}-mark`).trim()]]));
      }, marked);
      for (const state of marked) {
        const ratio = contrast(colours[state], colours[`${state}-mark`]);
        if (!(ratio >= 3)) weak.push(`${colorScheme} ${state}: ${ratio.toFixed(2)}:1`);
      }
      await closeTab(tab);
    }
    assert.deepEqual(weak, []);
    // Seen with deuteranopia, every two states' cells still differ plainly.
    const tab = await open(serverUrl);
    await drop(tab, makeImage("sample"));
    const cdp = await tab.context().newCDPSession(tab);
    await cdp.send("Emulation.setEmulatedVisionDeficiency", { type: "deuteranopia" });
    const shots = {};
    for (const state of states) {
      shots[state] = (await (await tab.$(`.legend .cell.${state}:not(.planned):not(.planned-later)`)).screenshot()).toString("base64");
    }
    const pixels = await tab.evaluate(async (shots) => {
      const out = {};
      for (const [state, base64] of Object.entries(shots)) {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        out[state] = Array.from(context.getImageData(0, 0, bitmap.width, bitmap.height).data);
      }
      return out;
    }, shots);
    const alike = [];
    for (let i = 0; i < states.length; ++i) {
      for (let k = i + 1; k < states.length; ++k) {
        const [a, b] = [pixels[states[i]], pixels[states[k]]];
        let sum = 0;
        for (let p = 0; p < a.length; ++p) if (p % 4 !== 3) sum += Math.abs(a[p] - b[p]);
        const mean = sum / (a.length * 0.75);
        if (mean < 25) alike.push(`${states[i]} and ${states[k]}: ${mean.toFixed(1)}`);
      }
    }
    assert.deepEqual(alike, []);
    await closeTab(tab);
  });

  test("axe-core finds no violation: before a file, with a damaged image, a sector's bytes, a file's bytes, in the dark", async () => {
    const found = [];
    for (const colorScheme of ["light", "dark"]) {
      const tab = await open(serverUrl, { colorScheme });
      found.push(...(await accessibilityViolations(tab)).map((v) => `${colorScheme}, no file: ${v}`));
      await drop(tab, makeImage("damaged"));
      found.push(...(await accessibilityViolations(tab)).map((v) => `${colorScheme}, damaged: ${v}`));
      await tab.click('.row[data-track="22"] .cell[data-r="4"]');
      await tab.waitForSelector("#sector:not([hidden]) table");
      found.push(...(await accessibilityViolations(tab)).map((v) => `${colorScheme}, a sector: ${v}`));
      await tab.click('#files button[aria-label="show the bytes of MUS01"]');
      await tab.waitForSelector('#sector[data-file="MUS01"]');
      found.push(...(await accessibilityViolations(tab)).map((v) => `${colorScheme}, a file: ${v}`));
      await closeTab(tab);
    }
    assert.deepEqual(found, []);
  });

  test("a 390 px phone: nothing runs off the screen, and the map's cells are 24 px targets", async () => {
    const tab = await open(serverUrl, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    await drop(tab, makeImage("sample"));
    await tab.tap('.row[data-track="3"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector:not([hidden]) table");
    const page = await tab.evaluate(() => ({ width: document.documentElement.scrollWidth, window: window.innerWidth }));
    assert.ok(page.width <= page.window, `the page is ${page.width} px wide in a ${page.window} px window`);
    const cell = await tab.$eval('.row[data-track="3"] .cell[data-r="1"]', (c) => c.getBoundingClientRect());
    assert.ok(cell.width >= 24 && cell.height >= 24, `a cell of ${cell.width} x ${cell.height} px`);
    await closeTab(tab);
  });

  test("a dark colour scheme gets a dark page", async () => {
    const tab = await open(serverUrl, { colorScheme: "dark" });
    const back = await tab.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const [r, g, b] = back.match(/\d+/g).map(Number);
    assert.ok(r + g + b < 150, `a dark background: ${back}`);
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
    assert.deepEqual(await disks(), [["0", "ONE", "2D", "no", size, "none", "cut: all fifteen whole"],
                                     ["1", "TWO", "2D", "yes", size, "none", "not cut"]]);
    await tab.selectOption("#disk", "1");
    await tab.waitForSelector("body[data-map-disk='1']");
    assert.match(await tab.textContent("#cut-chosen"), /Cut disk 1 instead of disk 0/);
    await tab.click("#cut-chosen");
    await tab.waitForSelector("body[data-cut-disk='1']");
    assert.equal((await disks())[1][6], "cut: all fifteen whole");
    // The button is gone with the cut: the focus is on the new result.
    assert.equal(await tab.evaluate(() => document.activeElement.id), "summary");
    await expectSameFiles(tab, expected, "disk 1");
    assert.equal(await tab.getAttribute("#zip", "data-name"), "two-disks-disk1-pieces.zip");
    assert.match(await tab.textContent("#files-of"), /of disk 1, not the disk dorvak cuts/);
    // Choosing a file outlines its sectors.
    await tab.click('#files button:text-is("MUS03")');
    assert.equal(await tab.$$eval("#map .cell.chosen-file", (cells) => cells.length), 4);
    await tab.click('#files button:text-is("MUS12")');
    assert.deepEqual(await tab.$$eval("#map .cell.chosen-file", (cells) => cells.map((c) => c.dataset.cut)), ["MUS12", "MUS12"]);
    await tab.click('#files button:text-is("IPL")');
    assert.equal(await tab.textContent("#detail"), "IPL: 1 sector outlined in orange.");
    // Disk 1 of another layout shown while disk 0's cut is whole: the
    // summary speaks of disk 1's tracks, and a sector shown of disk 0 goes.
    const other = buildDisk({ name: "OTHER", tracks: layoutTracks(80, 16, 1) });
    await drop(tab, writeImage("other-second.d88", Buffer.concat([first, other])));
    await tab.click('.row[data-track="0"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector[data-track] table");
    await tab.selectOption("#disk", "1");
    await tab.waitForSelector("body[data-map-disk='1']");
    assert.ok(await tab.isHidden("#sector"), "the sector of disk 0 is not shown under disk 1's map");
    assert.match(await tab.textContent("#summary p:first-child"), /^Disk 1: 0 of the \d+ tracks the cut reads hold sectors 1 to 5 of 1,024 bytes \(N 3\), the layout the cut reads; the others are missing or damaged\.$/);
    assert.ok(await tab.isVisible("#cut-chosen"));
    // A file of 65 disk headers: the 64 read, and the rest said to be there.
    const small = buildDisk({ tracks: { 0: [{ c: 0, h: 0, r: 1, n: 3 }] } });
    const many = writeImage("65-disks.d88", Buffer.concat([small, ...Array(64).fill(buildDisk({}))]));
    await drop(tab, many);
    assert.equal(await tab.textContent("#message"), "65-disks.d88: 64 disks (and more disk headers after the 64th).");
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
        assert.equal(await tab.textContent("#message"), noDisk.replace("dorvak: /image.d88", name), name);
        assert.equal(await tab.$eval("#message", (m) => m.classList.contains("problem")), true, name);
        assert.ok(await tab.isHidden("#result"), `${name}: no map and no files`);
      } else {
        await expectSameFiles(tab, native, name);
        await expectSameConsole(tab, native, name);
      }
    }
    assert.equal(await tab.textContent("#message"), "zeros.d88 holds no D88 disk: 2,056 bytes, no track of its first disk holds a sector");
    // And the next file is taken as usual.
    const sample = makeImage("sample");
    await drop(tab, sample);
    await expectSameFiles(tab, cutNatively(sample), "the sample after them");
    assert.match(await tab.textContent("#summary"), /all fifteen pieces were cut whole/);
    // A file with no disk after one with a map: the map and files go.
    await drop(tab, writeImage("zeros-again.d88", images["zeros.d88"]));
    assert.ok(await tab.isHidden("#result"), "no map and no files after the sample");
    expectOnlyLocalRequests(tab, origin());
    await closeTab(tab);
  });

  test("never a freeze, never a race: crafted files, a newer file, several files at once", async () => {
    const crafted = {
      // 65,535 distinct IDs in one track.
      "distinct.d88": (() => {
        const sectors = Array.from({ length: 65535 }, (_, i) => ({ c: i >> 8, h: 0, r: i & 0xff, n: 3, size: 0, count: 65535 }));
        return buildDisk({ tracks: { 0: sectors } });
      })(),
      // 64 disks of 164 tracks each, whose walks run into one long track.
      "converging.d88": (() => {
        const tail = buildDisk({ tracks: { 0: Array.from({ length: 62000 }, (_, i) => ({ c: 0, h: 0, r: 100 + (i % 100), n: 3, size: 0, count: 65535 })) } });
        const head = Buffer.alloc(0x2b0);
        head.writeUInt32LE(0x2b0, 0x1c);
        for (let t = 0; t < 164; ++t) head.writeUInt32LE(0x2b0, 0x20 + 4 * t);
        const last = Buffer.from(tail);
        for (let t = 0; t < 164; ++t) last.writeUInt32LE(0x2b0, 0x20 + 4 * t);
        return Buffer.concat([...Array(63).fill(head), last]);
      })(),
    };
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
    const longest = await tab.evaluate(() => window.longest);
    assert.ok(longest < 200, `the main thread stalled for ${longest} ms`);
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
    assert.match(message, /^sample\.d88: 1 disk\. 2 files were dropped; only the first, sample\.d88, is read\.$/);
    await expectSameFiles(tab, cutNatively(sample), "the newer file");
    await tab.waitForTimeout(300);
    assert.match(await tab.textContent("#message"), /^sample\.d88/, "the older file never comes back");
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
    assert.match(await tab.textContent("#message"), /^sample\.d88 could not be read: .*out of memory$/);
    assert.ok(await tab.$eval("#message", (m) => m.classList.contains("problem")));
    await drop(tab, sample);
    await expectSameFiles(tab, cutNatively(sample), "the next file");
    // The errors thrown here are the only script errors.
    assert.deepEqual(tab.errors.filter((e) => e !== "out of memory"), []);
    tab.errors = [];
    await closeTab(tab);
  });
});
