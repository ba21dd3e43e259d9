// ESLint for every script of the page: its modules and worker run in a
// browser, the build, the benchmark and the tests in Node.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    files: ["src/**/*.js"],
    languageOptions: { sourceType: "module", globals: globals.browser },
  },
  {
    files: ["src/worker.js"],
    languageOptions: { sourceType: "script", globals: globals.worker },
  },
  {
    files: ["**/*.mjs", "eslint.config.js"],
    languageOptions: { sourceType: "module", globals: globals.node },
  },
  // The tests and the benchmark hand functions to the page, which run there.
  {
    files: ["test/**/*.mjs", "bench.mjs"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
