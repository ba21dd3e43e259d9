// The fifteen files of the cut, each with its outcome, download and bytes;
// dorvak's console lines; and the hashes of the file and its disks.
import { bytesText, fileBase } from "./format.js";
import { words } from "./words.js";
import { downloadLink } from "./downloads.js";
import { highlight } from "./map.js";
import { showFile } from "./bytes.js";
import { ui } from "./state.js";

let blobUrls = [];

// The hashes of the file and of each disk, each with a button that copies it.
export function showHashes(file) {
  const rows = file ? [...file.disks.map((d) => ({ of: words.hashOfDisk(d.index), ...d })),
                      { of: words.hashOfFile, ...file, dataSha1: null }] : [];
  ui.hashes.tBodies[0].replaceChildren(...rows.map((row) => {
    const tr = document.createElement("tr");
    const size = row.clipped ? words.hashSize(bytesText(row.size), bytesText(row.statedSize)) : bytesText(row.size);
    tr.append(Object.assign(document.createElement("td"), { textContent: row.of }),
              Object.assign(document.createElement("td"), { textContent: size }));
    for (const [kind, value] of [["crc32", row.crc32], ["md5", row.md5], ["sha1", row.sha1], ["dataSha1", row.dataSha1]]) {
      const named = words.hashKinds[kind];
      const td = document.createElement("td");
      if (value) {
        const copy = Object.assign(document.createElement("button"), { type: "button", textContent: words.copy });
        copy.setAttribute("aria-label", words.copyLabel(named, row.of));
        copy.onclick = () => navigator.clipboard.writeText(value).then(
          () => { ui.copied.textContent = words.copied(named, row.of); },
          () => { ui.copied.textContent = words.notCopied(named, row.of); });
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
    const [said, line] = words.outcomes[cut.outcome](cut);
    return { name, bytes, outcome: cut.outcome, said, line, state: said + (line ?? "") };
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
    show.setAttribute("aria-label", words.showWhere(file.name));
    show.onclick = () => highlight(file.name);
    const view = Object.assign(document.createElement("button"), { type: "button", textContent: words.bytesButton });
    view.setAttribute("aria-label", words.showBytes(file.name));
    view.onclick = () => showFile(run, file.name, view);
    const name = document.createElement("td");
    name.append(show);
    const bytes = document.createElement("td");
    bytes.append(view);
    const size = Object.assign(document.createElement("td"), { textContent: bytesText(file.bytes.length) });
    const state = Object.assign(document.createElement("td"), { className: file.outcome === "damaged" ? "damaged" : "" });
    state.append(file.said);
    if (file.line) state.append(dorvakSays(file.line));
    const download = document.createElement("td");
    download.append(downloadLink(file.name, words.download(file.name), file.bytes, "application/octet-stream", blobUrls));
    row.append(name, size, state, download, bytes);
    return row;
  }));
  ui.filesOf.textContent = words.filesOf(run.cut.disk);
  const zipLink = downloadLink(`${base}-pieces.zip`, "zip", run.cut.zip, "application/zip", blobUrls);
  ui.zip.onclick = () => zipLink.click();
  ui.zip.dataset.name = zipLink.download;
}

// Words of dorvak's own, in English as it prints them, whatever the page's language.
function dorvakSays(text) {
  return Object.assign(document.createElement("span"), { lang: "en", textContent: text });
}

function showConsole(lines) {
  ui.console.replaceChildren(...lines.map((line) => {
    const span = document.createElement("span");
    span.className = line.stream;
    span.textContent = line.text + "\n";
    return span;
  }));
}
