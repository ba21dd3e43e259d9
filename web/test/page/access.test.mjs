// The page for every reader: keyboard, screen reader, colour vision, phone and dark scheme.
import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { accessibilityViolations, buildDisk, closeTab, drop, language, layoutTracks, makeImage, open, serverUrl, usePage, w, writeImage }
  from "./harness.mjs";

describe("the page for every reader: keyboard, screen reader, colour vision, phone and dark scheme", () => {
  usePage();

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
      if (at === w.listingText) break;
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
    // The skip links go to the files and to the map, at every width; the
    // disks table, a Tab stop, has a name.
    assert.deepEqual(await tab.$$eval("a.skip", (as) => as.map((a) => [a.getAttribute("href"), a.textContent])),
                     [["#files-heading", w.skip], ["#map-heading", w.skipMap]]);
    assert.equal(await tab.getAttribute("#disks", "aria-label"), w.disksLabel);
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

  test("no state told by colour alone: a mark on each, 3:1 against its colour in either scheme, the R at 4.5:1, every state apart to a deuteranope", async () => {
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
        return Object.fromEntries(names.map((n) => [n, style.getPropertyValue(`--${n}`).trim()]));
      }, ["whole", ...marked, "mark", "cell-text"]);
      const need = (what, ratio, least) => { if (!(ratio >= least)) weak.push(`${colorScheme} ${what}: ${ratio.toFixed(2)}:1`); };
      for (const state of marked) need(`${state}'s mark`, contrast(colours[state], colours.mark), 3);
      // The R a cell shows stands on its colour, and on its mark.
      for (const state of ["whole", ...marked]) need(`R on ${state}`, contrast(colours[state], colours["cell-text"]), 4.5);
      need("R on a mark", contrast(colours.mark, colours["cell-text"]), 4.5);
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
      await tab.click("#close-sector");
      await tab.click(`#files button[aria-label="${w.showBytes("MUS01")}"]`);
      await tab.waitForSelector('#sector[data-file="MUS01"]');
      found.push(...(await accessibilityViolations(tab)).map((v) => `${colorScheme}, a file: ${v}`));
      await closeTab(tab);
    }
    // A sector's bytes opened from the keyboard in a 1280 x 900 window and
    // scrolled, and a phone's window with its scrolled tables: every
    // scrollable region is reached from the keyboard.
    for (const [what, options] of [["1280 x 900", { viewport: { width: 1280, height: 900 } }],
                                   ["a phone", { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }]]) {
      const tab = await open(serverUrl, options);
      await drop(tab, makeImage("damaged"));
      await tab.focus('.row[data-track="22"] .cell[data-r="4"]');
      await tab.keyboard.press("Enter");
      await tab.waitForSelector("#sector:not([hidden]) table");
      await tab.$eval("#sector-bytes", (bytes) => { bytes.scrollLeft = 200; bytes.scrollTop = 100; });
      found.push(...(await accessibilityViolations(tab)).map((v) => `${what}, a scrolled sector: ${v}`));
      // A disk of 16 sectors of 256 bytes a track: R of two digits on every cell.
      await drop(tab, writeImage("axe-16x256.d88", buildDisk({ tracks: layoutTracks(80, 16, 1) })));
      found.push(...(await accessibilityViolations(tab)).map((v) => `${what}, a disk of 16 x 256: ${v}`));
      // A search's thousand hits, in a box that scrolls.
      await tab.fill("#find", "00");
      await tab.press("#find", "Enter");
      await tab.waitForSelector("#hits li");
      found.push(...(await accessibilityViolations(tab)).map((v) => `${what}, a search's hits: ${v}`));
      await closeTab(tab);
    }
    assert.deepEqual(found, []);
  });

  // One live region tells what befell a file, once: its name and disks,
  // what the disk is, and how its files came out.
  test("a screen reader hears, once, what the file is and how its files came out", async () => {
    const tab = await open(serverUrl);
    // What each live region says, each time it changes, while it is not busy.
    await tab.evaluate(() => {
      window.said = [];
      for (const region of document.querySelectorAll("[role=status], [aria-live]")) {
        new MutationObserver(() => {
          if (region.getAttribute("aria-busy") !== "true" && region.textContent) window.said.push([region.id, region.textContent]);
        }).observe(region, { childList: true, characterData: true, subtree: true, attributes: true, attributeFilter: ["aria-busy"] });
      }
    });
    await drop(tab, makeImage("damaged"));
    const summary = await tab.$$eval("#summary p", (ps) => ps.map((p) => p.textContent));
    assert.equal(await tab.textContent("#heard"), [w.lead("damaged.d88", 1, false), ...summary].join(" "));
    // A drop is heard once, with how it ended; a search once, with what it
    // found; a language switched, not again.
    assert.deepEqual(await tab.evaluate(() => window.said), [["heard", await tab.textContent("#heard")]]);
    await tab.fill("#find", "00 00");
    await tab.press("#find", "Enter");
    await tab.waitForFunction((looking) => document.getElementById("found").textContent !== looking, w.looking);
    const found = await tab.textContent("#found");
    await tab.selectOption("#language", language === "ja" ? "en" : "ja");
    assert.deepEqual(await tab.evaluate(() => window.said.slice(1)), [["found", found]]);
    assert.equal(await tab.getAttribute("#heard", "role"), "status");
    assert.equal(await tab.getAttribute("#message", "role"), null);
    assert.equal(await tab.getAttribute("#summary", "aria-live"), null);
    await closeTab(tab);
  });

  test("a move through five cells is heard five times, once each: the focused cell's name, and no live region", async () => {
    const tab = await open(serverUrl);
    await drop(tab, makeImage("damaged"));
    await tab.evaluate(() => {
      window.said = [];
      for (const region of document.querySelectorAll("[role=status], [aria-live]")) {
        new MutationObserver(() => window.said.push(region.id))
          .observe(region, { childList: true, characterData: true, subtree: true });
      }
    });
    await tab.focus('.row[data-track="12"] .cell[data-r="1"]');
    const heard = [];
    for (const key of ["ArrowRight", "ArrowRight", "ArrowDown", "End", "Home"]) {
      await tab.keyboard.press(key);
      // What a screen reader takes from the accessibility tree for the focus.
      heard.push(await tab.locator(":focus").ariaSnapshot());
    }
    assert.equal(new Set(heard).size, 5, heard.join("\n"));
    for (const name of heard) assert.match(name, /gridcell "R \d+: /, name);
    assert.deepEqual(await tab.evaluate(() => window.said), [], "a live region spoke during the moves");
    await closeTab(tab);
  });

  test("a 390 px phone: nothing runs off the screen, and the map's cells and every other control are 24 px targets", async () => {
    const tab = await open(serverUrl, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    await drop(tab, makeImage("sample"));
    const small = await tab.evaluate(() => [...document.querySelectorAll("a, button, input, select, summary, [tabindex='0']")]
      .filter((e) => e.getClientRects().length > 0 && !e.closest("#map"))
      .map((e) => [e.id || e.getAttribute("aria-label") || e.textContent.slice(0, 24), e.getBoundingClientRect()])
      .filter(([, r]) => r.width < 24 || r.height < 24).map(([name, r]) => `${name}: ${r.width} x ${r.height}`));
    assert.deepEqual(small, [], "controls smaller than 24 x 24 px");
    // The disks table keeps to the phone's width, each cell after its heading.
    assert.ok(await tab.$eval("#disks", (t) => t.scrollWidth <= t.clientWidth && t.getBoundingClientRect().right <= window.innerWidth));
    assert.deepEqual(await tab.$$eval("#disks tbody td", (tds) => tds.map((td) => getComputedStyle(td, "::before").content)),
                     w.disksColumns.map((heading) => `"${heading}: "`));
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
});
