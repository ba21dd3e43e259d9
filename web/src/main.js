// The page: a file dropped or chosen is read by a worker, and what the
// worker says is shown in the views.
import { parseListing, shiftJisDecoder } from "./format.js";
import { words } from "./words.js";
import { clearMap, drawMap, startMap } from "./map.js";
import { offerListing } from "./downloads.js";
import { closeSector, showSector, startBytes } from "./bytes.js";
import { putAwayHits, showHits, startSearch } from "./search.js";
import { showCut, showHashes } from "./files.js";
import { offerCutOf, showDisks, showDiskTable } from "./disks.js";
import { say, summarize } from "./summary.js";
import { clearWhole, offerWhole } from "./whole.js";
import { startLanguage } from "./language.js";
import { clearCompare, compareWith, showCompare, showCompareBytes, startCompare } from "./compare.js";
import { makeSpareWorker, start } from "./run.js";
import { findElements, state, ui } from "./state.js";

// Puts away what the page showed of the disk shown before: a sector's or a
// file's bytes, the line at the map's foot, a search's hits.
function putAwayViews() {
  closeSector(false);
  clearCompare();
  ui.detail.textContent = words.detailStart;
  putAwayHits();
}

function received(run, data) {
  // The worker is free once it has said all it had to say of a request: a
  // file's hashes and copies come after its files, and a new file waits for
  // no old one's.
  if (data.kind === "done") {
    run.busy = false;
  } else if (data.kind === "opened") {
    run.disks = data.disks;
    showHashes(null);
    clearWhole();
    putAwayViews();
    clearMap();
    if (data.cut.result.noDisk !== null) {
      // No disk at all: dorvak's sentence, and no map or files to mislead.
      ui.result.hidden = true;
      say(words.noDiskSays(run.file.name), true, data.cut.result.noDiskLine);
      finished(run, data.cut.status);
      return;
    }
    ui.result.hidden = false;
    // The files and what came of them, at once; the map when its listing comes.
    run.map = { disk: 0, plan: data.plan, listing: null };
    run.cut = data.cut;
    run.cuts.set(0, data.cut);
    showDisks(run);
    showCut(run);
    summarize(run);
    document.body.dataset.zipMs = (performance.now() - run.started).toFixed(1);
    document.body.dataset.zipRun = run.number;
  } else if (data.kind === "disk") {
    const started = performance.now();
    const first = run.map.listing === null;
    if (!first) putAwayViews();
    run.compare = null;
    // Its listing as text and its flat image come next, as the map is drawn.
    run.map = { disk: data.disk, listing: parseListing(data.listingJson), listingJson: data.listingJson, plan: data.plan,
                listingText: null, flat: null, first, drawn: false };
    drawMap(run, () => {
      run.map.drawn = true;
      mapShown(run);
    }, started);
  } else if (data.kind === "diskFiles") {
    run.map.listingText = data.listingText;
    run.map.flat = data.flat;
    offerListing(run);
    mapShown(run);
  } else if (data.kind === "cut") {
    run.cut = data.cut;
    run.cuts.set(data.cut.disk, data.cut);
    showDiskTable(run);
    showCut(run);
    offerCutOf(run);
    summarize(run);
    // The button that asked for the cut may be gone: the focus goes to the new result.
    ui.summary.focus();
    document.body.dataset.cutDisk = data.cut.disk;
  } else if (data.kind === "hashes") {
    run.hashes = data.hashes.files[0];
    showHashes(run.hashes);
    document.body.dataset.hashesRun = run.number;
  } else if (data.kind === "whole") {
    run.whole = data;
    offerWhole(run, data);
  } else if (data.kind === "sector") {
    showSector(run, data);
  } else if (data.kind === "found") {
    showHits(run, data);
  } else if (data.kind === "compared") {
    showCompare(run, data);
    // For the tests: how many comparisons have been shown.
    document.body.dataset.compared = Number(document.body.dataset.compared || 0) + 1;
  } else if (data.kind === "compareSector") {
    showCompareBytes(run, data);
  }
}

