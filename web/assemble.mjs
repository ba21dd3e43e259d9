// Puts the zip library, with its licence notice, and the compiled module
// into the page, in place of their markers, so that the page is one
// self-contained file.
//   node assemble.mjs PAGE FFLATE FFLATE_LICENSE MODULE OUT
import { readFileSync, writeFileSync } from "node:fs";

const [page, fflate, fflateLicense, module, out] = process.argv.slice(2);
// Inside a <script> element, "</script" would end it early.
const inline = (path) => readFileSync(path, "utf8").replaceAll("</script", "<\\/script");
// The notice goes into a comment of the script, which it can't end early.
const notice = readFileSync(fflateLicense, "utf8").replaceAll("*/", "* /").trimEnd();
const html = readFileSync(page, "utf8")
  .replace("/*FFLATE*/", () => `/* fflate, the zip library this page bundles:\n\n${notice}\n*/\n` + inline(fflate))
  .replace("/*DORVAK_MODULE*/", () => inline(module));
if (html.includes("/*FFLATE*/") || html.includes("/*DORVAK_MODULE*/")) {
  throw new Error("a marker was left in the page");
}
writeFileSync(out, html);
