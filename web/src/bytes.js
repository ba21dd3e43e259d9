// A sector's or a file's bytes as hex, ASCII and Shift-JIS, in the panel
// that opens beside the map on a wide window and over it on a narrow one,
// takes the focus and closes back to where it was opened from.
import { bytesText, escapeHtml, shiftJisCharacters } from "./format.js";
import { words } from "./words.js";
import { ui } from "./state.js";

// A sector's ID, size, marks and status, and its bytes as hex, ASCII and
// Shift-JIS text, sixteen bytes a line.
export function showSector(run, { request, length, bytes }) {
  const s = request.sector;
  const heading = document.createElement("p");
  heading.append(words.sectorHeading(request, s, bytesText(s.dataSize), bytesText(s.codeSize), bytesText(Math.max(length, 0)),
    `0x${s.status.toString(16).padStart(2, "0").toUpperCase()}`, words.states[request.state], s.marks));
  const hit = request.hit;
  ui.sectorBytes.replaceChildren(heading, bytesTable(bytes, () => null, () => "",
                                                     hit ? (at) => at >= hit.offset && at < hit.offset + hit.length : () => false));
  ui.sector.dataset.track = request.track;
  ui.sector.dataset.position = request.position;
  delete ui.sector.dataset.file;
  // A sector opened from a search's hit returns to the hit.
  if (!request.hit) ui.sector.returnTo = null;
  openSector(words.sectorShown(request.track, words.ordinal(request.position + 1), hit ? hit.offset : null));
  // The found bytes are brought to the middle of the panel, not left at its edge.
  const marked = ui.sectorBytes.querySelector("mark");
  if (marked) marked.scrollIntoView({ block: "center", inline: "nearest" });
}

// Bytes as hex, ASCII and Shift-JIS text, sixteen a line, the bytes
// `marked(at)` says marked in all three; `before(at)` may
// give a line of words to stand before the line at `at`, and `kind(at)` a
// class for that line.
function bytesTable(bytes, before = () => null, kind = () => "", marked = () => false) {
  const table = document.createElement("table");
  const sjisLines = shiftJisCharacters(bytes, 16);
  const shown = (text, mark) => (mark ? `<mark>${escapeHtml(text)}</mark>` : escapeHtml(text));
  const rows = [];
  for (let at = 0; at < bytes.length; at += 16) {
    const line = bytes.subarray(at, at + 16);
    const hex = Array.from(line, (b, i) => shown(b.toString(16).padStart(2, "0"), marked(at + i))).join(" ");
    const ascii = Array.from(line, (b, i) => shown(b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : ".", marked(at + i))).join("");
    // A character is marked when any of its bytes is.
    const sjis = sjisLines[at / 16].map((c) => shown(c.text, [...Array(c.length).keys()].some((k) => marked(c.at + k)))).join("");
    const note = before(at);
    if (note) rows.push(`<tr class="mark"><td></td><td colspan="3">${escapeHtml(note)}</td></tr>`);
    rows.push(`<tr class="${kind(at)}"><td>${at.toString(16).padStart(4, "0")}</td><td>${hex}</td><td>${ascii}</td>` +
              `<td>${sjis}</td></tr>`);
  }
  const heads = words.bytesColumns.map((column) => `<th>${escapeHtml(column)}</th>`).join("");
  table.innerHTML = `<thead><tr>${heads}</tr></thead><tbody>${rows.join("")}</tbody>`;
  return table;
}

// A file's own bytes, each sector it came from marked where it starts, and
// the bytes the cut could not read (zeros) shown as such.
export function showFile(run, name, button) {
  const piece = run.cut.pieces.find((p) => p.name === name);
  const cut = run.cut.result.cuts.find((c) => c.name === name);
  // Where a run's steps lie does not depend on the disk: the shown disk's plan says.
  const steps = run.map.plan.cuts.find((c) => c.name === name).steps;
  const stepAt = (offset) => {
    let start = 0;
    for (const step of steps) {
      if (offset < start + step.length) return { step, start };
      start += step.length;
    }
    return null;
  };
  const length = piece.bytes.length;
  const heading = document.createElement("p");
  heading.textContent = words.fileHeading(name, run.cut.disk, bytesText(length), cut.read < length ? bytesText(cut.read) : null,
                                         bytesText(length - 1));
  const before = (at) => {
    const lines = [];
    const here = stepAt(at + cut.skip);
    if (here && (at === 0 || at + cut.skip === here.start)) {
      const { step, start } = here;
      lines.push(words.fileSector(step, at + cut.skip > start ? bytesText(at + cut.skip - start) : null));
    }
    if (cut.read < length && at <= cut.read && cut.read < at + 16) {
      lines.push(words.fileZeros(bytesText(cut.read)));
    }
    return lines.length ? lines.join("; ") : null;
  };
  ui.sectorBytes.replaceChildren(heading, bytesTable(piece.bytes, before, (at) => (at + 16 > cut.read ? "zeros" : "")));
  ui.sector.dataset.file = name;
  delete ui.sector.dataset.track;
  delete ui.sector.dataset.position;
  ui.sector.returnTo = button;
  openSector(words.fileShown(name));
}

// The panel opens and takes the focus; one short sentence is announced,
// never the bytes themselves. Where the byte columns are wider than the
// panel, a line above them says they scroll.
export function openSector(sentence) {
  ui.sector.hidden = false;
  ui.work.classList.add("reading");
  // The line at the map's foot shows it; the one live region says it, once.
  ui.detail.textContent = sentence;
  ui.heard.textContent = sentence;
  const table = ui.sectorBytes.querySelector("table");
  if (table && table.scrollWidth > ui.sectorBytes.clientWidth) {
    table.before(Object.assign(document.createElement("p"), { className: "scroll-hint", textContent: words.scrollHint }));
  }
  ui.sectorBytes.scrollTop = 0;
  ui.sectorBytes.focus({ preventScroll: true });
}

// Closes the panel; with `back`, the focus goes back to what opened it, or
// to the map's cell.
export function closeSector(back = true) {
  const wasOpen = !ui.sector.hidden;
  ui.sector.hidden = true;
  ui.work.classList.remove("reading");
  ui.sectorBytes.replaceChildren();
  // The line that said where the bytes are goes with them.
  if (wasOpen) ui.detail.textContent = words.detailStart;
  const to = ui.sector.returnTo && ui.sector.returnTo.isConnected ? ui.sector.returnTo : ui.map.querySelector('.cell[tabindex="0"]');
  ui.sector.returnTo = null;
  if (back && wasOpen && to) to.focus();
}

// The panel's close button, and Escape within it, close it.
export function startBytes() {
  ui.closeSector.addEventListener("click", () => closeSector());
  ui.sector.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    closeSector();
  });
}
