// The Japanese texts use the glossary's one term for each concept: no term
// it rejects is in the page's Japanese word table, README.ja.md or the
// Japanese manual pages (but for the manual section's name in their .TH lines).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const top = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
const read = (path) => readFileSync(join(top, path), "utf8");

// Each row of the glossary's table: the rejected terms of its last column.
export function rejectedTerms(glossary) {
  return glossary.split("\n").filter((line) => line.startsWith("| ") && !line.startsWith("| Concept"))
    .flatMap((line) => line.split("|")[3].split("、").map((term) => term.trim()).filter(Boolean));
}

// A manual page's text as a reader sees it: without the marks that only
// tell groff where a line may break, how words join, and fonts.
const asRead = (roff) => roff.replace(/\\f[BIRP]|\\[:%c&]/g, "").replace(/\\~/g, " ");

// The texts the glossary holds, by name.
function japaneseTexts() {
  const texts = { "web/src/words-ja.js": read("web/src/words-ja.js"), "README.ja.md": read("README.ja.md") };
  for (const page of readdirSync(join(top, "man", "ja")).filter((name) => name.endsWith(".1.in"))) {
    texts[`man/ja/${page}`] = asRead(read(`man/ja/${page}`).split("\n").filter((line) => !line.startsWith(".TH ") &&
      !line.startsWith("@DORVAK_ASCII_NOTE@.TH ")).join("\n"));
  }
  return texts;
}

// Each rejected term that a text uses, as "text: term".
function rejectedIn(texts, rejected) {
  const found = [];
  for (const [name, text] of Object.entries(texts)) {
    for (const term of rejected) if (text.includes(term)) found.push(`${name}: ${term}`);
  }
  return found;
}

const rejected = rejectedTerms(read("docs/ja-glossary.md"));

test("the Japanese texts use no term the glossary rejects", () => {
  assert.ok(rejected.length > 10, "the glossary's rejected terms are read");
  assert.deepEqual(rejectedIn(japaneseTexts(), rejected), []);
});

test("a rejected term put back into any of the texts is found", () => {
  const texts = japaneseTexts();
  assert.equal(Object.keys(texts).length, 5);
  for (const name of Object.keys(texts)) {
    const changed = { ...texts, [name]: `${texts[name]}\n15 個のデータ` };
    assert.deepEqual(rejectedIn(changed, rejected), [`${name}: 15 個のデータ`], name);
  }
});
