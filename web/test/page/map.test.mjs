// The map: every sector in the state the reader gives it, every sector the cut needs where the search left it.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { buildDisk, cellState, cellText, closeTab, cutNatively, d88ls, drop, expectOnlyLocalRequests, expectSameConsole, expectSameFiles, layoutTracks, makeImage, open, origin, seedImage, serverUrl, top, usePage, writeImage } from "./harness.mjs";

describe("the map: every sector in the state the reader gives it, every sector the cut needs where the search left it", () => {
  usePage();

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
});
