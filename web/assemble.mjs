// Puts the zip library and the compiled module into the page, in place of
// their markers, so that the page is one self-contained file.
//   node assemble.mjs PAGE FFLATE MODULE OUT
import { readFileSync, writeFileSync } from "node:fs";

const [page, fflate, module, out] = process.argv.slice(2);
// Inside a <script> element, "</script" would end it early.
const inline = (path) => readFileSync(path, "utf8").replaceAll("</script", "<\\/script");
const html = readFileSync(page, "utf8")
  .replace("/*FFLATE*/", () => inline(fflate))
  .replace("/*DORVAK_MODULE*/", () => inline(module));
if (html.includes("/*FFLATE*/") || html.includes("/*DORVAK_MODULE*/")) {
  throw new Error("a marker was left in the page");
}
writeFileSync(out, html);
