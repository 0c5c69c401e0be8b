// The web page in headless Chromium (Debian's, through playwright-core),
// served from a sub-path: the frames it shows are the native pipeline's,
// each once, at 70.086 Hz, from frame 1 or from #frame=K; the credits come
// on a key and Play again starts over; both monitors draw the exact
// picture (the canvas the palette colours, the GPU one the window's scaled
// picture, byte for byte); and nothing is logged as an error.
//
//   node browser_test.mjs WEB_DIR CAPTURE_BINARY
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { Checks, collectErrors, launch, nativeHashes, serveFolder } from "./harness.mjs";
import { readPng } from "./png.mjs";

const [webDir, captureBinary] = process.argv.slice(2);
const PREFIX = "/some/place/ringzoom/";
const CREDITS = "\nanother pieze of lame code...\nby:...\nkestrune / drovk\n\nvossany party 2\n\n\n";
const REFRESH_HZ = 25175000 / 359200;
const checks = new Checks("browser test");

// The frames a run showed, [frame, hash] each: from `first`, each once and
// in order, equal to the native ones. Returns how many were checked.
function checkFrames(label, shown, first, count) {
  const run = shown.slice(0, count);
  checks.ok(run.length === count, `${label}: ${run.length} frames shown, ${count} expected`);
  checks.ok(run.length > 0 && run[0][0] === first, `${label}: the first frame shown is ${run[0] && run[0][0]}, not ${first}`);
  const out = run.findIndex(([frame], i) => frame !== first + i);
  checks.ok(out < 0, `${label}: frame ${first + out} was followed by ${run[out] && run[out][0]}: a frame missing or shown twice`);
  const native = nativeHashes(captureBinary, first, count);
  const wrong = run.filter(([frame, hash]) => native[frame - first] !== hash).map(([frame]) => frame);
  checks.ok(wrong.length === 0, `${label}: frames ${wrong.slice(0, 8).join(", ")} differ from the native pipeline's`);
  return run.length;
}

// Frames per second from the times frames were shown: the mean of the
// intervals, without the slowest and the fastest tenth, so that a stall of
// the machine does not count as a fault of the pacing.
function trimmedPaceHz(times) {
  const intervals = [];
  for (let i = 1; i < times.length; i++) intervals.push(times[i] - times[i - 1]);
  intervals.sort((a, b) => a - b);
  const cut = Math.floor(intervals.length / 10);
  const middle = intervals.slice(cut, intervals.length - cut);
  return 1000 * middle.length / middle.reduce((sum, t) => sum + t, 0);
}

const site = await serveFolder(webDir, { prefix: PREFIX });
const browser = await launch();
const opened = [];

async function open(where, { width = 640, height = 480 } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  await context.addInitScript(() => { window.ringzoomTest = { record: true }; });
  const page = await context.newPage();
  const errors = collectErrors(page);
  page.on("request", (r) => checks.ok(r.url().startsWith(site.base), `request outside the page's folder: ${r.url()}`));
  opened.push({ where, errors, context });
  await page.goto(site.base + where);
  return page;
}
const untilFrame = (page, frame, timeout = 60000) =>
  page.waitForFunction((f) => window.ringzoom && window.ringzoom.frame() >= f, frame, { timeout });
const hashes = (page) => page.evaluate(() => window.ringzoom.hashes());

