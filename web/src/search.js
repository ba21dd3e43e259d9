// The search of the shown disk's sectors for hex bytes, ASCII or Shift-JIS
// text, and its hits.
import { bytesText, escapeHtml, patternBytes, shiftJisCharacters } from "./format.js";
import { words } from "./words.js";
import { ask } from "./run.js";
import { state, ui } from "./state.js";

// The search form looks for what it is given on the shown disk.
export function startSearch() {
  ui.findForm.addEventListener("submit", (event) => {
    event.preventDefault();
    if (!state.current || !state.current.map) return;
    const pattern = patternBytes(ui.find.value, ui.findAs.value);
    putAwayHits();
    if (pattern.why) {
      const why = words.patternWhy[pattern.why];
      ui.found.textContent = words.nothingLookedFor(typeof why === "function" ? why(pattern.character) : why);
      return;
    }
    // Busy while it looks: a screen reader hears the region once, with what was found.
    ui.found.setAttribute("aria-busy", "true");
    ui.found.textContent = words.looking;
    ask(state.current, { kind: "find", disk: state.current.map.disk, pattern: pattern.bytes });
  });
}

// Puts away a search's hits and the line that says what it found.
export function putAwayHits() {
  ui.found.removeAttribute("aria-busy");
  ui.found.textContent = "";
  ui.hits.replaceChildren();
  ui.hits.hidden = true;
}

// The text around a hit, as Shift-JIS, the bytes found marked.
function aroundHit(hit, length) {
  const characters = shiftJisCharacters(hit.around, hit.around.length)[0] || [];
  const found = (c) => c.at + c.length > hit.before && c.at < hit.before + length;
  const text = document.createElement("span");
  text.className = "around";
  const first = characters.findIndex(found);
  const last = characters.findLastIndex(found);
  const part = (from, to) => escapeHtml(characters.slice(from, to).map((c) => c.text).join(""));
  text.innerHTML = first < 0 ? part(0) : `${part(0, first)}<mark>${part(first, last + 1)}</mark>${part(last + 1)}`;
  return text;
}

// The hits of a search, each a button that opens its sector at the hit,
// beside the text around it.
export function showHits(run, { request, hits, searched, stopped, mostHits, mostSectors }) {
  if (request.disk !== run.map.disk) return;
  const length = request.pattern.length;
  ui.found.textContent = words.found([hits.length, bytesText(hits.length)], [searched, bytesText(searched)], request.disk, stopped,
                                     bytesText(mostHits), bytesText(mostSectors));
  ui.found.removeAttribute("aria-busy");
  ui.hits.replaceChildren(...hits.map((hit) => {
    const s = hit.sector;
    const button = Object.assign(document.createElement("button"), { type: "button",
      textContent: words.hit(hit.track, words.ordinal(hit.position + 1), s.r, hit.offset) });
    button.onclick = () => {
      ui.sector.returnTo = button;
      ask(run, { kind: "sector", disk: request.disk, track: hit.track, position: hit.position, sector: s,
                 state: s.state, hit: { offset: hit.offset, length } });
    };
    const item = document.createElement("li");
    item.append(button, " ", aroundHit(hit, length));
    return item;
  }));
  ui.hits.hidden = hits.length === 0;
  // The result's line is brought into view, where the search was made.
  ui.found.scrollIntoView({ block: "nearest" });
}
