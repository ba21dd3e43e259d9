// Makes the one self-contained page: the markup with its style, the
// worker's source (the zip library with its licence notice, the compiled
// module, the worker's own script) and the page's modules bundled into one
// script, each in place of its marker. The page opens from disk and asks
// for nothing.
//   node assemble.mjs SRC_DIR FFLATE FFLATE_LICENSE MODULE OUT NOTICES
// NOTICES: the notices the compiled module owes (packaging/notices/page.txt).
import { readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { buildSync } from "esbuild";

const [source, fflate, fflateLicense, module, out, notices] = process.argv.slice(2);
const src = resolve(source);
// Inside a <script> element, "</script" would end it early.
const inline = (text) => text.replaceAll("</script", "<\\/script");
const read = (path) => readFileSync(path, "utf8");
// The notice goes into a comment of the script, which it can't end early.
const comment = (text) => text.replaceAll("*/", "* /").trimEnd();
const worker = `/* fflate, the zip library this page bundles:\n\n${comment(read(fflateLicense))}\n*/\n` + read(fflate) + "\n" +
  `/* ${comment(read(notices))}\n*/\n` + read(module) + "\n" + read(join(src, "worker.js"));
// The modules, from main.js, as one script; paths in its comments are of the source folder.
const bundle = buildSync({ entryPoints: [join(src, "main.js")], bundle: true, format: "iife", write: false,
                           absWorkingDir: src, charset: "utf8", target: "es2022" }).outputFiles[0].text;
const markers = { "/*STYLE*/": read(join(src, "page.css")).trimEnd(), "/*WORKER*/": inline(worker), "/*SCRIPT*/": inline(bundle).trimEnd() };
let html = read(join(src, "page.html"));
for (const [marker, text] of Object.entries(markers)) {
  if (!html.includes(marker)) throw new Error(`the page has no ${marker}`);
  html = html.replace(marker, () => text);
}
writeFileSync(out, html);
