// The page's elements by id, and the file in hand.
export const ui = Object.fromEntries(["drop", "picker", "message", "result", "summary", "disk", "cut-chosen", "detail", "map",
  "sector", "listing-links", "files-of", "zip", "files", "disks", "find-form", "find", "find-as", "found", "hits", "console", "hashes", "copied", "heard", "sector-bytes", "close-sector"].map((id) => [id.replace(/-(.)/g, (_, c) => c.toUpperCase()), document.getElementById(id)]));

ui.work = document.querySelector(".work");

// The file in hand: its worker, what the worker said of it; null before the first.
export const state = { current: null };
