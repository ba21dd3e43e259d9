// The search of a disk's sectors.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { buildDisk, closeTab, drop, layoutTracks, open, serverUrl, usePage, w, writeImage } from "./harness.mjs";

describe("the search of a disk's sectors", () => {
  usePage();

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
      await tab.waitForFunction((looking) => document.getElementById("found").textContent !== looking, w.looking);
      return { found: await tab.textContent("#found"), hits: await tab.$$eval("#hits button", (bs) => bs.map((b) => b.textContent)) };
    };
    const hit = (track, position, offset) => w.hit(track, w.ordinal(position), position, offset);
    const found = (hits) => w.found([hits, String(hits)], [21, "21"], 0, false);
    const not = (why, c) => w.nothingLookedFor(typeof w.patternWhy[why] === "function" ? w.patternWhy[why](c) : w.patternWhy[why]);
    const cases = [
      { text: "83 66 83 42", as: "hex", hits: [hit(0, 1, 3), hit(3, 2, 100)] },
      { text: "ABC", as: "ascii", hits: [hit(0, 1, 0)], found: found(1) },
      { text: "ディスク", as: "sjis", hits: [hit(0, 1, 3), hit(3, 2, 100)], found: found(2) },
      { text: "≒", as: "sjis", hits: [hit(2, 3, 10)] },
      { text: "ｱｲ", as: "sjis", hits: [hit(1, 1, 254)] },
      { text: "b1 b2", as: "hex", hits: [hit(1, 1, 254)] },
      { text: "ZZZ", as: "ascii", hits: [], found: found(0) },
      { text: "8", as: "hex", hits: [], found: not("hex") },
      { text: "ディ", as: "ascii", hits: [], found: not("ascii") },
      { text: "", as: "hex", hits: [], found: not("nothing") },
      { text: "A€", as: "sjis", hits: [], found: not("sjis", "€") },
    ];
    const wrong = [];
    for (const c of cases) {
      const got = await search(c.text, c.as);
      if (JSON.stringify(got.hits) !== JSON.stringify(c.hits)) wrong.push(`${c.text} as ${c.as}: ${JSON.stringify(got.hits)}`);
      if (c.found && c.found !== got.found) wrong.push(`${c.text} as ${c.as}: "${got.found}"`);
    }
    assert.deepEqual(wrong, []);
    // The zeros of the sectors hold more hits than a search gives.
    const zeros = await search("00", "hex");
    assert.equal(zeros.hits.length, 1000);
    const stoppedAt = (n) => w.found([1000, "1,000"], [n, String(n)], 0, true, "1,000", "20,000");
    assert.ok([...Array(10).keys()].some((n) => zeros.found === stoppedAt(n)), zeros.found);
    // The second hit opens track 3's R 2 with the eight bytes marked; Escape returns to the hit.
    await search("ディスク", "sjis");
    // Each hit is shown in the text around it, the bytes found marked.
    assert.equal(await tab.textContent("#hits li:first-child .around"), "ABCディスク........");
    assert.equal(await tab.textContent("#hits li:first-child .around mark"), "ディスク");
    await tab.click("#hits li:nth-child(2) button");
    await tab.waitForFunction(() => document.getElementById("sector").dataset.track === "3");
    // The bytes found are marked in all three columns: eight hex bytes, their
    // ASCII, and the four characters of their Shift-JIS.
    const marks = (column) => tab.$$eval(`#sector tbody td:nth-child(${column}) mark`, (ms) => ms.map((m) => m.textContent).join(""));
    assert.equal(await marks(2), sjis.map((b) => b.toString(16).padStart(2, "0")).join(""));
    assert.equal(await marks(3), ".f.B.X.N");
    assert.equal(await marks(4), "ディスク");
    assert.equal(await tab.textContent("#detail"), w.sectorShown(3, w.ordinal(2), 100));
    await tab.keyboard.press("Escape");
    assert.equal(await tab.evaluate(() => document.activeElement.textContent), w.hit(3, w.ordinal(2), 2, 100));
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
    // A search of disk 1 asked for after disk 0 was chosen, before its map
    // came: its hits, of disk 1, come after disk 0's map and are not shown on it.
    await tab.evaluate(() => {
      const disk = document.getElementById("disk");
      disk.value = "0";
      disk.dispatchEvent(new Event("change"));
      document.getElementById("find").value = "ABC";
      document.getElementById("find-as").value = "ascii";
      document.getElementById("find-form").requestSubmit();
    });
    await tab.waitForSelector("body[data-map-disk='0']");
    await tab.evaluate(() => new Promise((done) => setTimeout(done, 300)));
    assert.equal(await tab.$$eval("#hits li", (items) => items.length), 0, "disk 1's hits under disk 0's map");
    assert.ok(!(await tab.textContent("#found")).includes(w.found([1, "1"], [21, "21"], 1, false)), "disk 1's result under disk 0's map");
    await closeTab(tab);
  });
});
