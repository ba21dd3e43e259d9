// The page in Japanese and in English: the browser's first language or the
// reader's choice, kept for the next visit; every word it shows from the
// table of its language; dorvak's own lines and files as dorvak makes them.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { tables } from "../../src/words.js";
import { join } from "node:path";
import { accessibilityViolations, closeTab, cutNatively, drop, expectSameConsole, expectSameFiles, makeImage, mapPicture, open, pick, screenshots, seedImage, serverUrl, usePage, writeImage, cutRead } from "./harness.mjs";
import { crowded } from "../crafted.mjs";

// Every word of the letters a-z a table holds, in its texts and in what
// its sentences say, called with stand-ins of every kind so that each of
// their branches speaks (not the words of their code).
function tableWords(table) {
  const found = new Set();
  const add = (text) => {
    for (const word of String(text).match(/[A-Za-z]{2,}/g) || []) found.add(word);
  };
  // A stand-in for any argument: any member of it is it, and it reads as 0.
  const anything = new Proxy(function () {}, {
    get: (target, key) => (key === Symbol.toPrimitive ? () => 0 : key === Symbol.iterator ? [][Symbol.iterator] : anything),
    apply: () => anything,
  });
  const ones = new Proxy({}, { get: () => 1 });
  const walk = (value) => {
    if (typeof value === "string") {
      add(value);
    } else if (typeof value === "function") {
      for (const argument of [anything, 0, 1, 2, null, ones, [anything, anything]]) {
        try {
          [value(...Array(8).fill(argument))].flat().forEach((said) => said !== null && add(said));
        } catch {
          // A stand-in a sentence can't take says nothing.
        }
      }
    } else if (value && typeof value === "object") {
      Object.values(value).forEach(walk);
    }
  };
  walk(table);
  return found;
}

// The names the reader and d88ls give (marks, states, the media), which the
// page shows as names in either language.
const names = /^\+?(deleted(-data|-0x[0-9A-F]{2})?|id-crc-error|data-crc-error|no-address-mark|no-data-mark|status-0x[0-9A-F]{2}|cut-off|shadowed|count-0|past-count-0|single-density|high-density|density-0x[0-9A-F]{2})$/;

// The words on the page, and in its accessible names, that are no word of
// `table`: what it shows of its own, beside the data it shows (bytes, hashes,
// names, numbers, IDs) and the words of dorvak and d88ls (marked lang="en").
async function wordsNotInTable(tab, table) {
  const texts = await tab.evaluate(() => {
    const skip = (element) => element.closest("#console, #sector tbody, code, [lang='en'], #disks td:nth-child(2), #heard, script, style, [hidden]");
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!skip(node.parentElement) && node.textContent.trim()) found.push(node.textContent);
    }
    for (const element of document.querySelectorAll("[aria-label]")) {
      if (!skip(element)) found.push(element.getAttribute("aria-label"));
    }
    found.push(document.title);
    return found;
  });
  const known = tableWords(table);
  const strange = new Set();
  for (const text of texts) {
    // Data: quoted disk names, image files, the fifteen files, IDs, numbers.
    const plain = text.replace(/"[^"]*"|「[^」]*」/g, " ").replace(/\S+\.d88\b/g, " ").replace(/\b(DRIVER|IPL|MUS\d\d)\b/g, " ");
    for (const token of plain.split(/[\s,;:()。、「」]+/)) {
      if (!token || names.test(token) || /\d/.test(token)) continue;
      for (const word of token.match(/[A-Za-z]{2,}/g) || []) {
        if (!known.has(word)) strange.add(word);
      }
    }
  }
  return [...strange].sort();
}

