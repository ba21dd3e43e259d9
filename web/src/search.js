// The search of the shown disk's sectors for hex bytes, ASCII or Shift-JIS
// text, and its hits.
import { bytesText, ordinal, patternBytes } from "./format.js";
import { ask } from "./run.js";
import { state, ui } from "./state.js";

ui.findForm.addEventListener("submit", (event) => {
  event.preventDefault();
  if (!state.current || !state.current.map) return;
  const pattern = patternBytes(ui.find.value, ui.findAs.value);
  ui.hits.replaceChildren();
  if (pattern.why) {
    ui.found.textContent = `Nothing looked for: ${pattern.why}.`;
    return;
  }
  ui.found.textContent = "Looking ...";
  ask(state.current, { kind: "find", disk: state.current.map.disk, pattern: pattern.bytes });
});

// The hits of a search, each a button that opens its sector at the hit.
export function showHits(run, { request, hits, searched, stopped, mostHits, mostSectors }) {
  if (request.disk !== run.map.disk) return;
  const length = request.pattern.length;
  ui.found.textContent = `${hits.length === 0 ? "No" : bytesText(hits.length)} hit${hits.length === 1 ? "" : "s"} in ` +
    `${bytesText(searched)} sector${searched === 1 ? "" : "s"} of disk ${request.disk}` +
    (stopped ? `; the search stopped there (at most ${bytesText(mostHits)} hits from ${bytesText(mostSectors)} sectors).` : ".");
  ui.hits.replaceChildren(...hits.map((hit) => {
    const s = hit.sector;
    const button = Object.assign(document.createElement("button"), { type: "button",
      textContent: `track ${hit.track}, ${ordinal(hit.position + 1)} stored sector (R ${s.r}), offset ${hit.offset}` });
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
