// The map: every sector in the state the reader gives it, every sector the cut needs where the search left it.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { buildDisk, cellState, cellText, closeTab, cutNatively, d88ls, drop, expectOnlyLocalRequests, expectSameConsole, expectSameFiles, layoutTracks, makeImage, open, origin, seedImage, serverUrl, top, usePage, w, writeImage, cutRead, walkBound } from "./harness.mjs";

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
    assert.equal(await cellText(tab, 22, 4),
                 w.cellName({ c: 11, h: 0, r: 4, n: 3 }, 22, w.ordinal(4), "512", "1,024", "", w.states.short) + w.readFor("MUS05"));
    await tab.focus('.row[data-track="22"] .cell[data-r="4"]');
    await tab.keyboard.press("Enter");
    await tab.waitForFunction(() => document.getElementById("sector").dataset.position === "3");
    assert.equal(await tab.textContent("#sector-bytes p"), w.sectorHeading({ track: 22, position: 3 }, { c: 11, h: 0, r: 4, n: 3 }, "512",
                                                                     "1,024", "512", "0x00", w.states.short, []));
    assert.equal(await tab.textContent("#summary p:nth-child(2)"), w.cutSome(0, [w.cutParts.damaged(["MUS01", "MUS05", "MUS07"])]));
    assert.equal(await tab.textContent("#disks tbody tr td:last-child"), w.cutWords({ otherDisk: 0, damaged: 3, marked: 0, refused: 0 }));
    const states = await tab.$$eval("#files tbody tr", (trs) => Object.fromEntries(trs.map((tr) => [tr.cells[0].textContent, tr.cells[2].textContent])));
    assert.equal(states.MUS05, w.outcomes.damaged({ damage: "sector (11,0,4,3) of track 22 came up short: 512 of 1024 bytes" }).join(""));
    assert.equal(states.MUS04, w.outcomes.whole()[0]);
    // A file's own bytes: the native file's, each sector marked where it
    // starts, and the zeros of what the cut could not read shown as such.
    const sector = (track, c, h, r, from = null) => w.fileSector({ track, c, h, r, n: 3 }, from);
    const views = [
      { name: "MUS01", heading: w.fileHeading("MUS01", 0, "2,048", "1,024", "2,047"),
        marks: [sector(12, 6, 0, 1), `${sector(12, 6, 0, 2)}; ${w.fileZeros("1,024")}`], zeros: 64 },
      { name: "MUS05", heading: w.fileHeading("MUS05", 0, "2,048", "1,536", "2,047"),
        marks: [sector(22, 11, 0, 3), sector(22, 11, 0, 4), w.fileZeros("1,536")], zeros: 32 },
      { name: "IPL", heading: w.fileHeading("IPL", 0, "256", null, "255"), marks: [sector(5, 2, 1, 1, "768")], zeros: 0 },
    ];
    const seen = [];
    for (const v of views) {
      // Beside the map, the bytes stand in the files' place until closed.
      if (await tab.isVisible("#sector")) await tab.click("#close-sector");
      await tab.click(`#files button[aria-label="${w.showBytes(v.name)}"]`);
      await tab.waitForFunction((name) => document.getElementById("sector").dataset.file === name, v.name);
      const got = await tab.evaluate(() => {
        const panel = document.getElementById("sector-bytes");
        const hex = [...panel.querySelectorAll("tbody tr:not(.mark)")].map((tr) => tr.cells[1].textContent.replaceAll(" ", "")).join("");
        return { heading: panel.querySelector("p").textContent, hex,
                 marks: [...panel.querySelectorAll("tr.mark")].map((tr) => tr.textContent),
                 zeros: panel.querySelectorAll("tr.zeros").length };
      });
      seen.push({ name: v.name, heading: got.heading, marks: got.marks, zeros: got.zeros, same: got.hex === expected.files[v.name].toString("hex") });
    }
    assert.deepEqual(seen, views.map((v) => ({ ...v, same: true })));
    assert.equal(await tab.textContent("#detail"), w.fileShown("IPL"));
    await tab.keyboard.press("Escape");
    assert.equal(await tab.evaluate(() => document.activeElement.getAttribute("aria-label")), w.showBytes("IPL"));
    // The line that said where the bytes were goes with them.
    assert.equal(await tab.textContent("#detail"), w.detailStart);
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
    assert.equal(await tab.textContent("#summary p:nth-child(2)"), w.cutSome(0, [w.cutParts.marked(["DRIVER", "MUS05"])]));
    assert.equal(await tab.textContent("#disks tbody tr td:last-child"), w.cutWords({ otherDisk: 0, damaged: 0, marked: 2, refused: 0 }));
    const states = await tab.$$eval("#files tbody tr", (trs) => Object.fromEntries(trs.map((tr) => [tr.cells[0].textContent, tr.cells[2].textContent])));
    assert.ok(states.MUS05.startsWith(w.outcomes.marked({ mark: "sector (11,0,4,3) of track 22 is marked data-crc-error" }).join("")),
              states.MUS05);
    assert.equal(states.MUS04, w.outcomes.whole()[0]);
    // Read from marked sectors, whole: no file is styled damaged.
    assert.deepEqual(await tab.$$eval("#files td.damaged", (tds) => tds.map((td) => td.textContent)), []);
    await closeTab(tab);
  });

  test("a file the cut read 100 bytes of: the row where its zeros start is shown as zeros", async () => {
    // MUS01's run starts at track 12's R 1, here a sector of 100 bytes.
    const image = buildDisk({ tracks: layoutTracks(80, 5, 3, (s, t) => (t === 12 && s.r === 1 ? { ...s, size: 100 } : s)) });
    const tab = await open(serverUrl);
    await drop(tab, writeImage("hundred.d88", image));
    await tab.click(`#files button[aria-label="${w.showBytes("MUS01")}"]`);
    await tab.waitForFunction(() => document.getElementById("sector").dataset.file === "MUS01");
    // Rows of 16 bytes: from the row at 96, which holds bytes 100 to 111 as zeros, to 2,047.
    assert.equal(await tab.$$eval("#sector-bytes tr.zeros", (rows) => rows.length), (2048 - 96) / 16);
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
    const all = Object.keys(expected.files).sort();
    assert.equal(await tab.textContent("#summary p:nth-child(2)"), w.cutSome(0, [w.cutParts.otherDisk(all)]));
    assert.equal(await tab.textContent("#disks tbody tr td:last-child"), w.cutWords({ otherDisk: 15, damaged: 0, marked: 0, refused: 0 }));
    const driver = expected.err.find((line) => line.startsWith("dorvak: DRIVER: ")).slice("dorvak: DRIVER: ".length);
    assert.equal(await tab.textContent("#files tbody tr:first-child td:nth-child(3)"), w.outcomes["other-disk"]({ damage: driver }).join(""));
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
    assert.equal(await tab.textContent("#summary p:first-child"), w.cutLayout(1, 12, cutRead));
    await closeTab(tab);
  });

  test("a disk numbered one track a cylinder: the sectors the cut needs are drawn missing where it looks", async () => {
    // Track T's sectors carry C T, H 0: the cut, reading track T as C T / 2,
    // H T mod 2, finds none of them past track 0.
    const image = writeImage("one-a-cylinder.d88", buildDisk({ tracks: layoutTracks(80, 5, 3, (s, t) => ({ ...s, c: t, h: 0 })) }));
    const tab = await open(serverUrl);
    await drop(tab, image);
    assert.deepEqual(await tab.$$eval('.row[data-track="12"] .cell', (cells) => cells.map((c) => `${c.dataset.r} ${c.classList[1]}`)),
                     ["1 whole", "1 missing", "2 whole", "2 missing", "3 whole", "3 missing", "4 whole", "4 missing", "5 whole"]);
    await closeTab(tab);
  });

  test("more sectors of the cut's size: the cut reads them whole, and the page says no other layout", async () => {
    const pc98 = writeImage("pc98.d88", buildDisk({ tracks: layoutTracks(154, 8, 3) }));
    const tab = await open(serverUrl);
    await drop(tab, pc98);
    const native = cutNatively(pc98);
    assert.deepEqual(native.err, []);
    await expectSameFiles(tab, native, "8 sectors of 1024 bytes");
    assert.deepEqual(await tab.$$eval("#summary p", (ps) => ps.map((p) => p.textContent)), [w.cutLayout(0, 12, cutRead), w.cutWhole(0)]);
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
    // Each end in the page's words: in English dorvak's own sentence.
    const missing = (track, c, h, r, cut, end, why) =>
      w.missingName({ c, h, r, n: 3, cut }, track, w.searchEnd({ end, why }, walkBound), w.states.missing);
    const cases = [
      { image: writeImage("searches.d88", image.subarray(0, image.length - (16 + 1024))), labels: [
        [12, 2, missing(12, 6, 0, 2, "MUS01", "count-ended", "not among the track's 4 sectors")],
        [22, 3, missing(22, 11, 0, 3, "MUS05", "zero-count",
                        "sector header 2 of the track has a sector count of 0, which ends the search")],
        [70, 1, missing(70, 35, 0, 1, "MUS11", "track-past-disk", "the track's entry lies past the end of the disk")],
        [73, 5, missing(73, 36, 1, 5, "MUS12", "file-ended", "the image ends after 4 sector headers of the track")]] },
      { image: writeImage("long-track.d88", buildDisk({ tracks })), labels: [
        [3, 1, missing(3, 1, 1, 1, "DRIVER", "walk-bound", "the search gave up after 65535 sector headers")]] },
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
    assert.deepEqual(await tab.$$eval('.row[data-track="23"] .cell', (cells) => cells.map((c) => `${c.dataset.r} ${c.classList[1]}`)),
                     ["1 missing", "2 whole", "3 whole", "4 whole", "5 whole"]);
    // The header with a count of 0 ends the search for its own ID too: the
    // cut reads nothing of it, so it is outlined for no file, and the R 2
    // MUS04 needs is missing beside it, as are the R 3 and 4 of MUS05.
    assert.deepEqual(await tab.$$eval('.row[data-track="22"] .cell', (cells) => cells.map(
      (c) => `${c.dataset.r} ${c.classList[1]} ${c.dataset.cut ?? "-"}${c.classList.contains("planned") ? " read" : ""}`)),
    ["1 whole MUS04 read", "2 unreachable -", "2 missing MUS04", "3 missing MUS05", "4 unreachable -", "4 missing MUS05",
     "5 unreachable -"]);
    // Behind a first header that states a count of 0, every sector the cut
    // needs is missing beside its unreachable cell.
    assert.deepEqual(await tab.$$eval('.row[data-track="39"] .cell', (cells) => cells.map(
      (c) => `${c.dataset.r} ${c.classList[1]} ${c.dataset.cut ?? "-"}`)),
    ["1 unreachable -", "1 missing MUS08", "2 unreachable -", "2 missing MUS09", "3 unreachable -", "3 missing MUS09",
     "4 unreachable -", "4 missing MUS10", "5 unreachable -", "5 missing MUS10"]);
    // Track 39 holds an R 6 of 256 bytes besides R 1 to 5: not the cut's
    // layout, yet the cut reads every sector it needs.
    const extra = layoutTracks(80, 5, 3);
    extra[39].push({ c: 19, h: 1, r: 6, n: 1 });
    await drop(tab, writeImage("extra.d88", buildDisk({ tracks: extra })));
    assert.equal(await tab.textContent("#summary p:first-child"), w.everySector(0, 12));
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
        [row.dataset.track, [...row.querySelectorAll(".cell:not(.missing)")].map((c) => c.classList[1])])));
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
    assert.equal(await tab.textContent('.row[data-track="30"] .note'), w.noTrack);
    // Single-sided media, one track a cylinder: the rows say C = track, H 0,
    // the plan's tracks too.
    const single = buildDisk({ tracks: layoutTracks(40, 5, 3, (s, t) => ({ ...s, c: t, h: 0 })) });
    single[0x1b] = 0x30;
    await drop(tab, writeImage("1d.d88", single));
    const labels1d = await tab.$$eval('#map .row[data-track="3"] .label, #map .row[data-track="12"] .label', (ls) => ls.map((l) => l.textContent));
    assert.deepEqual(labels1d, ["3: C 3 H 0", "12: C 12 H 0"]);
    await closeTab(tab);
  });

  test("a row out of view is given the height its cells take, wrapped or not, so the map keeps still as rows come into view", async () => {
    // Tracks of 1 to 90 sectors: rows of one line and of several, at each width.
    const tracks = {};
    for (let t = 0; t < 60; ++t) tracks[t] = Array.from({ length: (t * 37) % 90 + 1 }, (_, i) => ({ c: t >> 1, h: t & 1, r: i + 1, n: 0 }));
    const image = writeImage("rows-of-every-length.d88", buildDisk({ tracks }));
    for (const [size, options] of [["1280 x 900", { viewport: { width: 1280, height: 900 } }],
                                   ["900 x 900", { viewport: { width: 900, height: 900 } }],
                                   ["a phone", { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }]]) {
      const tab = await open(serverUrl, options);
      await drop(tab, image);
      const wrong = await tab.$$eval("#map .row[data-track]", (rows) => rows.map((row) => {
        const given = parseFloat(row.style.containIntrinsicSize.split(" ").pop());
        row.style.contentVisibility = "visible";
        return { track: row.dataset.track, given, laid: row.getBoundingClientRect().height };
      }).filter(({ given, laid }) => given !== laid));
      assert.deepEqual(wrong, [], `${size}: rows whose given height is not their own`);
      await closeTab(tab);
    }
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
    assert.equal(await tab.textContent('.row[data-track="12"] .note'), w.noTrack);
    assert.equal(await tab.$$eval('.row[data-track="12"] .cell.missing', (cells) => cells.length), 4);
    const noTrack12 = w.missingName({ c: 6, h: 0, r: 2, n: 3, cut: "MUS01" }, 12, w.searchEnd({ end: "no-track", why: "the disk has no such track" }, walkBound), w.states.missing);
    assert.equal(await cellText(tab, 12, 2), noTrack12);
    const row22 = await tab.$$eval('.row[data-track="22"] .cell', (cells) => cells.map((c) => [c.dataset.r, c.textContent]));
    assert.deepEqual(row22, [["1", "1"], ["3", "3"], ["2", "2"], ["4", "4"], ["5", "5"]]);
    assert.equal(await cellText(tab, 22, 2), w.cellName({ c: 11, h: 0, r: 2, n: 3 }, 22, w.ordinal(3), "1,024", "1,024", "", w.states.whole) +
                                             w.readFor("MUS04"));
    assert.equal(await tab.$$eval("#map .row.head .num", (nums) => nums.length), 0);
    assert.ok((await cellText(tab, 23, 2)).endsWith(w.neededAfter("MUS06")));
    // IPL is bytes 768 on of its sector, which holds 900: its bytes 132 on are zeros.
    await tab.click(`#files button[aria-label="${w.showBytes("IPL")}"]`);
    await tab.waitForFunction(() => document.getElementById("sector").dataset.file === "IPL");
    assert.equal(await tab.textContent("#sector-bytes p"), w.fileHeading("IPL", 0, "256", "132", "255"));
    // Read and needed after the stop are outlined apart.
    const outlines = await tab.$$eval('.row[data-track="23"] .cell', (row) => row.slice(0, 2).map((c) => [c.className, getComputedStyle(c).boxShadow]));
    assert.match(outlines[0][0], /\bplanned\b/);
    assert.match(outlines[1][0], /\bplanned-later\b/);
    assert.notEqual(outlines[0][1], outlines[1][1]);
    // A missing sector has no bytes: the panel says so. Opened after a
    // file's bytes, its panel returns to it with Escape, not to the file.
    await tab.click("#close-sector");
    await tab.click(`#files button[aria-label="${w.showBytes("DRIVER")}"]`);
    await tab.waitForSelector('#sector[data-file="DRIVER"]');
    await tab.click('.row[data-track="12"] .cell[data-r="2"]');
    assert.equal(await tab.textContent("#sector-bytes p"), `${noTrack12}: ${w.noBytes}`);
    assert.equal(await tab.textContent("#detail"), w.notOnDisk);
    await tab.keyboard.press("Escape");
    assert.deepEqual(await tab.evaluate(() => [document.activeElement.parentElement.dataset.track, document.activeElement.dataset.r]),
                     ["12", "2"]);
    // The sectors DRIVER reads stand past the 256 headers a track lists:
    // they are read whole, and the row says how many more it holds.
    const late = layoutTracks(80, 5, 3);
    late[3] = [...Array.from({ length: 256 }, (_, i) => ({ c: 1, h: 1, r: 100 + (i % 100), n: 0, size: 0 })), ...late[3]];
    await drop(tab, writeImage("late.d88", buildDisk({ tracks: late })));
    assert.equal(await tab.$$eval('.row[data-track="3"] .cell', (cells) => cells.length), 256);
    assert.deepEqual(await tab.$$eval('.row[data-track="3"] .note', (ns) => ns.map((n) => n.textContent)), [w.more("5")]);
    assert.equal(await tab.textContent('#files tbody tr:first-child td:nth-child(3)'), w.outcomes.whole()[0]);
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
    // Track 2's R numbers run to 255: three digits fit a cell too.
    const clipped = await tab.$$eval('#map .row[data-track="2"] .cell', (all) => all.filter((c) => c.scrollWidth > c.clientWidth)
      .map((c) => c.dataset.r));
    assert.deepEqual(clipped, [], "R numbers cut off by their cells");
    const cells = await tab.$$eval("#map .row[data-track] .cell", (all) => all.map((c) => ({
      track: Number(c.parentElement.dataset.track), r: Number(c.dataset.r), column: Number(c.dataset.column),
      state: c.classList[1], label: c.getAttribute("aria-label") })));
    const cell = (track, r, column) => cells.find((c) => c.track === track && c.r === r && (column === undefined || c.column === column)) ||
      { state: "none", label: "" };
    const named = (track, c, h, r, n, stored, held, size, marks, state) =>
      w.cellName({ c, h, r, n }, track, w.ordinal(stored), held, size, marks, w.states[state]);
    const cases = [
      { what: "a good sector", track: 0, r: 1, state: "whole" },
      { what: "status 0x10, deleted data", track: 0, r: 2, state: "deleted-data", label: named(0, 0, 0, 2, 1, 2, "256", "256", " +deleted-data", "deleted-data") },
      { what: "status 0xB0", track: 0, r: 3, state: "error-marked", label: named(0, 0, 0, 3, 1, 3, "256", "256", " +data-crc-error", "error-marked") },
      { what: "the deleted mark", track: 0, r: 4, state: "deleted-data", label: named(0, 0, 0, 4, 1, 4, "256", "256", " +deleted", "deleted-data") },
      { what: "stored under another C", track: 0, r: 5, state: "off-track", label: named(0, 9, 0, 5, 1, 5, "256", "256", "", "off-track") },
      { what: "more data than its N says", track: 0, r: 6, state: "whole", label: named(0, 0, 0, 6, 1, 6, "512", "256", "", "whole") },
      { what: "the 13th stored", track: 0, r: 13, state: "whole", label: named(0, 0, 0, 13, 1, 13, "256", "256", "", "whole") },
      // Ordinals past 100 in track 2's headers.
      ...[100, 101, 102, 110, 111, 112, 120].map((column) => ({ what: `the ${column + 1}th stored`, track: 2, r: column, column,
                                                                 label: named(2, 1, 0, column, 0, column + 1, "0", "128", "", "short") })),
      { what: "an error mark a search never returns", track: 0, r: 3, column: 13, state: "unreachable",
        label: named(0, 0, 0, 3, 1, 14, "256", "256", " +data-crc-error +shadowed", "unreachable") },
      { what: "a sector the file cuts off", track: 3, r: 1, state: "cut-off",
        label: named(3, 1, 1, 1, 3, 1, "924", "1,024", " +cut-off", "cut-off") + w.readFor("DRIVER") },
    ];
    const wrong = [];
    for (const c of cases) {
      const got = cell(c.track, c.r, c.column);
      if (c.state && got.state !== c.state) wrong.push(`${c.what}: ${got.state}, not ${c.state}`);
      if (c.label && c.label !== got.label) wrong.push(`${c.what}: "${got.label}"`);
    }
    assert.deepEqual(wrong, []);
    // The shared track is drawn once, in track 0's row, and referred to.
    assert.equal(await tab.textContent('.row[data-track="1"] .note'), w.sameSectors(0, 0));
    assert.equal(cells.filter((c) => c.track === 1).length, 0);
    assert.equal(await tab.textContent('.row[data-track="2"] .note'), w.more("1"));
    const notes = async (track) => tab.$$eval(`.row[data-track="${track}"] .note`, (ns) => ns.map((n) => n.textContent));
    assert.ok((await notes(4)).includes(w.insideHeader), `track 4: ${await notes(4)}`);
    assert.deepEqual(await notes(5), [w.pastDisk]);
    // A track the cut reads that starts where another does is drawn with
    // that track's sectors and notes.
    assert.deepEqual(await notes(12), [w.more("1"), w.sameSectors(0, 2)]);
    // The downloads are named after the image, without its last extension only.
    assert.equal(await tab.getAttribute("#zip", "data-name"), "states.v2-disk0-pieces.zip");
    assert.deepEqual(await tab.$$eval("#listing-links a", (as) => as.map((a) => a.download)),
                     ["states.v2-disk0-listing.txt", "states.v2-disk0-listing.json"]);
    // The name is Shift-JIS, and the size is the disk's.
    const size = image.readUInt32LE(0x1c).toLocaleString("en-US");
    assert.equal(await tab.textContent("#disk option"), w.diskOption({ index: 0, media: "2D" }, "テスト咫", size));
    // The reader's warnings of its header: the byte, and a file 100 bytes short of the disk's size.
    assert.deepEqual(await tab.$$eval("#disks tbody td", (tds) => tds.slice(0, 6).map((td) => td.textContent)),
                     ["0", "テスト咫", "2D", "0xAB", size,
                      `${w.warnings["size-past-file"]}; ${w.warnings["write-protect-unknown"]}`]);
    // A Shift-JIS name is Japanese, on a page of either language, for a screen reader's voice.
    assert.equal(await tab.$eval("#disks tbody td:nth-child(2)", (td) => td.lang), "ja");
    assert.equal(await tab.$eval("#disk option", (option) => option.lang), "ja");
    // A sector's bytes: markup shown as text, the lead byte past 0x98 read
    // whole, and the status in capitals.
    await tab.click('.row[data-track="0"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector:not([hidden]) table");
    const first = await tab.$$eval("#sector tbody tr:first-child td", (tds) => tds.map((td) => td.textContent));
    assert.match(first[2], /^<b> \.@\.&lt;/);
    assert.match(first[3], /^<b> 咫\.&lt;/);
    await tab.click('.row[data-track="0"] .cell[data-r="3"]');
    await tab.waitForFunction(() => document.getElementById("sector").dataset.position === "2");
    assert.equal(await tab.textContent("#sector-bytes p"), w.sectorHeading({ track: 0, position: 2 }, { c: 0, h: 0, r: 3, n: 1 }, "256", "256",
                                                                     "256", "0xB0", w.states["error-marked"], ["data-crc-error"]));
    await tab.click('.row[data-track="0"] .cell[data-column="13"]');
    await tab.waitForFunction(() => document.getElementById("sector").dataset.position === "13");
    assert.equal(await tab.textContent("#sector-bytes p"), w.sectorHeading({ track: 0, position: 13 }, { c: 0, h: 0, r: 3, n: 1 }, "256", "256",
                                                                     "256", "0xB0", w.states.unreachable, ["data-crc-error", "shadowed"]));
    // The sector the file's end cuts off: its stored size against what the file holds.
    await tab.focus('.row[data-track="3"] .cell[data-r="1"]');
    await tab.keyboard.press("Enter");
    await tab.waitForFunction(() => document.getElementById("sector").dataset.track === "3");
    assert.equal(await tab.textContent("#sector-bytes p"), w.sectorHeading({ track: 3, position: 0 }, { c: 1, h: 1, r: 1, n: 3 }, "1,024", "1,024",
                                                                     "924", "0x00", w.states["cut-off"], ["cut-off"]));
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
