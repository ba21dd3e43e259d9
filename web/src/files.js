// The fifteen files of the cut, each with its outcome, download and bytes;
// dorvak's console lines; and the hashes of the file and its disks.
import { bytesText, fileBase } from "./format.js";
import { outcomeWords } from "./words.js";
import { downloadLink } from "./downloads.js";
import { highlight } from "./map.js";
import { showFile } from "./bytes.js";
import { ui } from "./state.js";

let blobUrls = [];

// The hashes of the file and of each disk, each with a button that copies it.
export function showHashes(file) {
  const rows = file ? [...file.disks.map((d) => ({ of: `disk ${d.index}`, ...d })), { of: "the whole file", ...file, dataSha1: null }] : [];
  ui.hashes.tBodies[0].replaceChildren(...rows.map((row) => {
    const tr = document.createElement("tr");
    const size = row.clipped ? `${bytesText(row.size)} of ${bytesText(row.statedSize)}` : bytesText(row.size);
    tr.append(Object.assign(document.createElement("td"), { textContent: row.of }),
              Object.assign(document.createElement("td"), { textContent: size }));
    for (const [kind, value] of [["CRC32", row.crc32], ["MD5", row.md5], ["SHA-1", row.sha1], ["data SHA-1", row.dataSha1]]) {
      const td = document.createElement("td");
      if (value) {
        const copy = Object.assign(document.createElement("button"), { type: "button", textContent: "copy" });
        copy.setAttribute("aria-label", `copy the ${kind} of ${row.of}`);
        copy.onclick = () => navigator.clipboard.writeText(value).then(
          () => { ui.copied.textContent = `The ${kind} of ${row.of} is copied.`; },
          () => { ui.copied.textContent = `The ${kind} of ${row.of} could not be copied; select it instead.`; });
        td.append(Object.assign(document.createElement("code"), { textContent: value }), " ", copy);
      } else {
        td.textContent = "-";
      }
      tr.append(td);
    }
    return tr;
  }));
  ui.copied.textContent = "";
}

// Each file with its cut's outcome.
export function fileStates(done) {
  const results = new Map(done.result.cuts.map((c) => [c.name, c]));
  return done.pieces.map(({ name, bytes }) => {
    const cut = results.get(name);
    return { name, bytes, outcome: cut.outcome, state: outcomeWords[cut.outcome](cut) };
  });
}

export function showCut(run) {
  showConsole(run.cut.lines);
  for (const url of blobUrls) URL.revokeObjectURL(url);
  blobUrls = [];
  const base = `${fileBase(run)}-disk${run.cut.disk}`;
  run.states = fileStates(run.cut);
  ui.files.tBodies[0].replaceChildren(...run.states.map((file) => {
    const row = document.createElement("tr");
    const show = Object.assign(document.createElement("button"), { type: "button", textContent: file.name });
    show.setAttribute("aria-label", `show where ${file.name} is on the map`);
    show.onclick = () => highlight(file.name);
    const view = Object.assign(document.createElement("button"), { type: "button", textContent: "bytes" });
    view.setAttribute("aria-label", `show the bytes of ${file.name}`);
    view.onclick = () => showFile(run, file.name, view);
    const name = document.createElement("td");
    name.append(show);
    const bytes = document.createElement("td");
    bytes.append(view);
    const size = Object.assign(document.createElement("td"), { textContent: bytesText(file.bytes.length) });
    const state = Object.assign(document.createElement("td"), { textContent: file.state, className: file.outcome === "damaged" ? "damaged" : "" });
    const download = document.createElement("td");
    download.append(downloadLink(file.name, `download ${file.name}`, file.bytes, "application/octet-stream", blobUrls));
    row.append(name, size, state, download, bytes);
    return row;
  }));
  ui.filesOf.textContent = `The fifteen files of disk ${run.cut.disk}` + (run.cut.disk === 0 ? ", the disk dorvak cuts." : ", not the disk dorvak cuts (disk 0).");
  const zipLink = downloadLink(`${base}-pieces.zip`, "zip", run.cut.zip, "application/zip", blobUrls);
  ui.zip.onclick = () => zipLink.click();
  ui.zip.dataset.name = zipLink.download;
}

function showConsole(lines) {
  ui.console.replaceChildren(...lines.map((line) => {
    const span = document.createElement("span");
    span.className = line.stream;
    span.textContent = line.text + "\n";
    return span;
  }));
}
