// The web page in headless Chromium (Debian's, through playwright-core):
// served from a sub-path by a local static server, it must show the frame
// the pipeline says is on screen, pixel for pixel, at 70.086 Hz, end on a
// key with the credits text, and log no errors.
//
//   node browser_test.mjs WEB_DIR CAPTURE_BINARY
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

const [webDir, captureBinary] = process.argv.slice(2);
const PREFIX = "/some/place/ringzoom/";
const CREDITS = "\nanother pieze of lame code...\nby:...\nkestrune / drovk\n\nvossany party 2\n\n\n";
const REFRESH_HZ = 25175000 / 359200;
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };

const problems = [];

// Frames per second from the times frames were shown: the mean of the
// intervals between them, without the slowest and the fastest tenth.
function trimmedPaceHz(times) {
  const intervals = [];
  for (let i = 1; i < times.length; i++) intervals.push(times[i] - times[i - 1]);
  intervals.sort((a, b) => a - b);
  const cut = Math.floor(intervals.length / 10);
  const middle = intervals.slice(cut, intervals.length - cut);
  return 1000 * middle.length / middle.reduce((sum, t) => sum + t, 0);
}
function check(ok, message) {
  if (!ok) problems.push(message);
  return ok;
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

const requests = [];
const server = createServer(async (req, res) => {
  const url = new URL(req.url, "http://localhost");
  requests.push(url.pathname);
  if (!url.pathname.startsWith(PREFIX)) {
    res.writeHead(404).end();
    return;
  }
  const name = url.pathname.slice(PREFIX.length) || "index.html";
  try {
    const body = await readFile(path.join(webDir, path.basename(name)));
    res.writeHead(200, { "Content-Type": TYPES[path.extname(name)] || "application/octet-stream" }).end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const base = `http://127.0.0.1:${server.address().port}${PREFIX}`;

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  // A small window: without a GPU, compositing a large one would take most
  // of a core of a small test machine away from the page.
  const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
  const consoleErrors = [];
  page.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
  page.on("pageerror", (e) => consoleErrors.push(String(e)));
  page.on("requestfailed", (r) => consoleErrors.push(`request failed: ${r.url()}`));
  page.on("request", (r) => check(r.url().startsWith(base), `request outside the page's folder: ${r.url()}`));

  await page.goto(base);
  await page.waitForFunction(() => window.ringzoom && window.ringzoom.frame() >= 20, null, { timeout: 60000 });

  // The frame on screen, as the page drew it, against the native pipeline.
  const shown = await page.evaluate(() => {
    const r = window.ringzoom;
    const canvas = document.getElementById("screen");
    const pixels = r.frameCanvas.getContext("2d").getImageData(0, 0, 320, 200).data;
    const visible = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const kx = canvas.width / 320, ky = canvas.height / 200;
    const indices = r.indices(), rgb = r.rgb();
    let wrong = 0, wrongVisible = 0;
    for (let i = 0; i < 64000; i++) {
      const c = rgb[indices[i]];
      const expected = [c >> 16 & 255, c >> 8 & 255, c & 255];
      for (let k = 0; k < 3; k++) if (pixels[4 * i + k] !== expected[k]) { wrong++; break; }
      const x = i % 320, y = Math.floor(i / 320);
      const v = 4 * ((Math.floor(y * ky + ky / 2)) * canvas.width + Math.floor(x * kx + kx / 2));
      for (let k = 0; k < 3; k++) if (visible[v + k] !== expected[k]) { wrongVisible++; break; }
    }
    const css = canvas.getBoundingClientRect();
    return { frame: r.frame(), indices: Array.from(indices), rgb: Array.from(rgb), wrong, wrongVisible,
             kx, ky, cssWidth: css.width, cssHeight: css.height };
  });
  check(shown.wrong === 0, `${shown.wrong} pixels of frame ${shown.frame} are not its palette colours`);
  check(shown.wrongVisible === 0, `${shown.wrongVisible} pixels of the visible canvas differ from the frame`);
  check(Number.isInteger(shown.kx) && Number.isInteger(shown.ky), "the prescale is not a whole number");
  check(Math.abs(shown.cssWidth * 3 - shown.cssHeight * 4) <= 4, `the picture is ${shown.cssWidth}x${shown.cssHeight}, not 4:3`);

  const native = execFileSync(captureBinary, ["-o", "-", "-f", "raw", "--start", String(shown.frame), "-n", "1"]);
  let differ = 0;
  for (let i = 0; i < 64000; i++) if (native[i] !== shown.indices[i]) differ++;
  check(differ === 0, `frame ${shown.frame} differs from the native pipeline's in ${differ} pixels`);

  // The pace, measured in the page: the mean interval between frames shown
  // over three seconds, its slowest and fastest tenth left out, so that a
  // stall of the machine (seen here: the whole browser held for 300 ms)
  // does not count as a fault of the pacing; a pace bound to the display's
  // 60 Hz or missing every other retrace still fails. A window the machine
  // spoilt is measured again, up to three times.
  let hz = 0;
  const paces = [];
  for (let attempt = 0; attempt < 3; attempt++) {
    await page.waitForTimeout(3000);
    const times = await page.evaluate(() => window.ringzoom.presentTimes());
    hz = trimmedPaceHz(times.filter((t) => t >= times[times.length - 1] - 3000));
    paces.push(hz.toFixed(2));
    if (Math.abs(hz - REFRESH_HZ) <= REFRESH_HZ * 0.03) break;
  }
  check(Math.abs(hz - REFRESH_HZ) <= REFRESH_HZ * 0.03, `the animation runs at ${paces.join(", ")} Hz`);
  const work = await page.evaluate(() => window.ringzoom.frameWork());
  work.sort((a, b) => a - b);
  const median = work[Math.floor(work.length / 2)];

  // Any key ends it: the text screen shows the credits, exactly.
  await page.keyboard.press("q");
  await page.waitForFunction(() => !document.getElementById("text").hidden, null, { timeout: 30000 });
  await page.waitForTimeout(200);
  const after = await page.evaluate(() => ({
    text: window.ringzoom.text(),
    canvasHidden: getComputedStyle(document.getElementById("screen")).display === "none",
  }));
  check(after.text === CREDITS, `the text screen shows ${JSON.stringify(after.text)}`);
  check(after.canvasHidden, "the canvas is still shown after the key");
  check(consoleErrors.length === 0, `console errors: ${consoleErrors.join(" | ")}`);

  console.log(`browser: frame ${shown.frame} exact, ${hz.toFixed(3)} Hz (windows: ${paces.join(", ")}), median frame work ${median.toFixed(2)} ms, ` +
              `${requests.length} requests`);
} finally {
  await browser.close();
  server.close();
}

if (problems.length) {
  for (const p of problems) console.log("FAIL:", p);
  process.exit(1);
}
console.log("browser test: ok");