try {
  // From the start: exact frames, the canvas in palette colours, the pace.
  {
    const page = await open("");
    await untilFrame(page, 300);
    checkFrames("from the start", await hashes(page), 1, 300);
    const canvas = await page.evaluate(() => {
      const r = window.ringzoom, shot = r.read(), indices = r.indices(), rgb = r.rgb();
      let wrong = 0;
      for (let i = 0; i < 64000; i++) {
        const c = rgb[indices[i]];
        if (shot.data[4 * i] !== (c >> 16 & 255) || shot.data[4 * i + 1] !== (c >> 8 & 255) || shot.data[4 * i + 2] !== (c & 255)) wrong++;
      }
      const box = document.getElementById("screen").getBoundingClientRect();
      return { monitor: r.monitor(), width: shot.width, height: shot.height, wrong, box: [box.width, box.height] };
    });
    checks.ok(canvas.monitor === "canvas", `a software WebGL got the ${canvas.monitor} monitor, not the canvas`);
    checks.ok(canvas.width === 320 && canvas.height === 200 && canvas.wrong === 0,
              `the ${canvas.width}x${canvas.height} canvas has ${canvas.wrong} pixels that are not their palette colours`);
    checks.ok(Math.abs(canvas.box[0] * 3 - canvas.box[1] * 4) <= 4 && canvas.box[0] === 640,
              `the picture is ${canvas.box.join("x")}, not the 4:3 box of the 640x480 window`);

    let hz = 0;
    const paces = [];
    for (let attempt = 0; attempt < 3; attempt++) {  // a window the machine spoilt is measured again
      await page.waitForTimeout(3000);
      const times = await page.evaluate(() => window.ringzoom.presentTimes());
      hz = trimmedPaceHz(times.filter((t) => t >= times[times.length - 1] - 3000));
      paces.push(hz.toFixed(2));
      if (Math.abs(hz - REFRESH_HZ) <= REFRESH_HZ * 0.03) break;
    }
    checks.ok(Math.abs(hz - REFRESH_HZ) <= REFRESH_HZ * 0.03, `the animation runs at ${paces.join(", ")} Hz`);

    // A key ends it: the text screen shows the credits, exactly; Play again
    // shows the frames from 1 again.
    await page.keyboard.press("q");
    await page.waitForFunction(() => window.ringzoom.state() === "ended", null, { timeout: 30000 });
    const ended = await page.evaluate(() => ({
      text: window.ringzoom.text(), frames: window.ringzoom.hashes().length,
      canvasHidden: getComputedStyle(document.getElementById("screen")).display === "none",
      again: !document.getElementById("again").hidden,
    }));
    checks.ok(ended.text === CREDITS, `the text screen shows ${JSON.stringify(ended.text)}`);
    checks.ok(ended.canvasHidden && ended.again, "after the key: the canvas still shown, or no Play again");
    await page.click("#again");
    await page.waitForFunction((n) => window.ringzoom.hashes().length >= n + 100, ended.frames, { timeout: 60000 });
    checkFrames("played again", (await hashes(page)).slice(ended.frames), 1, 100);
    const work = (await page.evaluate(() => window.ringzoom.frameWork())).sort((a, b) => a - b);
    console.log(`from the start: exact, ${hz.toFixed(3)} Hz (windows: ${paces.join(", ")}), ` +
                `median frame work ${work[Math.floor(work.length / 2)].toFixed(2)} ms`);
  }

  // #frame=K: the frames from K are those of ringzoom-capture --start K,
  // also past frame 24,935,264, where the phase stops growing.
  for (const first of [2, 5000, 60001, 24935300]) {
    const page = await open(`#frame=${first}`);
    await untilFrame(page, first + 5);
    checkFrames(`#frame=${first}`, await hashes(page), first, 6);
  }

  // A value that is not a frame: a visible line, and frame 1.
  for (const value of ["abc", "0", "-3", "1.5", "", "1099511627777"]) {
    const page = await open(`#frame=${value}`);
    await untilFrame(page, 3);
    const seen = await page.evaluate(() => {
      const m = document.getElementById("message");
      return { first: window.ringzoom.hashes()[0][0], shown: !m.hidden && m.getBoundingClientRect().height > 0,
               text: m.textContent };
    });
    checks.ok(seen.first === 1, `#frame=${value}: started at frame ${seen.first}`);
    checks.ok(seen.shown && seen.text.includes(`#frame=${value}`) && !seen.text.includes("\n"),
              `#frame=${value}: the message is ${seen.shown ? JSON.stringify(seen.text) : "not shown"}`);
  }

  // The GPU monitor (forced, since this machine's WebGL is SwiftShader's):
  // at 320N x 240N its picture is the capture tool's --aspect 4:3 --scale N,
  // which the window's scaler makes, byte for byte.
  const folder = mkdtempSync(path.join(os.tmpdir(), "ringzoom-web-"));
  try {
    for (const scale of [1, 3, 4]) {
      const page = await open("?monitor=webgl", { width: 320 * scale, height: 240 * scale });
      await untilFrame(page, 10);
      await page.click("#pause");
      await page.waitForTimeout(200);
      const shot = await page.evaluate(async () => {
        const r = window.ringzoom, frame = r.frame(), picture = r.read();
        const url = await new Promise((done) => {
          const reader = new FileReader();
          reader.onload = () => done(reader.result);
          reader.readAsDataURL(new Blob([picture.data]));
        });
        return { kind: r.monitor(), frame, width: picture.width, height: picture.height, rgba: url.slice(url.indexOf(",") + 1) };
      });
      const png = path.join(folder, `${scale}.png`);
      execFileSync(captureBinary, ["-o", png, "--start", String(shot.frame), "-n", "1", "--aspect", "4:3", "--scale", String(scale)]);
      const expected = readPng(readFileSync(png)), rgba = Buffer.from(shot.rgba, "base64");
      let wrong = 0;
      for (let i = 0; i < expected.width * expected.height; i++)
        for (let k = 0; k < 3; k++) if (rgba[4 * i + k] !== expected.rgb[3 * i + k]) { wrong++; break; }
      checks.ok(shot.kind === "webgl", `?monitor=webgl gave the ${shot.kind} monitor`);
      checks.ok(shot.width === expected.width && shot.height === expected.height,
                `the GPU monitor is ${shot.width}x${shot.height}, the picture ${expected.width}x${expected.height}`);
      checks.ok(wrong === 0, `the GPU monitor's frame ${shot.frame} at ${shot.width}x${shot.height}: ${wrong} pixels differ from the window's picture`);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }

  for (const { where, errors } of opened) checks.ok(errors.length === 0, `${where || "the page"}: errors: ${errors.join(" | ")}`);
} finally {
  await browser.close();
  await site.close();
}
checks.finish();
