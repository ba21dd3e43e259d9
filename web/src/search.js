// The search of the shown disk's sectors for hex bytes, ASCII or Shift-JIS
// text, and its hits.
import { bytesText, patternBytes } from "./format.js";
import { words } from "./words.js";
import { ask } from "./run.js";
import { state, ui } from "./state.js";

ui.findForm.addEventListener("submit", (event) => {
  event.preventDefault();
  if (!state.current || !state.current.map) return;
  const pattern = patternBytes(ui.find.value, ui.findAs.value);
  ui.hits.replaceChildren();
  if (pattern.why) {
    const why = words.patternWhy[pattern.why];
    ui.found.textContent = words.nothingLookedFor(typeof why === "function" ? why(pattern.character) : why);
    return;
  }
  ui.found.textContent = words.looking;
  ask(state.current, { kind: "find", disk: state.current.map.disk, pattern: pattern.bytes });
});

// The hits of a search, each a button that opens its sector at the hit.
export function showHits(run, { request, hits, searched, stopped, mostHits, mostSectors }) {
  if (request.disk !== run.map.disk) return;
  const length = request.pattern.length;
  ui.found.textContent = words.found([hits.length, bytesText(hits.length)], [searched, bytesText(searched)], request.disk, stopped,
                                     bytesText(mostHits), bytesText(mostSectors));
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
    item.append(button);
    return item;
  }));
}
