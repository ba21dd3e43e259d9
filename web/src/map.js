// The map of the shown disk: a row per track, a cell per stored sector in
// its state, the sectors the cut needs outlined or drawn as missing; the
// keyboard within it, and a cell chosen.
import { bytesText, escapeHtml, planByTrack } from "./format.js";
import { words } from "./words.js";
import { offerListing } from "./downloads.js";
import { openSector } from "./bytes.js";
import { ask } from "./run.js";
import { putAwayHits } from "./search.js";
import { state, ui } from "./state.js";

// A map is drawn a slice of rows at a time, each slice a short task, so
// that the page answers while a map of tens of thousands of cells is drawn;
// a map that fits in one slice is drawn at once. The next slice is a task
// of the browser's scheduler where it has one: a timer's, after a few,
// would wait 4 ms more each time.
const kSliceMs = 8;
const later = globalThis.scheduler && scheduler.postTask ? (slice) => scheduler.postTask(slice) : (slice) => setTimeout(slice);
let drawing = null;

// Draws the chosen disk, then calls `drawn`: a labelled row for every track
// from 0 to the last one listed or read by the plan, present or not; a cell
// per stored sector in stored order, and a dashed cell where a sector the
// plan needs is missing, before the first listed sector of a larger R. A
// map drawn anew stops the drawing of the one before. `started` is when the
// task that asks for the map began.
export function drawMap(run, drawn, started = performance.now()) {
  const { listing, plan } = run.map;
  const listed = listing.disks[0] || { tracks: [] };
  const tracks = new Map(listed.tracks.map((t) => [t.track, t]));
  const steps = planByTrack(plan);
  const last = Math.max(-1, ...tracks.keys(), ...steps.keys());
  const withMissing = plan.layout.verdict !== "other-layout";
  run.cells = [];
  // Cells stand in stored order and each shows its own R: no column numbers,
  // which would claim an R a shuffled track does not have.
  ui.map.innerHTML = `<div class="row head" aria-hidden="true"><span class="label">${escapeHtml(words.mapHead)}</span></div>`;
  // A search was of the disk shown before.
  putAwayHits();
  offerListing(run);
  const fit = lineFit();
  const mine = {};
  drawing = mine;
  let number = 0;
  const slice = () => {
    if (drawing !== mine) return;
    // Each row is parsed as it is made, so that the slice's time holds the parsing.
    const until = performance.now() + kSliceMs;
    while (number <= last) {
      ui.map.insertAdjacentHTML("beforeend", rowMarkup(run, number, tracks.get(number), steps.get(number) || [], withMissing, fit));
      ++number;
      if (performance.now() >= until) break;
    }
    if (!ui.map.querySelector('.cell[tabindex="0"]')) {
      const first = ui.map.querySelector(".cell");
      if (first) first.tabIndex = 0;
    }
    if (number <= last) {
      later(slice);
    } else {
      drawing = null;
      drawn();
    }
  };
  // A listing that took long to parse has had its task: the rows come in the next.
  if (performance.now() - started > kSliceMs) later(slice);
  else slice();
}

// Clears the map and stops its drawing, until the next map is drawn.
export function clearMap() {
  drawing = null;
  ui.map.replaceChildren();
}

// How many cells a line of the map holds, and what a row's height is made
// of: a row out of view is given the height its cells will take, so that
// the map does not shift as its rows come into view.
function lineFit() {
  const cell = document.querySelector(".legend .cell").offsetWidth || 14;
  // A row with no cells yet: the room beside its label, its gaps and its padding.
  const row = ui.map.appendChild(Object.assign(document.createElement("div"), { className: "row" }));
  const style = getComputedStyle(row);
  const room = row.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const gap = parseFloat(style.columnGap);
  const fit = { perLine: Math.max(1, Math.floor((room + gap) / (cell + gap))), cell, lineGap: parseFloat(style.rowGap),
                padding: parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) };
  row.remove();
  return fit;
}

// The markup of track `number`'s row; its cells go to `run.cells`.
function rowMarkup(run, number, track, own, withMissing, fit) {
  // A track whose walk starts where an earlier one's does is drawn once,
  // there, and referred to; unless the cut reads it, where its outlines go.
  const drawn = track && track.sameAs && own.length === 0 ? { ...track, sectors: [] } : track;
  const cells = rowCells(number, drawn, own, withMissing);
  run.cells.push(cells);
  const place = track || own[0];
  const label = place ? `${number}: C ${place.c} H ${place.h}` : `${number}`;
  const lines = Math.max(1, Math.ceil(cells.length / fit.perLine));
  const height = lines * fit.cell + (lines - 1) * fit.lineGap + fit.padding;
  const parts = [`<div class="row" role="row" data-track="${number}" style="contain-intrinsic-size: auto ${height}px">` +
                 `<span class="label" role="rowheader">${label}</span>`];
  cells.forEach((cell, column) => {
    const classes = ["cell", cell.state];
    if (cell.step) classes.push(cell.step.read ? "planned" : "planned-later");
    if (cell.id.r >= 100) classes.push("r3");
    // A cell's markup is all its map's parsing costs, 41,984 times on a
    // crowded disk: its state is its second class, its R what it shows
    // (the rest of its ID is in its name and in `run.cells`).
    parts.push(`<span role="gridcell" tabindex="-1" class="${classes.join(" ")}" data-r="${cell.id.r}"` +
               ` data-column="${column}"${cell.step ? ` data-cut="${cell.step.cut}"` : ""} aria-label="${escapeHtml(cell.text)}">${cell.id.r}</span>`);
  });
  const note = (text) => parts.push(`<span class="note">${escapeHtml(text)}</span>`);
  if (!track) note(words.noTrack);
  if (track && track.more > 0) note(words.more(bytesText(track.more)));
  if (track && track.sameAs) note(words.sameSectors(track.sameAs.disk, track.sameAs.track));
  if (track && track.place === "inside-header") note(words.insideHeader);
  if (track && !track.followed) note(words.pastDisk);
  return parts.join("") + "</div>";
}

