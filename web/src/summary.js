// What the disk is against what the cut reads, and how its files came out;
// and the message under the picker.
import { bytesText, outcomeGroups } from "./format.js";
import { words } from "./words.js";
import { state, ui } from "./state.js";

// Words of dorvak's own, in English as it prints them.
const english = (text) => Object.assign(document.createElement("span"), { lang: "en", textContent: text });

// The message under the picker; a note about the files given stays with it.
// A sentence of dorvak's own, `dorvakSays`, follows the page's words, in
// English as dorvak prints it. A screen reader is told it, in the page's one
// live region for what befell a file, unless it is `quiet`: a message on
// the way to the one that says the end.
export function say(text, problem = false, dorvakSays = null, quiet = false) {
  const note = state.current && state.current.note ? ` ${state.current.note}` : "";
  ui.message.replaceChildren(text, ...(dorvakSays === null ? [] : [english(dorvakSays)]), note);
  if (!quiet) ui.heard.replaceChildren(...[...ui.message.childNodes].map((node) => node.cloneNode(true)));
  ui.message.classList.toggle("problem", problem);
}

// What the disk is against what the cut reads, and the files' states;
// heard once, unless `quiet` (the same said again in another language).
export function summarize(run, quiet = false) {
  const { layout } = run.map.plan;
  const disks = run.disks.diskCount;
  const lead = words.lead(run.file.name, disks, run.disks.moreDisks);
  const sameDisk = run.map.disk === run.cut.disk;
  const read = { ...run.map.plan.read, bytes: bytesText(run.map.plan.read.bytes) };
  let what;
  if (sameDisk && run.cut.result.layoutLine !== null) {
    // Where dorvak tells another layout or numbering, and only there.
    what = [words.diskSays(run.map.disk), english(run.cut.result.layoutLine), "."];
  } else if (layout.cutLayout === layout.tracks) {
    what = words.cutLayout(run.map.disk, layout.tracks, read);
  } else if (sameDisk && run.cut.result.allRead) {
    what = words.everySector(run.map.disk, layout.tracks);
  } else {
    what = words.someTracks(run.map.disk, layout.cutLayout, layout.tracks, read);
  }
  const groups = outcomeGroups(run.states);
  const parts = Object.entries(groups).filter(([, names]) => names.length).map(([group, names]) => words.cutParts[group](names));
  const files = parts.length ? words.cutSome(run.cut.disk, parts) : words.cutWhole(run.cut.disk);
  say(lead, false, null, true);
  ui.summary.replaceChildren(...[what, files].map((parts) => {
    const p = document.createElement("p");
    p.append(...[parts].flat());
    return p;
  }));
  // Heard once, as one message: the file, what the disk is, how its files came out.
  if (!quiet) ui.heard.textContent = [ui.message.textContent, ...[...ui.summary.children].map((p) => p.textContent)].join(" ");
  ui.summary.dataset.layout = sameDisk && run.cut.result.verdict === "other-layout" ? "other" : "plan";
}
