// The workers that read files: a file is read by a worker made from the
// page itself, one at a time, the newest file always winning.
import { state } from "./state.js";

let runNumber = 0;

// The workers' script, the page's own worker source, made into a URL when
// the first worker is made.
let workerUrl = null;

// A worker made ahead of the time one is stopped, so that its module is
// compiled by the time the next file comes. The first is made just after
// the page is ready for a file, which need not wait for it, or by the first
// file, if that comes sooner.
let spare = null;
const newWorker = () => {
  workerUrl ??= URL.createObjectURL(new Blob([document.getElementById("worker-source").textContent], { type: "text/javascript" }));
  return new Worker(workerUrl);
};

// Makes the first spare worker, once the page is ready for a file.
export function makeSpareWorker() {
  setTimeout(() => { spare ??= newWorker(); });
}

// Starts the reading of `file`. A worker that is done with an older file
// takes the new one too (its module is warm); one still busy with an older
// file is stopped and the spare takes over, so the newest file always wins.
// What the worker says of it goes to `received`; a worker that fails, to
// `failed`, each only while the file is the one in hand.
export function start(file, received, failed) {
  spare ??= newWorker();
  let worker = state.current ? state.current.worker : spare;
  if (!state.current || state.current.busy) {
    if (state.current) state.current.worker.terminate();
    worker = spare;
    spare = newWorker();
  }
  const run = { file, worker, disks: null, map: null, cut: null, cuts: new Map(), started: performance.now(), number: ++runNumber,
                busy: true };
  state.current = run;
  worker.onmessage = ({ data }) => { if (state.current === run && data.run === run.number) received(run, data); };
  worker.onerror = (event) => { if (state.current === run) failed(run, event); };
  // The worker reads the file where it lies; one the browser cannot read
  // (gone, unreadable) fails there and is said to be so.
  worker.postMessage({ kind: "open", run: run.number, name: file.name, file });
  return run;
}

// Asks the worker of `run` for more of its file.
export function ask(run, message) {
  run.busy = true;
  run.worker.postMessage({ ...message, run: run.number });
}
