// The web page's cost against the browser's floor, side by side in one
// run (make bench-web):
//
//   node bench/web_cpu.mjs WEB_DIR [SECONDS] [ROUNDS]
//
// The floor is a page whose 320x200 canvas changes every frame of the
// demo's 70.086 Hz (two images taking turns, nothing computed), scaled to
// the same 4:3 box by CSS with nearest-neighbour sampling: what any page
// that shows such a frame costs. Each round measures the floor page, then
// ringzoom's, for SECONDS each after seven seconds of warm-up (the page's hint and
// controls have gone by then): the CPU time
// of all the browser's processes (from /proc), the frames the page drew a
// second, and the frames the compositor produced a second (counted by
// requestAnimationFrame, in both pages alike). Cases: 1920x1080 headless
// (with the GPU monitor forced onto the CPU's WebGL as well); 3840x2160
// headful under Xvfb with software compositing, where the point is the
// frame rate. The table gives the medians and the ratio of CPU.
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { chromium, CHROMIUM_ARGS, findChromium, serveFolder } from "../tests/web/harness.mjs";

const [webDir, secondsArg, roundsArg] = process.argv.slice(2);
const SECONDS = Number(secondsArg || 8), ROUNDS = Number(roundsArg || 3);
const TICKS_PER_SECOND = 100;  // USER_HZ of /proc/PID/stat
// Past the page's start: its hint and controls have faded by then.
const WARM_UP_MS = 7000;

const FLOOR_PAGE = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>floor</title><style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
#stage { position: fixed; inset: 0; display: flex; align-items: center; justify-content: center; }
canvas { width: min(100vw, calc(100vh * 4 / 3)); aspect-ratio: 4 / 3; image-rendering: pixelated; display: block; }
</style></head><body><div id="stage"><canvas width="320" height="200"></canvas></div><script>
const context = document.querySelector("canvas").getContext("2d", { alpha: false });
const images = [0, 1].map((k) => {
  const image = context.createImageData(320, 200), pixels = new Uint32Array(image.data.buffer);
  for (let i = 0; i < pixels.length; i++) pixels[i] = 0xFF000000 | Math.imul(i + k * 7919, 2654435761) >>> 8;
  return image;
});
let frame = 0;
const start = performance.now();
window.ringzoom = { frame: () => frame, frameWork: () => [] };
(function tick() {
  context.putImageData(images[frame++ & 1], 0, 0);
  setTimeout(tick, Math.max(0, start + frame * 359200 / 25175 - performance.now()));
})();
</script></body></html>`;

// CPU ticks of a process and all its descendants.
function treeTicks(root) {
  const children = new Map(), ticks = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks.set(name, Number(fields[11]) + Number(fields[12]));
      if (!children.has(fields[1])) children.set(fields[1], []);
      children.get(fields[1]).push(name);
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  const stack = [String(root)];
  while (stack.length) {
    const pid = stack.pop();
    total += ticks.get(pid) || 0;
    stack.push(...(children.get(pid) || []));
  }
  return total;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(browser, pid, url, width, height) {
  const page = await browser.newPage({ viewport: { width, height } });
  await page.goto(url);
  await page.waitForFunction(() => window.ringzoom && window.ringzoom.frame() > 0, null, { timeout: 60000 });
  await page.waitForTimeout(WARM_UP_MS);
  const frames0 = await page.evaluate(() => window.ringzoom.frame());
  const ticks0 = treeTicks(pid), t0 = Date.now();
  const composited = await page.evaluate((ms) => new Promise((done) => {
    let n = 0;
    const end = performance.now() + ms;
    const count = () => { n++; if (performance.now() < end) requestAnimationFrame(count); else done(n); };
    requestAnimationFrame(count);
  }), SECONDS * 1000);
  const seconds = (Date.now() - t0) / 1000, ticks = treeTicks(pid) - ticks0;
  const { frames, work } = await page.evaluate(() => ({ frames: window.ringzoom.frame(), work: window.ringzoom.frameWork() }));
  await page.close();
  return { cpu: 100 * ticks / TICKS_PER_SECOND / seconds, drawn: (frames - frames0) / seconds,
           composited: composited / seconds, work: work.length ? median(work) : NaN };
}

async function runCase(name, width, height, headless, env, pages) {
  const server = await chromium.launchServer({ executablePath: findChromium(), headless, env: { ...process.env, ...env },
    args: [...CHROMIUM_ARGS, `--window-size=${width},${height}`] });
  const browser = await chromium.connect(server.wsEndpoint());
  const site = await serveFolder(webDir, { extra: { "floor.html": FLOOR_PAGE } });
  const rows = Object.fromEntries(Object.keys(pages).map((page) => [page, []]));
  try {
    for (let round = 0; round < ROUNDS; round++) {
      for (const [page, where] of Object.entries(pages))
        rows[page].push(await measure(browser, server.process().pid, site.base + where, width, height));
    }
  } finally {
    await browser.close();
    await server.close();
    await site.close();
  }
  const summary = {};
  for (const [page, results] of Object.entries(rows)) {
    summary[page] = Object.fromEntries(["cpu", "drawn", "composited", "work"].map((k) => [k, median(results.map((r) => r[k]))]));
  }
  return { name, summary, cpus: Object.fromEntries(Object.entries(rows).map(([p, r]) => [p, r.map((x) => x.cpu.toFixed(1))])) };
}

async function withXvfb(width, height, body) {
  const display = `:${90 + Math.floor(Math.random() * 100)}`;
  const xvfb = spawn("Xvfb", [display, "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp"], { stdio: "ignore" });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  try {
    return await body({ DISPLAY: display });
  } finally {
    xvfb.kill();
  }
}

const PAGES = { floor: "floor.html", ringzoom: "" };
// The GPU monitor forced onto the CPU's WebGL (SwiftShader here): why the
// page picks the canvas there.
const cases = [await runCase("1920x1080 headless", 1920, 1080, true, {}, { ...PAGES, "ringzoom ?monitor=webgl": "?monitor=webgl" })];
cases.push(await withXvfb(3840, 2160, (env) => runCase("3840x2160 headful, Xvfb", 3840, 2160, false, env, PAGES)));

console.log(`\n${new Date().toISOString().slice(0, 10)}, ${readFileSync("/proc/cpuinfo", "utf8").match(/model name\s*:\s*(.*)/)[1]}, ` +
            `${SECONDS} s a page, ${ROUNDS} rounds, medians; CPU: all the browser's processes, % of one core\n`);
console.log("| case | page | CPU % | ratio to floor | frames drawn /s | frames composited /s | wasm frame ms |");
console.log("|---|---|---:|---:|---:|---:|---:|");
for (const { name, summary } of cases) {
  for (const page of Object.keys(summary)) {
    const s = summary[page];
    console.log(`| ${name} | ${page} | ${s.cpu.toFixed(1)} | ${(s.cpu / summary.floor.cpu).toFixed(2)} | ` +
                `${s.drawn.toFixed(1)} | ${s.composited.toFixed(1)} | ${Number.isNaN(s.work) ? "" : s.work.toFixed(2)} |`);
  }
}
for (const { name, cpus } of cases)
  console.log(`\n${name}: CPU by round: ${Object.entries(cpus).map(([page, c]) => `${page} ${c.join(", ")}`).join("; ")}`);
