// Where Chromium is: the CHROMIUM setting, or the first chromium on PATH.
import { existsSync } from "node:fs";
import { join } from "node:path";

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      if (existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error("no chromium on PATH; set CHROMIUM");
}
