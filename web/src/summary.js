// What the disk is against what the cut reads, and how its files came out;
// and the message under the picker.
import { state, ui } from "./state.js";

// The message under the picker; a note about the files given stays with it.
export function say(text, problem = false) {
  ui.message.textContent = state.current && state.current.note ? `${text} ${state.current.note}` : text;
  ui.message.classList.toggle("problem", problem);
}

// What the disk is against what the cut reads, and the files' states.
export function summarize(run) {
  const { layout } = run.map.plan;
  const disks = run.disks.diskCount;
  const lead = `${run.file.name}: ${disks} disk${disks === 1 ? "" : "s"}${run.disks.moreDisks ? " (and more disk headers after the 64th)" : ""}.`;
  const sameDisk = run.map.disk === run.cut.disk;
  const whole = run.cut.result.cuts.every((c) => c.whole);
  let what;
  if (sameDisk && run.cut.result.layoutLine !== null) {
    // Where dorvak tells another layout or numbering, and only there.
    what = `Disk ${run.map.disk}: ${run.cut.result.layoutLine}.`;
  } else if (layout.cutLayout === layout.tracks) {
    what = `Disk ${run.map.disk}: the ${layout.tracks} tracks the cut reads hold sectors 1 to 5 of 1,024 bytes (N 3), the layout the cut reads.`;
  } else if (sameDisk && whole) {
    what = `Disk ${run.map.disk}: the ${layout.tracks} tracks the cut reads hold every sector it reads.`;
  } else {
    what = `Disk ${run.map.disk}: ${layout.cutLayout} of the ${layout.tracks} tracks the cut reads hold sectors 1 to 5 of ` +
           "1,024 bytes (N 3), the layout the cut reads; the others are missing or damaged.";
  }
  const named = (...outcomes) => run.states.filter((f) => outcomes.includes(f.outcome)).map((f) => f.name);
  const damaged = named("damaged");
  const unread = named("other-disk");
  const marked = named("marked");
  const refused = named("refused-image", "refused-earlier");
  let files = `Disk ${run.cut.disk} was cut: `;
  if (!damaged.length && !marked.length && !refused.length && !unread.length) {
    files += "all fifteen pieces were cut whole.";
  } else {
    const parts = [];
    if (unread.length) parts.push(`${unread.length} not found where the cut reads them, as on another disk (${unread.join(", ")})`);
    if (damaged.length) parts.push(`${damaged.length} damaged (${damaged.join(", ")})`);
    if (marked.length) parts.push(`${marked.length} read from error-marked sectors (${marked.join(", ")})`);
    if (refused.length) parts.push(`${refused.length} not written (${refused.join(", ")})`);
    files += `of the fifteen pieces, ${parts.join("; ")}; the lines below say which sector and why.`;
  }
  say(lead);
  ui.summary.replaceChildren(...[what, files].map((text) => Object.assign(document.createElement("p"), { textContent: text })));
  ui.summary.dataset.layout = sameDisk && run.cut.result.verdict === "other-layout" ? "other" : "plan";
}
