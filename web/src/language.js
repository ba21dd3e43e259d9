// The page's language, Japanese or English: the reader's choice from an
// earlier visit, else the browser's first language; and every word of the
// markup, from that language's table.
import { firstLanguage, useLanguage, words } from "./words.js";

const kStoredAs = "dorvak-language";

// The language chosen on an earlier visit, if the browser keeps it.
function storedLanguage() {
  try {
    return localStorage.getItem(kStoredAs);
  } catch {
    return null;
  }
}

// An entry of the table by its path, "legend.whole" or "help.0".
const entry = (path) => path.split(".").reduce((at, key) => at[key], words);

// Puts the words of the language into the markup: texts, accessible names
// and table headings.
function fillMarkup() {
  document.documentElement.lang = words.language;
  document.title = words.title;
  for (const element of document.querySelectorAll("[data-words]")) element.innerHTML = entry(element.dataset.words);
  for (const element of document.querySelectorAll("[data-words-label]")) {
    element.setAttribute("aria-label", entry(element.dataset.wordsLabel));
  }
  for (const row of document.querySelectorAll("[data-words-columns]")) {
    row.replaceChildren(...entry(row.dataset.wordsColumns).map((text) => Object.assign(document.createElement("th"), { textContent: text })));
  }
}

// Speaks the reader's language from the start, and another when they choose
// it, which is kept for their next visit; `changed` then shows again what
// the page shows.
export function startLanguage(changed) {
  const select = document.getElementById("language");
  const language = firstLanguage(storedLanguage(), navigator.languages || [navigator.language]);
  useLanguage(language);
  select.value = words.language;
  fillMarkup();
  select.addEventListener("change", () => {
    useLanguage(select.value);
    try {
      localStorage.setItem(kStoredAs, words.language);
    } catch {
      // A browser that keeps nothing for the page gets the language for this visit.
    }
    fillMarkup();
    changed();
  });
}