describe("the page in Japanese and in English", () => {
  usePage();

  test("a Japanese browser gets the page in Japanese, every word from its table; dorvak's files and lines stay dorvak's", async () => {
    const sample = makeImage("sample");
    const expected = cutNatively(sample);
    const tab = await open(serverUrl, { locale: "ja-JP" });
    assert.equal(await tab.getAttribute("html", "lang"), "ja");
    assert.equal(await tab.title(), tables.ja.title);
    assert.deepEqual(await wordsNotInTable(tab, tables.ja), [], "words before a file");
    await drop(tab, sample);
    await expectSameConsole(tab, expected, "sample");
    await expectSameFiles(tab, expected, "sample");
    assert.deepEqual(await tab.$$eval("#summary p", (ps) => ps.map((p) => p.textContent)),
                     [tables.ja.cutLayout(0, 12, cutRead), tables.ja.cutWhole(0)]);
    assert.equal(await tab.textContent("#files tbody tr:first-child td:nth-child(3)"), "正常");
    // The map and a sector's bytes, in Japanese, for the README.
    await mapPicture(tab, join(screenshots, "sample-map-ja.png"));
    await tab.click('.row[data-track="12"] .cell[data-r="2"]');
    await tab.waitForSelector("#sector:not([hidden]) table");
    await tab.locator("#sector").screenshot({ path: join(screenshots, "sector-view-ja.png") });
    // A damaged image, with a sector and a file open: dorvak's own line in
    // the file's state, as dorvak words it.
    const damaged = seedImage("count-0");
    const lines = cutNatively(damaged);
    await drop(tab, damaged);
    await expectSameConsole(tab, lines, "count-0");
    const mus01 = await tab.$eval("#files tbody tr:nth-child(4) td:nth-child(3)", (td) => [td.firstChild.textContent,
      td.querySelector("[lang=en]").textContent]);
    assert.deepEqual(mus01, ["破損: ", lines.err[0].replace(/^dorvak: MUS01: /, "")]);
    await tab.click('.row[data-track="12"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector:not([hidden]) table");
    assert.match(await tab.textContent("#sector-bytes p"), /^トラック 12、1 番目に格納されたセクタ: ID \(C 6、H 0、R 1、N 3\)/);
    assert.deepEqual(await wordsNotInTable(tab, tables.ja), [], "words of a damaged image");
    assert.deepEqual(await accessibilityViolations(tab), [], "axe-core, in Japanese");
    await closeTab(tab);
  });

  test("Japanese breaks between phrases: no heading, button, link, column heading, toggle or label inside a word, wide or " +
       "on a phone, in either colour scheme", async () => {
    const sizes = [{ viewport: { width: 1280, height: 900 } },
                   { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }];
    for (const options of sizes.flatMap((size) => ["light", "dark"].map((colorScheme) => ({ ...size, colorScheme })))) {
      const tab = await open(serverUrl, { locale: "ja-JP", ...options });
      await drop(tab, makeImage("damaged"));
      // Each such text of one word (no space in it) on one line: its text's
      // boxes all on one line. A heading out of view for the eye is left out.
      const broken = await tab.evaluate(() => [...document.querySelectorAll("h1, h2, button, a, th, label > span, summary")]
        .filter((e) => e.getClientRects().length > 0 && !e.closest("#map") && !/\s/.test(e.textContent.trim()))
        .filter((e) => !(e.closest("thead") && e.closest("thead").getBoundingClientRect().height <= 1))
        .filter((e) => {
          const range = document.createRange();
          range.selectNodeContents(e);
          return new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size > 1;
        })
        .map((e) => e.textContent.trim()));
      assert.deepEqual(broken, [], `broken inside a word at ${options.viewport.width} px, ${options.colorScheme}`);
      await closeTab(tab);
    }
  });

  test("the language switch: the page speaks the other language at once, and keeps it for the next visit", async () => {
    const tab = await open(serverUrl, { locale: "ja-JP" });
    await drop(tab, seedImage("count-0"));
    await tab.selectOption("#language", "en");
    assert.equal(await tab.getAttribute("html", "lang"), "en");
    assert.equal(await tab.textContent("#files-heading"), tables.en.filesHeading);
    assert.equal(await tab.textContent("#files tbody tr:first-child td:nth-child(3)"), "whole");
    assert.deepEqual(await wordsNotInTable(tab, tables.en), [], "words in English");
    // The next visit, in the same browser, is in English too.
    await tab.reload();
    await tab.waitForSelector("body[data-ready=true]");
    assert.equal(await tab.getAttribute("html", "lang"), "en");
    assert.equal(await tab.inputValue("#language"), "en");
    await tab.selectOption("#language", "ja");
    await tab.reload();
    await tab.waitForSelector("body[data-ready=true]");
    assert.equal(await tab.getAttribute("html", "lang"), "ja");
    await closeTab(tab);
  });

  test("a language switched while a map is drawn: the map is drawn again in it, and the file's reading finishes", async () => {
    const tab = await open(serverUrl, { locale: "en-US" });
    // Switched as the first rows of the map appear, while the rest are still to draw.
    await tab.evaluate(() => {
      const observer = new MutationObserver(() => {
        if (!document.querySelector("#map .row[data-track]")) return;
        observer.disconnect();
        const select = document.getElementById("language");
        select.value = "ja";
        select.dispatchEvent(new Event("change"));
      });
      observer.observe(document.getElementById("map"), { childList: true });
    });
    await pick(tab, writeImage("crowded.d88", crowded()));
    assert.equal(await tab.$$eval("#map .cell", (cells) => cells.length), 164 * 256);
    const last = await tab.getAttribute('.row[data-track="163"] .cell:last-child', "aria-label");
    assert.ok(last.endsWith(`、${tables.ja.states.whole}`), last);
    await closeTab(tab);
  });

  test("an English browser gets the page in English, every word from its table", async () => {
    const tab = await open(serverUrl, { locale: "en-US" });
    assert.equal(await tab.getAttribute("html", "lang"), "en");
    // The table's markup is markup: names in code, no tag shown as text.
    assert.ok(await tab.$$eval("[data-words] code", (codes) => codes.length) > 0, "the words' markup is shown as text");
    assert.ok(!(await tab.innerText("main")).includes("<code>"), "a tag shown as text");
    await drop(tab, seedImage("count-0"));
    await tab.click('.row[data-track="12"] .cell[data-r="1"]');
    await tab.waitForSelector("#sector:not([hidden]) table");
    assert.deepEqual(await wordsNotInTable(tab, tables.en), []);
    await closeTab(tab);
  });
});
