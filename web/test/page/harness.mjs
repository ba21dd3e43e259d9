// What the page's tests share: the page served from 127.0.0.1 and opened in
// Debian's Chromium, headless, driven by playwright-core; images made by the
// build's make_d88 or by hand, and cut by the native dorvak of the build to
// hold the page to; and the steps a test takes with a page.
// Needs build-web/dorvak.html (web/build.sh) and the native build in build/.
import { after, before } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { unzipSync } from "fflate";
import { chromium } from "playwright-core";
import { findChromium } from "../../chromium.mjs";
import { createRequire } from "node:module";
export { buildDisk, layoutTracks } from "../d88.mjs";
import { tables } from "../../src/words.js";

export const top = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
export const page = join(top, "build-web", "dorvak.html");
export const native = join(top, "build", "dorvak");
export const makeD88 = join(top, "build", "make_d88");
export const d88ls = join(top, "build", "d88ls");
export const screenshots = join(top, "build-web", "screenshots");
export const scratch = mkdtempSync(join(tmpdir(), "dorvak-page-"));

export function makeImage(kind) {
  const path = join(scratch, `${kind}.d88`);
  const made = spawnSync(makeD88, [kind, path]);
  assert.equal(made.status, 0, made.stderr.toString());
  return path;
}

// One of the fuzz seed images of make_d88, by name.
export function seedImage(name) {
  const dir = join(scratch, "seeds");
  mkdirSync(dir, { recursive: true });
  const made = spawnSync(makeD88, ["seeds", dir]);
  assert.equal(made.status, 0, made.stderr.toString());
  return join(dir, `${name}.d88`);
}

export function writeImage(name, bytes) {
  const path = join(scratch, name);
  writeFileSync(path, bytes);
  return path;
}

// What the native dorvak does with the image: status, console lines, files.
export function cutNatively(image) {
  const work = mkdtempSync(join(scratch, "native-"));
  const run = spawnSync(native, [image], { cwd: work, env: { ...process.env, LC_ALL: "C.UTF-8" } });
  // The page's dorvak reads its image as /image.d88.
  const lines = (buffer) => buffer.toString().split("\n").filter((line) => line !== "").map((line) => line.replace(image, "/image.d88"));
  const files = Object.fromEntries(readdirSync(work).map((name) => [name, readFileSync(join(work, name))]));
  return { status: run.status, out: lines(run.stdout), err: lines(run.stderr), files };
}

export let server;
export let serverUrl;
export let browser;
export const requests = [];

// Starts the server of the page and the browser before a file's tests, and
// ends them after.
export function usePage() {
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
}

// A fresh page at `url`, which records every request it makes.
// The language the tests run the page in (PAGE_LANGUAGE, "en" by default),
// and its table, which the tests' expected words come from.
export const language = process.env.PAGE_LANGUAGE === "ja" ? "ja" : "en";
export const w = tables[language];
// The layout the cut reads, as the page's sentences give it, and the most
// sector headers a search walks, grouped: what the tests expect the page to
// be told.
export const cutRead = { firstR: 1, lastR: 5, sizeCode: 3, bytes: "1,024" };
export const walkBound = "65,535";

export async function open(url, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 1000 },
                                             locale: w.locale, ...options });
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
export async function drop(tab, path) {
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
export async function pick(tab, path) {
  await tab.setInputFiles("#picker", path);
  await tab.waitForSelector(`body[data-run="${++tab.runs}"]`);
}

// The whole map as a picture, for the READMEs: the window made tall enough
// for every row to be drawn (a row out of view is not painted), then as it was.
export async function mapPicture(tab, path) {
  const viewport = tab.viewportSize();
  const height = await tab.$eval("#map", (map) => Math.ceil(map.getBoundingClientRect().height) + 100);
  await tab.setViewportSize({ width: viewport.width, height: Math.max(viewport.height, height) });
  await tab.$eval("#map", (map) => map.scrollIntoView());
  await tab.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
  await tab.locator("#map").screenshot({ path });
  await tab.setViewportSize(viewport);
}

export async function consoleLines(tab) {
  return tab.$$eval("#console span", (spans) => spans.map((s) => ({ stream: s.className, text: s.textContent.trimEnd() })));
}

export async function download(tab, click) {
  const [file] = await Promise.all([tab.waitForEvent("download"), click()]);
  return readFileSync(await file.path());
}

// What a link of the page offers: the bytes behind its URL, once a user
// has reached the link (its URL is made then).
export async function offered(tab, name) {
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
export async function expectSameFiles(tab, expected, what) {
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

export async function expectSameConsole(tab, expected, what) {
  const lines = await consoleLines(tab);
  assert.deepEqual(lines.filter((l) => l.stream === "out").map((l) => l.text), expected.out, `${what}: progress lines`);
  assert.deepEqual(lines.filter((l) => l.stream === "err").map((l) => l.text), expected.err, `${what}: damage lines`);
  assert.equal(await tab.evaluate(() => Number(document.body.dataset.status)), expected.status, `${what}: status`);
}

// The state of the map cell of sector (c,h,r) in track `track`: the cell
// whose name gives that ID, in either language; its state is its second class.
export async function cellState(tab, track, c, h, r) {
  return tab.$eval(`.row[data-track="${track}"]`, (row, id) => {
    const cell = [...row.querySelectorAll(".cell")].find((x) => x.getAttribute("aria-label").includes(id));
    return cell ? cell.classList[1] : "none";
  }, `(${c},${h},${r},`);
}

// Closes a page after its test, which no script error may have marred.
export async function closeTab(tab) {
  const errors = tab.errors;
  await tab.context().close();
  assert.deepEqual(errors, [], "no script error");
}

export function expectOnlyLocalRequests(tab, origin) {
  const elsewhere = tab.seen.filter((url) => !url.startsWith(origin) && !/^(data|blob):/.test(url));
  assert.deepEqual(elsewhere, [], "no request leaves the page's own origin");
  assert.deepEqual(tab.errors, [], "no script error");
}

// The text of the map cell of sector (c,h,r) in track `track`, as hover and focus show it.
export async function cellText(tab, track, r) {
  return tab.$eval(`.row[data-track="${track}"] .cell[data-r="${r}"]`, (cell) => cell.getAttribute("aria-label"));
}

export const origin = () => `http://127.0.0.1:${server.address().port}/`;

// axe-core's verdict on the page as it stands: the rules it breaks, with
// where, or none.
export const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
export async function accessibilityViolations(tab) {
  await tab.evaluate(axeSource);
  return tab.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.length} (${v.nodes.slice(0, 2).map((n) => n.target.join(" ")).join(", ")})`));
}

