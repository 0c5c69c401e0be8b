// The capture tool's MP4 and WebM in headless Chromium's <video> element
// (Debian's Chromium through playwright-core, as the page test): the size
// and length the browser reads, and a picture drawn to a canvas.
//
//   node video_test.mjs CAPTURE_BINARY
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const [captureBinary] = process.argv.slice(2);
const FRAMES = 140;
const REFRESH_HZ = 125875 / 1796;
const TYPES = { ".mp4": "video/mp4", ".webm": "video/webm", ".html": "text/html" };
const problems = [];
const check = (ok, message) => { if (!ok) problems.push(message); };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":"))
    for (const name of ["chromium", "chromium-browser"])
      if (existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

const dir = mkdtempSync(path.join(os.tmpdir(), "ringzoom-video-"));
const videos = ["demo.mp4", "demo.webm"];
for (const name of videos) execFileSync(captureBinary, ["-o", path.join(dir, name), "-n", String(FRAMES)]);

// Byte ranges, as a web server gives them: the browser seeks with them.
const server = createServer((req, res) => {
  const name = path.basename(new URL(req.url, "http://localhost").pathname);
  if (name === "") {
    res.writeHead(200, { "Content-Type": "text/html" }).end("<!doctype html><title>video</title>");
    return;
  }
  let body;
  try { body = readFileSync(path.join(dir, name)); } catch { res.writeHead(404).end(); return; }
  const headers = { "Content-Type": TYPES[path.extname(name)] || "application/octet-stream", "Accept-Ranges": "bytes" };
  const range = /bytes=(\d+)-(\d*)/.exec(req.headers.range || "");
  if (!range) { res.writeHead(200, headers).end(body); return; }
  const start = Number(range[1]), end = range[2] ? Number(range[2]) : body.length - 1;
  res.writeHead(206, { ...headers, "Content-Range": `bytes ${start}-${end}/${body.length}` }).end(body.subarray(start, end + 1));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
});
try {
  const page = await browser.newPage();
  await page.goto(base);
  for (const name of videos) {
    const seen = await page.evaluate(async (src) => {
      const video = document.createElement("video");
      video.muted = true;
      video.src = src;
      document.body.append(video);
      const failed = await new Promise((resolve) => {
        video.onloadeddata = () => resolve(null);
        video.onerror = () => resolve(`error ${video.error && video.error.code}: ${video.error && video.error.message}`);
      });
      if (failed) return { failed };
      // A picture from the middle, drawn as a page would draw it.
      await new Promise((resolve) => { video.onseeked = resolve; video.currentTime = video.duration / 2; });
      const canvas = document.createElement("canvas");
      canvas.width = video.videoWidth;
      canvas.height = video.videoHeight;
      const context = canvas.getContext("2d");
      context.drawImage(video, 0, 0);
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      for (let i = 0; i < pixels.length; i += 4) if (Math.max(pixels[i], pixels[i + 1], pixels[i + 2]) > 40) lit++;
      const result = { width: video.videoWidth, height: video.videoHeight, duration: video.duration,
                       litShare: lit / (pixels.length / 4) };
      video.remove();
      return result;
    }, base + name);
    if (seen.failed) {
      check(false, `${name}: the browser cannot play it (${seen.failed})`);
      continue;
    }
    check(seen.width === 1280 && seen.height === 960, `${name}: ${seen.width}x${seen.height}, not 1280x960`);
    check(Math.abs(seen.duration - FRAMES / REFRESH_HZ) < 0.02, `${name}: lasts ${seen.duration} s, not ${FRAMES / REFRESH_HZ}`);
    check(seen.litShare > 0.5, `${name}: the picture drawn is black (${(100 * seen.litShare).toFixed(1)} % lit)`);
    console.log(`${name}: ${seen.width}x${seen.height}, ${seen.duration.toFixed(3)} s, ${(100 * seen.litShare).toFixed(0)} % of the picture lit`);
  }
} finally {
  await browser.close();
  server.close();
  rmSync(dir, { recursive: true, force: true });
}
if (problems.length) {
  for (const p of problems) console.error(`FAIL: ${p}`);
  process.exit(1);
}
console.log("the MP4 and the WebM play in Chromium");