// Cells of one row; `withMissing` draws the sectors the plan needs and the
// disk lacks, which on a disk of another layout would only mislead.
function rowCells(number, track, steps, withMissing) {
  const sectors = track ? track.sectors || [] : [];
  const cells = sectors.map((s, i) => {
    const state = s.state;
    const marks = s.marks.length ? " +" + s.marks.join(" +") : "";
    // The name starts with what the cell shows, its R.
    const text = words.cellName(s, number, words.ordinal(i + 1), bytesText(Math.min(s.present, s.dataSize)),
                                bytesText(s.codeSize), marks, words.states[state]);
    return { state, id: s, position: i, text, sector: s };
  });
  const missing = [];
  // Each step outlines the stored sector its search found, read for its
  // file or not; a step whose search found nothing is a missing cell.
  for (const step of steps) {
    const index = step.position;
    if (index >= 0 && index < cells.length) {
      cells[index].step = step;
      cells[index].text += step.read ? words.readFor(step.cut) : words.neededAfter(step.cut);
    } else if (index < 0 && withMissing) {
      missing.push({ state: "missing", id: step, step, position: -1,
                     text: words.missingName(step, number, words.searchEnd(step, bytesText(step.headers)), words.states.missing) });
    }
  }
  for (const cell of missing) {
    const at = cells.findIndex((c) => c.state !== "missing" && c.id.r > cell.id.r);
    cells.splice(at < 0 ? cells.length : at, 0, cell);
  }
  return cells;
}

function cellAt(run, element) {
  const row = Number(element.closest(".row").dataset.track);
  return run.cells[row][Number(element.dataset.column)];
}

// The map is one stop for Tab; the arrow keys, Home and End move between
// its cells, and Enter or a click shows the chosen sector's bytes; the line
// at its foot names the cell pointed at.
export function startMap() {
  ui.map.addEventListener("keydown", (event) => {
    const cell = event.target.closest(".cell");
    if (!cell) return;
    const row = cell.closest(".row");
    const column = Number(cell.dataset.column);
    const cellsOf = (r) => (r ? [...r.querySelectorAll(".cell")] : []);
    const rowWithCells = (from, step) => {
      for (let r = step > 0 ? from.nextElementSibling : from.previousElementSibling; r; r = step > 0 ? r.nextElementSibling : r.previousElementSibling) {
        if (r.querySelector(".cell")) return r;
      }
      return null;
    };
    let next;
    if (event.key === "ArrowRight") next = cellsOf(row)[column + 1];
    else if (event.key === "ArrowLeft") next = cellsOf(row)[column - 1];
    else if (event.key === "Home") next = cellsOf(row)[0];
    else if (event.key === "End") next = cellsOf(row).at(-1);
    else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      const other = cellsOf(rowWithCells(row, event.key === "ArrowDown" ? 1 : -1));
      next = other[Math.min(column, other.length - 1)];
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      chooseCell(cell);
      return;
    } else {
      return;
    }
    event.preventDefault();
    if (next) {
      cell.tabIndex = -1;
      next.tabIndex = 0;
      next.focus();
    }
  });

  ui.map.addEventListener("click", (event) => {
    const cell = event.target.closest(".cell");
    if (!cell) return;
    for (const c of ui.map.querySelectorAll('.cell[tabindex="0"]')) c.tabIndex = -1;
    cell.tabIndex = 0;
    cell.focus();
    chooseCell(cell);
  });

  // A cell's name at the map's foot, for the eye: a screen reader hears it
  // once, from the focus, for the line is no live region.
  const showDetail = (event) => {
    const cell = event.target.closest && event.target.closest(".cell");
    if (cell) ui.detail.textContent = cell.getAttribute("aria-label");
  };

  ui.map.addEventListener("mouseover", showDetail);

  ui.map.addEventListener("focusin", showDetail);
}

function chooseCell(element) {
  const cell = cellAt(state.current, element);
  if (cell.position < 0) {
    ui.sectorBytes.replaceChildren(Object.assign(document.createElement("p"), { textContent: `${cell.text}: ${words.noBytes}` }));
    ui.sector.returnTo = element;
    openSector(words.notOnDisk);
    return;
  }
  ask(state.current, { kind: "sector", disk: state.current.map.disk, track: Number(element.closest(".row").dataset.track),
                 position: cell.position, text: cell.text, state: cell.state, sector: cell.sector });
}

export function highlight(name) {
  for (const c of ui.map.querySelectorAll(".chosen-file")) c.classList.remove("chosen-file");
  const cells = ui.map.querySelectorAll(`.cell[data-cut="${name}"]`);
  for (const c of cells) c.classList.add("chosen-file");
  if (cells[0]) cells[0].scrollIntoView({ block: "center" });
  ui.detail.textContent = words.outlined(name, cells.length, state.current.map.disk, state.current.cut.disk);
  ui.heard.textContent = ui.detail.textContent;
}
