// What d88 makes of the whole image: each disk as a file of its own (a zip,
// for a file of more than one) and the copy with its disk headers put
// right, with d88 fix's own lines.
import { fileBase } from "./format.js";
import { words } from "./words.js";
import { downloadLink } from "./downloads.js";
import { ui } from "./state.js";

let wholeUrls = [];

// Puts away what the file before offered.
export function clearWhole() {
  for (const url of wholeUrls) URL.revokeObjectURL(url);
  wholeUrls = [];
  ui.wholeImage.replaceChildren();
  ui.fixLines.replaceChildren();
}

export function offerWhole(run, whole) {
  clearWhole();
  document.body.dataset.wholeRun = run.number;
  if (whole.tooLarge) {
    ui.wholeImage.textContent = words.wholeTooLarge;
    return;
  }
  const base = fileBase(run);
  const offers = [];
  if (whole.zip) offers.push(downloadLink(`${base}-disks.zip`, words.splitZip(whole.disks), whole.zip, "application/zip", wholeUrls));
  if (whole.fixed) offers.push(downloadLink(`${base}-fixed.d88`, words.fixedCopy, whole.fixed, "application/octet-stream", wholeUrls));
  ui.wholeImage.replaceChildren(words.wholeOffers, ...offers.flatMap((a, i) => (i === 0 ? [a] : [words.joint, a])));
  const lines = whole.fix.why ? [whole.fix.why] : whole.fix.lines;
  ui.fixLines.replaceChildren(...lines.map((line) => Object.assign(document.createElement("li"), { textContent: `d88 fix: ${line}` })));
}
