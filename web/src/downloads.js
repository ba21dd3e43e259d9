// Links that download bytes the page holds, and the shown disk's listing
// as d88ls prints it.
import { fileBase } from "./format.js";
import { words } from "./words.js";
import { ui } from "./state.js";

// A link that downloads `body` as the file `name`. Its blob and URL are made
// when the link is first reached (by pointer, focus, touch or click): making
// them costs the browser a round trip each, and a cut offers seventeen.
export function downloadLink(name, text, body, type, urls) {
  const a = Object.assign(document.createElement("a"), { href: "#", download: name, textContent: text });
  const make = () => {
    if (a.dataset.made) return;
    a.href = URL.createObjectURL(new Blob([body], { type }));
    a.dataset.made = "true";
    urls.push(a.href);
  };
  for (const kind of ["pointerenter", "focus", "touchstart"]) a.addEventListener(kind, make);
  a.addEventListener("click", make, { capture: true });
  return a;
}

// The shown disk's listing to take away, the bytes of `d88ls IMAGE DISK`
// and of `d88ls --json IMAGE DISK`.
let listingUrls = [];

export function offerListing(run) {
  for (const url of listingUrls) URL.revokeObjectURL(url);
  listingUrls = [];
  // A disk's map comes before its listing as text and its flat image.
  if (run.map.listingText === null) {
    ui.listingLinks.replaceChildren();
    ui.flatImage.replaceChildren();
    ui.flatLines.replaceChildren();
    return;
  }
  const base = `${fileBase(run)}-disk${run.map.disk}-listing`;
  const links = [["txt", run.map.listingText, "text/plain", words.listingText],
                 ["json", run.map.listingJson, "application/json", words.listingJson]]
    .map(([ext, body, type, text]) => downloadLink(`${base}.${ext}`, text, body, type, listingUrls));
  ui.listingLinks.replaceChildren(words.listingLinks(run.map.disk), links[0], words.joint, links[1], words.end);
  offerFlat(run, `${fileBase(run)}-disk${run.map.disk}.img`);
}

// The shown disk as a flat sector image, as d88 export writes it; or, where
// such an image cannot hold it as it is, d88 export's lines saying why,
// and no image, as d88 export refuses without --force.
function offerFlat(run, name) {
  const { flat, disk } = run.map;
  if (!flat || !flat.geometry) {
    ui.flatImage.replaceChildren(words.flatNone(disk));
    ui.flatLines.replaceChildren();
    return;
  }
  if (flat.bytes) {
    ui.flatImage.replaceChildren(words.flatOffer(disk),
      downloadLink(name, words.flatLink(flat.geometry), flat.bytes, "application/octet-stream", listingUrls), ".");
    ui.flatLines.replaceChildren();
    return;
  }
  ui.flatImage.replaceChildren(words.flatRefused(disk, flat.geometry, flat.lines.length));
  ui.flatLines.replaceChildren(...flat.lines.map((line) => Object.assign(document.createElement("li"),
    { textContent: `d88 export: disk ${disk} ${line}` })));
}
