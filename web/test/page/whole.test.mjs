// What the page makes of the whole image, as d88 makes it: each disk as a
// file of its own, and the copy with its disk headers put right.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { unzipSync } from "fflate";
import { buildDisk, layoutTracks } from "../d88.mjs";
import { closeTab, drop, open, scratch, seedImage, serverUrl, top, usePage, w, writeImage } from "./harness.mjs";

const d88 = join(top, "build", "d88");

// The bytes a link of the whole image's offers, once a user reached it.
async function offered(tab, name) {
  const base64 = await tab.$eval(`#whole-image a[download="${name}"]`, async (a) => {
    a.focus();
    const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
    return btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(""));
  });
  return Buffer.from(base64, "base64");
}

// Runs the native d88 with `args` in a fresh folder; its files and lines.
function native(args) {
  const work = mkdtempSync(join(scratch, "d88-"));
  const run = spawnSync(d88, args, { cwd: work });
  const files = Object.fromEntries(readdirSync(work).map((name) => [name, readFileSync(join(work, name))]));
  return { status: run.status, out: run.stdout.toString().split("\n").filter(Boolean), files };
}

async function dropWhole(tab, image) {
  await drop(tab, image);
  await tab.waitForSelector(`body[data-whole-run="${tab.runs}"]`);
}

describe("the whole image, as d88 makes it", () => {
  usePage();

  test("each disk of a file of several as a file of its own, in a zip: the bytes d88 split writes", async () => {
    const tab = await open(serverUrl);
    const image = seedImage("three-disks");
    await dropWhole(tab, image);
    const name = image.split("/").pop().replace(/\.[^.]*$/, "");
    const links = await tab.$$eval("#whole-image a", (as) => as.map((a) => [a.download, a.textContent]));
    assert.deepEqual(links, [[`${name}-disks.zip`, w.splitZip(3)], [`${name}-fixed.d88`, w.fixedCopy]]);
    const zip = unzipSync(await offered(tab, `${name}-disks.zip`));
    // The seed has bytes after its last disk, which d88 split says (status 1)
    // and the page's zip leaves out as split does.
    const split = native(["split", image]);
    assert.equal(split.status, 1);
    assert.deepEqual(Object.keys(zip).sort(), Object.keys(split.files).sort());
    for (const [file, bytes] of Object.entries(split.files)) assert.ok(Buffer.from(zip[file]).equals(bytes), file);
    await closeTab(tab);
  });

  test("the copy with its disk headers put right: d88 fix's bytes and lines; a file of one disk offers no zip", async () => {
    const tab = await open(serverUrl);
    const disk = buildDisk({ name: "ONE", tracks: layoutTracks(4, 5, 3) });
    disk.fill(0x41, 0, 17);  // a name with no NUL
    disk.writeUInt32LE(0x7ffffff0, 0x20 + 4 * 100);  // an entry past the disk and the file
    const image = writeImage("headers.d88", disk);
    await dropWhole(tab, image);
    const links = await tab.$$eval("#whole-image a", (as) => as.map((a) => a.download));
    assert.deepEqual(links, ["headers-fixed.d88"]);
    const fix = native(["fix", image, "fixed.d88"]);
    assert.equal(fix.status, 0);
    assert.ok((await offered(tab, "headers-fixed.d88")).equals(fix.files["fixed.d88"]));
    assert.deepEqual(await tab.$$eval("#fix-lines li", (lis) => lis.map((li) => li.textContent)),
                     fix.out.map((line) => `d88 fix: ${line}`));
    assert.equal(await tab.getAttribute("#fix-lines", "lang"), "en");
    // A file that needs nothing put right says so, in d88 fix's words.
    await dropWhole(tab, seedImage("three-disks"));
    assert.deepEqual(await tab.$$eval("#fix-lines li", (lis) => lis.map((li) => li.textContent)),
                     ["d88 fix: nothing to put right: the copy is the image"]);
    await closeTab(tab);
  });
});