// Once the shown disk's map is drawn and what it offers to take away has
// come: the file's reading has ended for the person, or the disk chosen
// is shown.
function mapShown(run) {
  const map = run.map;
  if (!map.drawn || map.listingText === null) return;
  if (map.first) {
    finished(run, run.cut.status);
    // Of two files given at once, the second is compared with the first.
    if (run.second) compareWith(run, run.second);
    return;
  }
  offerCutOf(run);
  summarize(run);
  document.body.dataset.mapDisk = map.disk;
}

// Shows the file in hand again, in the words of a language just chosen; an
// open sector or file view and a search's hits are put away.
function showAgain() {
  const run = state.current;
  putAwayViews();
  if (!run || !run.map || !run.cut) return;
  const shown = ui.disk.value;
  showDisks(run);
  ui.disk.value = shown;
  // A map drawn anew stops the drawing of the one before: the run finishes with this one.
  if (run.map.listing) drawMap(run, () => { if (!run.finished) finished(run, run.cut.status); });
  showCut(run);
  offerCutOf(run);
  // The language changed, not the file: nothing new to hear.
  summarize(run, true);
  showHashes(run.hashes || null);
  if (run.whole) offerWhole(run, run.whole);
  if (run.compare) showCompare(run, run.compare);
}

// The file's reading has ended for the person: its files, its map and what
// was heard. The worker may still be at its hashes and copies.
function finished(run, status) {
  run.finished = true;
  document.body.dataset.status = status;
  document.body.dataset.runMs = (performance.now() - run.started).toFixed(1);
  document.body.dataset.cutDisk = run.cut ? run.cut.disk : 0;
  document.body.dataset.mapDisk = run.map ? run.map.disk : 0;
  document.body.dataset.run = run.number;
}

function take(files, how) {
  if (!files || files.length === 0) return;
  // A new file's views replace the old: the focus, if it was on them, goes
  // to the top of the result, or to the picker when there is none.
  const focusOnResult = ui.result.contains(document.activeElement);
  if (focusOnResult) ui.summary.focus();
  const run = start(files[0], received, (failed, event) => {
    say(words.notRead(failed.file.name, event.message), true);
    finished(failed, -1);
  });
  run.second = files.length === 2 ? files[1] : null;
  run.note = files.length === 2 ? words.compareSecond(files[0].name, files[1].name)
    : files.length > 2 ? words.onlyFirst(files.length, how === "dropped", files[0].name) : "";
  // Shown, not heard: what is heard is how the reading ended.
  say(words.reading(files[0].name), false, null, true);
}

// Starts the page: its elements, its language, its controls, and the file
// picker and the drop that take a file.
function startPage() {
  findElements();
  startLanguage(showAgain);
  startMap();
  startBytes();
  startSearch();
  startCompare();

  // Before a file is read there are no files or map to skip to: the links go to the picker.
  for (const skip of document.querySelectorAll("a.skip")) {
    skip.addEventListener("click", (event) => {
      if (!ui.result.hidden) return;
      event.preventDefault();
      ui.picker.focus();
    });
  }

  ui.picker.addEventListener("change", () => { take([...ui.picker.files], "chosen"); ui.picker.value = ""; });

  // A file dropped anywhere on the page is taken, never opened by the browser.
  document.addEventListener("dragover", (event) => { event.preventDefault(); ui.drop.classList.add("over"); });

  document.addEventListener("dragleave", () => ui.drop.classList.remove("over"));

  document.addEventListener("drop", (event) => {
    event.preventDefault();
    ui.drop.classList.remove("over");
    take([...event.dataTransfer.files], "dropped");
  });

  // The Shift-JIS tables are loaded while the page waits for a file, not when the first file comes.
  setTimeout(() => shiftJisDecoder().decode(Uint8Array.of(0x82, 0xa0)));

  // From the start of the page's load to its being ready for a file, for web/bench.mjs.
  document.body.dataset.readyMs = performance.now().toFixed(1);

  document.body.dataset.ready = "true";
  makeSpareWorker();
}

startPage();
