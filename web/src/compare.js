// The comparison of the disk shown with a disk of a second file, as d88 diff
// makes it: its word and counts, the header's fields and the tracks that
// differ, a map of both disks' sectors by difference, and a differing
// sector's bytes in both files, the differing ones marked.
import { escapeHtml } from "./format.js";
import { words } from "./words.js";
import { ask } from "./run.js";
import { state, ui } from "./state.js";

// A sector's ID as d88 diff writes it: (C,H,R,N), and #2 on for a second of one ID.
const idOf = (s, occurrence) => `(${s.c},${s.h},${s.r},${s.n})${occurrence > 0 ? `#${occurrence + 1}` : ""}`;

// Compares the disk `run` shows with a disk of `file`.
export function compareWith(run, file) {
  if (!run.map || !run.map.listing) return;
  // The worker reads it where it lies, as it reads the file in hand.
  if (state.current === run) ask(run, { kind: "compare", name: file.name, file, disk: run.map.disk });
}

export function startCompare() {
  ui.comparePicker.addEventListener("change", () => {
    const file = ui.comparePicker.files[0];
    ui.comparePicker.value = "";
    if (file && state.current) compareWith(state.current, file);
  });
  ui.compareMap.addEventListener("click", (event) => {
    const cell = event.target.closest("button.cell");
    if (cell) askBytes(state.current, Number(cell.dataset.change));
  });
}

// Puts away the comparison of the disk shown before.
export function clearCompare() {
  ui.compareSummary.textContent = "";
  ui.compareLines.replaceChildren();
  ui.compareMap.replaceChildren();
  ui.compareBytes.hidden = true;
  ui.compareView.hidden = true;
  delete ui.compareSide.dataset.diff;
}

// What the worker made of the comparison: d88 diff's JSON, and the listing
// of the other file's disk.
export function showCompare(run, data) {
  clearCompare();
  if (!data.opened) {
    ui.compareSummary.textContent = words.compareNotOpened(data.name);
    return;
  }
  const diff = JSON.parse(data.diff);
  const pair = diff.disks[0];
  run.compare = { ...data, pair, other: JSON.parse(data.otherListing) };
  ui.compareSide.dataset.diff = data.diff;
  const counts = pair.summary === "different" ? pair : null;
  ui.compareSummary.textContent = words.compareSummary(data.disk, data.name, data.otherDisk, words.compareWords[pair.summary], counts);
  const lines = [];
  for (const h of pair.header || []) lines.push(words.compareHeader(words.compareFields[h.field], h.a, h.b));
  for (const track of pair.tracksOnlyInA || []) lines.push(words.compareTrackOnly(track, true));
  for (const track of pair.tracksOnlyInB || []) lines.push(words.compareTrackOnly(track, false));
  ui.compareLines.replaceChildren(...lines.map((line) => Object.assign(document.createElement("li"), { textContent: line })));
  drawCompareMap(run);
  ui.compareView.hidden = false;
}

// The kind of difference of a sector change, by which its cell is coloured.
const kindOf = (change) => (change.change === "only-in-a" ? "only-a" : change.change === "only-in-b" ? "only-b"
  : change.marks.length > 0 ? "other-marks" : "other-data");

// A row per track either disk holds; a cell per sector of this file's disk
// in stored order, then one for each sector the other alone holds. A cell of
// a sector that differs is a button that shows its bytes.
function drawCompareMap(run) {
  const { pair, other } = run.compare;
  const mine = new Map(((run.map.listing.disks[0] || {}).tracks || []).map((t) => [t.track, t]));
  const theirs = new Map(((other.disks[0] || {}).tracks || []).map((t) => [t.track, t]));
  const onlyA = new Set(pair.tracksOnlyInA || []);
  const onlyB = new Set(pair.tracksOnlyInB || []);
  const changes = pair.sectorChanges || [];
  // Each change of a sector this file holds, by track and stored place.
  const byPlace = new Map(changes.filter((c) => c.positionA !== null).map((c) => [`${c.track}:${c.positionA}`, c]));
  const indexOf = new Map(changes.map((c, i) => [c, i]));
  const tracks = [...new Set([...mine.keys(), ...theirs.keys()])].sort((x, y) => x - y);
  const cell = (kind, sector, change) => {
    const label = escapeHtml(words.compareCell(idOf(sector, change ? change.occurrence : 0), words.compareLegend[kind]));
    return change && indexOf.has(change)
      ? `<button type="button" class="cell ${kind}" data-change="${indexOf.get(change)}" aria-label="${label}" title="${label}"></button>`
      : `<span class="cell ${kind}" role="img" aria-label="${label}" title="${label}"></span>`;
  };
  const rows = tracks.map((track) => {
    const cells = [];
    const sectors = (mine.get(track) || {}).sectors || [];
    if (!onlyB.has(track)) {
      sectors.forEach((s, position) => {
        const change = byPlace.get(`${track}:${position}`);
        cells.push(cell(onlyA.has(track) ? "only-a" : change ? kindOf(change) : "same", s, change));
      });
    }
    if (onlyB.has(track)) for (const s of (theirs.get(track) || {}).sectors || []) cells.push(cell("only-b", s, null));
    for (const c of changes) if (c.track === track && c.change === "only-in-b") cells.push(cell("only-b", c, c));
    return `<div class="row" data-track="${track}"><span class="label">${escapeHtml(words.compareTrack(track))}</span>${cells.join("")}</div>`;
  });
  ui.compareMap.innerHTML = rows.join("");
}

function askBytes(run, index) {
  const change = run.compare.pair.sectorChanges[index];
  ask(run, { kind: "compareSector", disk: run.compare.disk, otherDisk: run.compare.otherDisk, track: change.track,
             positionA: change.positionA, positionB: change.positionB, index });
}

// A differing sector's bytes in both files, sixteen a line, side by side;
// the bytes d88 diff's runs name are marked in both.
export function showCompareBytes(run, data) {
  const change = run.compare.pair.sectorChanges[data.request.index];
  const differs = new Set();
  for (const r of change.runs) for (let k = 0; k < r.a.length / 2; ++k) differs.add(r.at + k);
  const hex = (bytes, at) => Array.from(bytes.subarray(at, at + 16), (b, i) => {
    const text = b.toString(16).padStart(2, "0");
    return differs.has(at + i) ? `<mark>${text}</mark>` : text;
  }).join(" ");
  const longest = Math.max(data.a.length, data.b.length);
  const rows = [];
  for (let at = 0; at < longest; at += 16) {
    rows.push(`<tr><td>${at.toString(16).padStart(4, "0")}</td><td>${hex(data.a, at)}</td><td>${hex(data.b, at)}</td></tr>`);
  }
  const marks = change.marks.map((m) => words.compareMark(words.compareMarkFields[m.field], m.a, m.b));
  const heading = document.createElement("p");
  heading.textContent = words.compareBytesHeading(change.track, idOf(change, change.occurrence), words.compareLegend[kindOf(change)],
    marks);
  const table = document.createElement("table");
  const heads = words.compareColumns.map((column) => `<th>${escapeHtml(column)}</th>`).join("");
  table.innerHTML = `<thead><tr>${heads}</tr></thead><tbody>${rows.join("")}</tbody>`;
  ui.compareBytes.replaceChildren(heading, table);
  ui.compareBytes.dataset.change = data.request.index;
  ui.compareBytes.hidden = false;
  ui.compareBytes.focus();
}
