// The page's elements by id, found when the page starts, and the file in hand.
const kIds = ["drop", "picker", "message", "result", "summary", "disk", "cut-chosen", "detail", "map", "sector",
  "listing-links", "files-of", "zip", "files", "disks", "find-form", "find", "find-as", "found", "hits", "console", "hashes",
  "copied", "heard", "sector-bytes", "close-sector", "whole-image", "fix-lines",
  "flat-image", "flat-lines", "compare-side", "compare-picker", "compare-summary", "compare-lines", "compare-view",
  "compare-map", "compare-bytes"];

export const ui = {};

// Finds the page's elements, each under its id in camel case ("cut-chosen" as ui.cutChosen).
export function findElements() {
  for (const id of kIds) ui[id.replace(/-(.)/g, (_, c) => c.toUpperCase())] = document.getElementById(id);
  ui.work = document.querySelector(".work");
}

// The file in hand: its worker, what the worker said of it; null before the first.
export const state = { current: null };
