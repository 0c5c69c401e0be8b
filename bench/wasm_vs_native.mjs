// WebAssembly against native, per frame, side by side (make bench-wasm):
//
//   node bench/wasm_vs_native.mjs NATIVE_TOOL WASM_DIR [TURNS] [ROUNDS]
//
// NATIVE_TOOL is the native ringzoom-stage-times, WASM_DIR the folder of its
// WebAssembly build (ringzoom-stage-times.js and .wasm). The same source,
// the same production kernels, the same frames: the native program, then the
// WebAssembly one in Debian's Chromium (headless, cross-origin isolated so
// that performance.now() has its fine resolution), then in Node, TURNS
// times over, each run ROUNDS rounds; the fastest of each is kept. The table
// gives microseconds per frame and WebAssembly's time over native's.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import vm from "node:vm";
import { createRequire } from "node:module";
import { launch, serveFolder } from "../tests/web/harness.mjs";

const [nativeTool, wasmDir, turnsArg, roundsArg] = process.argv.slice(2);
if (!nativeTool || !wasmDir) {
  console.error("usage: node bench/wasm_vs_native.mjs NATIVE_TOOL WASM_DIR [TURNS] [ROUNDS]");
  process.exit(2);
}
const TURNS = Number(turnsArg || 5), ROUNDS = Number(roundsArg || 60);
const STAGES = [["ring_field", "ring field"], ["rotozoom", "rotozoom"], ["blend", "blend"], ["frame", "whole frame"]];
const TOOL_JS = path.resolve(wasmDir, "ringzoom-stage-times.js");
const TOOL_WASM = path.resolve(wasmDir, "ringzoom-stage-times.wasm");

const PAGE = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>stage times</title></head><body><script>
window.stageTimes = new Promise((done) => {
  window.Module = { arguments: [new URLSearchParams(location.search).get("rounds")],
                    print: (line) => { if (line.startsWith("{")) done(JSON.parse(line)); }, printErr: (line) => console.error(line) };
});
</script><script src="ringzoom-stage-times.js"></script></body></html>`;

function native() {
  return JSON.parse(execFileSync(nativeTool, [`--rounds=${ROUNDS}`], { encoding: "utf8" }));
}

// The WebAssembly build under Node: the module's own script, given the
// .wasm's bytes (its fetch of a file path does not work in Node).
function inNode() {
  return new Promise((resolve) => {
    const Module = { wasmBinary: readFileSync(TOOL_WASM), arguments: [`--rounds=${ROUNDS}`],
                     print: (line) => { if (line.startsWith("{")) resolve(JSON.parse(line)); } };
    const context = vm.createContext({ Module, process, require: createRequire(TOOL_JS), __dirname: wasmDir,
                                       console, performance, WebAssembly, setTimeout, TextDecoder });
    vm.runInContext(readFileSync(TOOL_JS, "utf8"), context);
  });
}

// Cross-origin isolated, so that the page's clock is the fine one.
const site = await serveFolder(wasmDir, {
  extra: { "stage-times.html": PAGE },
  headers: { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" },
});
const browser = await launch({ headless: true });
async function inChromium() {
  const page = await browser.newPage();
  await page.goto(`${site.base}stage-times.html?rounds=--rounds=${ROUNDS}`);
  const result = await page.evaluate(() => window.stageTimes);
  const isolated = await page.evaluate(() => window.crossOriginIsolated);
  await page.close();
  if (!isolated) console.error("note: the page is not cross-origin isolated; its clock is coarse");
  return result;
}

const best = { native: {}, chromium: {}, node: {} };
let kernels = "";
try {
  for (let turn = 0; turn < TURNS; turn++) {
    const runs = { native: native(), chromium: await inChromium(), node: await inNode() };
    kernels = runs.native.kernels;
    for (const [where, run] of Object.entries(runs))
      for (const [key] of STAGES) best[where][key] = Math.min(best[where][key] ?? Infinity, run[key]);
  }
} finally {
  await browser.close();
  await site.close();
}

const model = (os.cpus()[0] || { model: "an unknown processor" }).model;
console.log(`\n${model}, ${os.cpus().length} cores, ${new Date().toISOString().slice(0, 10)}; ` +
            `native kernels: ${kernels}; ${TURNS} turns of ${ROUNDS} rounds`);
console.log(`${"stage".padEnd(12)} ${"native us".padStart(10)} ${"Chromium us".padStart(12)} ${"ratio".padStart(6)}` +
            ` ${"Node us".padStart(9)} ${"ratio".padStart(6)}`);
for (const [key, label] of STAGES) {
  const n = best.native[key], c = best.chromium[key], d = best.node[key];
  console.log(`${label.padEnd(12)} ${n.toFixed(2).padStart(10)} ${c.toFixed(2).padStart(12)} ${(c / n).toFixed(2).padStart(5)}x` +
              ` ${d.toFixed(2).padStart(9)} ${(d / n).toFixed(2).padStart(5)}x`);
}
