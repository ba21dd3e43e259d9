// The page's words, one table per language (words-en.js, words-ja.js), and
// the language the page speaks. dorvak's and d88ls's own lines are theirs,
// and stay as they print them.
import { en } from "./words-en.js";
import { ja } from "./words-ja.js";

// Every table, by language.
export const tables = { en, ja };

// The words of the page's language, English until another is chosen.
export let words = en;

// Speaks `language` ("en" or "ja") from now on; any other is English.
export function useLanguage(language) {
  words = tables[language] || en;
  return words;
}

// The language a reader gets: the one chosen before, if any; else
// Japanese when the browser's first language is, and English otherwise.
export function firstLanguage(stored, browserLanguages) {
  if (stored in tables) return stored;
  return (browserLanguages[0] || "").toLowerCase().startsWith("ja") ? "ja" : "en";
}
