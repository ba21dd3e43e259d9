// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core. Every image is also cut by the native dorvak of the build,
// and the page must give the same files, byte for byte, and the same console
// lines; its disk map must show each damaged sector in its state and place.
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

const top = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const page = join(top, "build-web", "dorvak.html");
const native = join(top, "build", "dorvak");
const makeD88 = join(top, "build", "make_d88");
const screenshots = join(top, "build-web", "screenshots");
const scratch = mkdtempSync(join(tmpdir(), "dorvak-page-"));

function makeImage(kind) {
  const path = join(scratch, `${kind}.d88`);
  const made = spawnSync(makeD88, [kind, path]);
  assert.equal(made.status, 0, made.stderr.toString());
  return path;
}

// What the native dorvak does with the image: status, console lines, files.
function cutNatively(image) {
  const work = mkdtempSync(join(scratch, "native-"));
  const run = spawnSync(native, [image], { cwd: work, env: { ...process.env, LC_ALL: "C.UTF-8" } });
  const lines = (buffer) => buffer.toString().split("\n").filter((line) => line !== "");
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
async function open(url) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 1000 } });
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
  await tab.evaluate(([name, bytes]) => {
    const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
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

// What a link of the page offers: the bytes behind its URL.
async function offered(tab, name) {
  const base64 = await tab.$eval(`#files a[download="${name}"]`, async (a) => {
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
  const names = await tab.$$eval("#files a", (links) => links.map((a) => a.download));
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

function expectOnlyLocalRequests(tab, origin) {
  const elsewhere = tab.seen.filter((url) => !url.startsWith(origin) && !/^(data|blob):/.test(url));
  assert.deepEqual(elsewhere, [], "no request leaves the page's own origin");
  assert.deepEqual(tab.errors, [], "no script error");
}

describe("the page", () => {
  test("served from 127.0.0.1: the sample image, dropped, gives the native files and lines", async () => {
    const sample = makeImage("sample");
    const expected = cutNatively(sample);
    assert.equal(expected.status, 0);
    const tab = await open(serverUrl);
    await drop(tab, sample);
    await expectSameConsole(tab, expected, "sample");
    await expectSameFiles(tab, expected, "sample");
    // 80 tracks of five good sectors, and the plan's 32 sectors outlined.
    assert.equal(await tab.$$eval(".row", (rows) => rows.length), 80);
    assert.equal(await tab.$$eval("#map .cell.good", (cells) => cells.length), 400);
    assert.equal(await tab.$$eval("#map .cell.planned", (cells) => cells.length), 32);
    // A cell tells its ID, size and marks when it takes the focus.
    await tab.focus('.row[data-track="12"] .cell[data-r="2"]');
    assert.match(await tab.textContent("#detail"), /^\(6,0,2,3\) in track 12, sector 2: 1024 of 1024 bytes; read for MUS01$/);
    await tab.locator("#result").screenshot({ path: join(screenshots, "sample-map.png") });
    expectOnlyLocalRequests(tab, `http://127.0.0.1:${server.address().port}/`);
    assert.deepEqual([...new Set(requests)], ["/dorvak.html"], "the server saw only the page itself");
    await tab.context().close();
  });

  test("opened from disk: the sample image, picked, gives the native files", async () => {
    const sample = makeImage("sample");
    const tab = await open(pathToFileURL(page).href);
    await pick(tab, sample);
    const expected = cutNatively(sample);
    await expectSameConsole(tab, expected, "from disk");
    await expectSameFiles(tab, expected, "from disk");
    expectOnlyLocalRequests(tab, pathToFileURL(page).href);
    await tab.context().close();
  });

  test("a damaged image: each damage in its state and place, and the native damage lines", async () => {
    const damaged = makeImage("damaged");
    const expected = cutNatively(damaged);
    assert.equal(expected.err.length, 3);
    const tab = await open(serverUrl);
    await drop(tab, damaged);
    await expectSameConsole(tab, expected, "damaged");
    await expectSameFiles(tab, expected, "damaged");
    const cases = [
      { what: "the missing sector, drawn in its place", track: 12, r: 2, state: "missing" },
      { what: "the sector before it", track: 12, r: 1, state: "good" },
      { what: "the 512-byte sector", track: 22, r: 4, state: "short" },
      { what: "the header with a count of 0", track: 32, r: 2, state: "unreachable" },
      { what: "a sector after it", track: 32, r: 5, state: "unreachable" },
      { what: "the sector before it", track: 32, r: 1, state: "good" },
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
    expectOnlyLocalRequests(tab, `http://127.0.0.1:${server.address().port}/`);
    await tab.context().close();
  });

  test("random bytes and an empty file: the message or the honest report, and the page goes on", async () => {
    // Bytes of a fixed sequence, so that every run sees the same file.
    const random = Buffer.alloc(64 * 1024);
    let x = 12345;
    for (let i = 0; i < random.length; ++i) {
      x = (x * 1103515245 + 12345) >>> 0;
      random[i] = x >>> 24;
    }
    const images = { random: join(scratch, "random.bin"), empty: join(scratch, "empty.d88") };
    writeFileSync(images.random, random);
    writeFileSync(images.empty, Buffer.alloc(0));
    const tab = await open(serverUrl);
    for (const [kind, path] of Object.entries(images)) {
      await drop(tab, path);
      const expected = cutNatively(path);
      await expectSameConsole(tab, expected, kind);
      const message = await tab.textContent("#message");
      const problem = await tab.$eval("#message", (m) => m.classList.contains("problem"));
      assert.ok(problem || expected.err.length > 0, `${kind}: a message or the damage lines (${message})`);
    }
    assert.match(await tab.textContent("#message"), /^empty\.d88 is not a D88 image: it is shorter than one disk header/);
    // And the next file is taken as usual.
    const sample = makeImage("sample");
    await drop(tab, sample);
    await expectSameFiles(tab, cutNatively(sample), "the sample after them");
    assert.match(await tab.textContent("#message"), /all fifteen pieces were cut whole/);
    expectOnlyLocalRequests(tab, `http://127.0.0.1:${server.address().port}/`);
    await tab.context().close();
  });
});
