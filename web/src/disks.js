// The disks of the file: the chooser of the disk shown, the table of every
// disk's header and cut, and the offer to cut the disk shown.
import { bytesText, decodeName, outcomeGroups } from "./format.js";
import { words } from "./words.js";
import { fileStates } from "./files.js";
import { ask } from "./run.js";
import { closeSector } from "./bytes.js";
import { ui } from "./state.js";

export function showDisks(run) {
  const disks = run.disks.disks;
  ui.disk.replaceChildren(...disks.map((disk) => Object.assign(document.createElement("option"), {
    value: disk.index,
    textContent: words.diskOption(disk, decodeName(disk.name), bytesText(disk.size)),
    lang: nameLanguage(disk.name, document.documentElement.lang),
  })));
  ui.disk.value = "0";
  showDiskTable(run);
  ui.disk.onchange = () => {
    closeSector(false);
    ask(run, { kind: "disk", disk: Number(ui.disk.value) });
  };
  offerCutOf(run);
}

// A disk name (the listing's string of its bytes) with a byte past ASCII is
// Shift-JIS, and so Japanese whatever the page's language, so that a screen
// reader reads it with a Japanese voice; a name of ASCII alone is in `otherwise`.
const nameLanguage = (name, otherwise) => ([...name].some((c) => c.charCodeAt(0) > 0x7f) ? "ja" : otherwise);

// How many files of a cut came out each way that is not whole.
const outcomeCounts = (states) => Object.fromEntries(Object.entries(outcomeGroups(states)).map(([group, names]) => [group, names.length]));

// Every disk of the file: its name, media, write protection, size and the
// warnings of its header, and how its cut went once it is cut (disk 0 at
// once, as dorvak cuts it).
export function showDiskTable(run) {
  // The listing's word for the byte: "no", "yes", or the byte itself.
  const protection = (word) => words.protection[word] ?? word;
  ui.disks.tBodies[0].replaceChildren(...run.disks.disks.map((disk) => {
    const cut = run.cuts.get(disk.index);
    const cells = [disk.index, decodeName(disk.name), disk.media, protection(disk.protection), bytesText(disk.size),
                   disk.warnings.map((w) => words.warnings[w]).join("; ") || words.noWarnings,
                   cut ? words.cutWords(outcomeCounts(fileStates(cut))) : words.notCut];
    const row = document.createElement("tr");
    // Each cell carries its column's heading, which a phone shows before it.
    row.append(...cells.map((text, i) => {
      const td = Object.assign(document.createElement("td"), { textContent: String(text) });
      td.dataset.column = words.disksColumns[i];
      return td;
    }));
    row.cells[1].lang = nameLanguage(disk.name, "");
    return row;
  }));
}

// The cut reads disk 0, as dorvak does; another disk shown may be cut too.
export function offerCutOf(run) {
  const shown = run.map.disk;
  ui.cutChosen.hidden = shown === run.cut.disk;
  ui.cutChosen.textContent = words.cutInstead(shown, run.cut.disk);
  ui.cutChosen.onclick = () => ask(run, { kind: "cut", disk: shown });
}
