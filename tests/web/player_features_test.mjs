// The web player's features and its first visit, in headless Chromium:
// the frame saved as a PNG (its exact pixels, named by its number), the
// frame counter, a frame back and on while paused, share (the device's
// sheet on a phone, the clipboard elsewhere), the link and the picture on
// the credits screen, Play again from #frame=K, a double-click on Play
// again, the focus after Play, the credits on a phone; a tap while it
// loads; the service worker asked for after the first frame, and its copy
// used when the network keeps silent; a strict Content-Security-Policy;
// a page.js that does not run; #Frame=K.
//
//   node player_features_test.mjs WEB_DIR CAPTURE_BINARY
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { readFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { CHROMIUM_ARGS, Checks, TYPES, chromium, collectErrors, findChromium, fnv1a, launch, nativeHashes,
         serveFolder } from "./harness.mjs";
import { readPng } from "./png.mjs";

const [webDir, captureBinary] = process.argv.slice(2);
const REFRESH_HZ = 25175000 / 359200;
const checks = new Checks("player features test");

let breakage = null;  // (name, res) => true when it answered itself
const asked = [];     // [name, Date.now()] of each request to `site`
const site = await serveFolder(webDir, {
  prefix: "/demo/",
  answer: (name, res) => {
    asked.push([name, Date.now()]);
    return breakage ? breakage(name, res) : false;
  },
});
// The policy many sites set: scripts from the page's own origin only.
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data: blob:";
const strict = await serveFolder(webDir, {
  prefix: "/demo/", headers: { "Content-Security-Policy": POLICY },
  answer: (name, res) => (breakage ? breakage(name, res) : false),
});
const browser = await launch();

async function open({ base = site.base, where = "", init = null, ...options } = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, ...options });
  await context.addInitScript(() => { window.ringzoomTest = { record: true }; });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = collectErrors(page);
  await page.goto(base + where, { waitUntil: "commit" });
  return { page, context, errors };
}
const untilFrame = (page, frame, timeout = 60000) =>
  page.waitForFunction((f) => window.ringzoom && window.ringzoom.frame() >= f, frame, { timeout });
const untilState = (page, state, timeout = 15000) =>
  page.waitForFunction((s) => window.ringzoom && window.ringzoom.state() === s, state, { timeout }).then(() => true, () => false);
const now = (page) => page.evaluate(() => ({
  state: window.ringzoom.state(), frame: window.ringzoom.frame(), paused: window.ringzoom.paused(),
  hashes: window.ringzoom.hashes(), focus: document.activeElement && document.activeElement.id,
}));
const lastHash = (hashes) => hashes[hashes.length - 1];
const native = (frame) => nativeHashes(captureBinary, frame, 1)[0];

// A file's answer held back `ms`, the rest served as usual.
function late(file, ms) {
  return (name, res) => {
    if (name !== file) return false;
    readFile(path.join(webDir, file)).then((body) => setTimeout(() => {
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)], "Content-Length": body.length }).end(body);
    }, ms));
    return true;
  };
}

try {
  // ---- Paused at a frame: the counter, a frame on and back, the picture --
  {
    const { page, errors } = await open({ where: "#frame=400", reducedMotion: "reduce", acceptDownloads: true });
    await untilFrame(page, 400);
    let s = await now(page);
    checks.ok(s.paused && s.frame === 400 && lastHash(s.hashes)[1] === native(400), `paused at #frame=400: ${JSON.stringify(s.frame)}`);

    // The counter: hidden until asked for, then the frame and its time.
    const counterText = () => page.evaluate(() => {
      const c = document.getElementById("counter");
      return c.hidden || getComputedStyle(c).display === "none" ? null : c.textContent;
    });
    checks.ok(await counterText() === null, "the frame counter is shown before it is asked for");
    await page.click("#counter-button");
    const clock = (frame) => {
      const seconds = (frame - 1) / REFRESH_HZ;
      return `frame ${frame}  ${Math.floor(seconds / 60)}:${(seconds % 60).toFixed(2).padStart(5, "0")}`;
    };
    checks.ok(await counterText() === clock(400), `the counter says ${JSON.stringify(await counterText())}, not ${clock(400)}`);
    checks.ok(await page.getAttribute("#counter-button", "aria-pressed") === "true", "the counter button is not pressed");

    // A frame on, twice, then back: each the native frame, still paused.
    const steps = [["#step-forward", 401], ["#step-forward", 402], ["#step-back", 401], ["#step-back", 400]];
    for (const [button, frame] of steps) {
      await page.click(button);
      await page.waitForFunction((f) => window.ringzoom.frame() === f, frame, { timeout: 15000 }).catch(() => {});
      await page.waitForTimeout(300);  // and no frame after it
      s = await now(page);
      checks.ok(s.frame === frame && s.paused && s.state === "running" && lastHash(s.hashes)[1] === native(frame),
                `${button} to ${frame}: at ${s.frame}, paused ${s.paused}, ${s.state}, ` +
                `${lastHash(s.hashes)[1] === native(frame) ? "the native frame" : "another picture"}`);
      checks.ok(await counterText() === clock(frame), `${button}: the counter says ${await counterText()}`);
    }
    checks.ok(await page.isVisible("#step-back") && await page.isVisible("#step-forward"), "the step buttons went while paused");

    // Saved: the exact 320x200 frame on screen, named by its number.
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
    const file = await download.path();
    const png = readPng(readFileSync(file));
    const shown = await page.evaluate(() => ({ indices: Array.from(window.ringzoom.indices()), rgb: Array.from(window.ringzoom.rgb()) }));
    let wrong = 0;
    for (let i = 0; i < 64000; i++) {
      const c = shown.rgb[shown.indices[i]];
      if (png.rgb[3 * i] !== (c >>> 16 & 255) || png.rgb[3 * i + 1] !== (c >>> 8 & 255) || png.rgb[3 * i + 2] !== (c & 255)) wrong++;
    }
    checks.ok(download.suggestedFilename() === "ringzoom-frame-400.png", `the picture is named ${download.suggestedFilename()}`);
    checks.ok(png.width === 320 && png.height === 200 && wrong === 0 && fnv1a(Uint8Array.from(shown.indices)) === native(400),
              `the saved picture is ${png.width}x${png.height}, ${wrong} pixels not the frame's colours`);

    // Played on: the step buttons go; back at frame 1 there is no frame back.
    await page.click("#play");
    await page.waitForTimeout(300);
    checks.ok(!await page.isVisible("#step-back") && !await page.isVisible("#step-forward"), "the step buttons stay while playing");
    checks.ok(errors.length === 0, `paused at a frame: errors: ${errors.join(" | ")}`);
    await page.context().close();
  }
  {
    const { page } = await open({ reducedMotion: "reduce" });
    await untilFrame(page, 1);
    await page.click("#step-back");
    await page.waitForTimeout(400);
    const s = await now(page);
    checks.ok(s.frame === 1 && s.state === "running" && s.paused, `a frame back from frame 1: ${s.frame}, ${s.state}`);
    // Play by keyboard: the focus goes to the picture, where a key ends it.
    await page.focus("#play");
    await page.keyboard.press("Enter");
    await page.waitForTimeout(200);
    const after = await now(page);
    checks.ok(!after.paused && after.focus === "box", `after Enter on Play the focus is on ${after.focus || "the body"}`);
    await page.keyboard.press("q");
    checks.ok(await untilState(page, "ended"), "a key after Play did not end the demo");
    await page.context().close();
  }

  // ---- Share: the sheet on a phone, the clipboard elsewhere; the -------
  // credits screen keeps the link and the picture; Play again from K.
  {
    const shareSheet = () => {
      window.shared = [];
      navigator.share = (data) => { window.shared.push(data); return Promise.resolve(); };
    };
    const phone = await open({ where: "#frame=500", init: shareSheet, viewport: { width: 390, height: 844 },
                               hasTouch: true, isMobile: true, permissions: ["clipboard-read", "clipboard-write"] });
    await untilFrame(phone.page, 510);
    await phone.page.click("#link");
    await phone.page.waitForTimeout(200);
    const shared = await phone.page.evaluate(() => window.shared);
    const frame = Number((/#frame=(\d+)$/.exec(shared[0] && shared[0].url) || [])[1]);
    checks.ok(shared.length === 1 && frame >= 510 && shared[0].url.startsWith(phone.page.url().split("#")[0]),
              `on a phone the link went to ${JSON.stringify(shared)}`);

    // The credits on a phone in portrait: letters of 14 px at least, on screen.
    await phone.page.touchscreen.tap(195, 422);
    checks.ok(await untilState(phone.page, "ended"), "a tap did not end the demo on a phone");
    const credits = await phone.page.evaluate(() => {
      const t = document.getElementById("text"), range = document.createRange();
      range.selectNodeContents(t);
      const r = range.getBoundingClientRect();
      return { size: parseFloat(getComputedStyle(t).fontSize), box: [r.left, r.top, r.right, r.bottom] };
    });
    checks.ok(credits.size >= 14 && credits.box[0] >= 0 && credits.box[2] <= 390 && credits.box[1] >= 0 && credits.box[3] <= 844,
              `the credits on a phone: ${credits.size} px letters over ${credits.box.map(Math.round).join(",")}`);
    const ending = await now(phone.page);
    await phone.page.click("#link");
    await phone.page.waitForTimeout(200);
    const last = await phone.page.evaluate(() => window.shared[window.shared.length - 1]);
    checks.ok(await phone.page.isVisible("#link") && await phone.page.isVisible("#save") &&
              last && last.url.endsWith(`#frame=${ending.frame}`),
              `on the credits screen the link is ${JSON.stringify(last)} (the last frame was ${ending.frame})`);
    await phone.page.context().close();

    const desk = await open({ where: "#frame=500", init: shareSheet, permissions: ["clipboard-read", "clipboard-write"] });
    await untilFrame(desk.page, 510);
    await desk.page.click("#link");
    await desk.page.waitForTimeout(200);
    const copied = await desk.page.evaluate(async () => ({ shared: window.shared.length, text: await navigator.clipboard.readText() }));
    checks.ok(copied.shared === 0 && /#frame=\d+$/.test(copied.text), `with a mouse the link went to ${JSON.stringify(copied)}`);

    // Play again starts where the link did; a double-click on it is one click.
    await desk.page.keyboard.press("q");
    await untilState(desk.page, "ended");
    await desk.page.evaluate(() => { window.ringzoomTest.record = true; });
    const before = (await now(desk.page)).hashes.length;
    await desk.page.dblclick("#again");
    await desk.page.waitForTimeout(700);
    const again = await now(desk.page);
    const first = again.hashes[before];
    checks.ok(again.state === "running", `a double-click on Play again left the demo ${again.state}`);
    checks.ok(first && first[0] === 500 && first[1] === native(500), `Play again after #frame=500 started at ${first && first[0]}`);
    // A click on the picture after that is a key again.
    await desk.page.mouse.click(400, 300);
    checks.ok(await untilState(desk.page, "ended"), "a click well after Play again did not end the demo");
    checks.ok(desk.errors.length === 0, `share: errors: ${desk.errors.join(" | ")}`);
    await desk.page.context().close();
  }
  {
    // A double tap on Play again.
    const { page } = await open({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    await untilFrame(page, 3);
    await page.touchscreen.tap(195, 422);
    await untilState(page, "ended");
    await page.waitForTimeout(1200);  // not a double tap with the one that ended it
    const button = await page.evaluate(() => {
      const r = document.getElementById("again").getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    await page.touchscreen.tap(...button);
    await page.touchscreen.tap(...button);
    await page.waitForTimeout(700);
    checks.ok((await now(page)).state === "running", "a double tap on Play again ended the new run");
    await page.context().close();
  }

  // ---- A tap while it loads is a key: the first frame, then the end ----
  for (const file of ["page.js", "ringzoom.wasm"]) {
    breakage = late(file, 2500);
    const { page } = await open();
    await page.waitForSelector("#box");
    await page.mouse.click(400, 300);
    const ended = await untilState(page, "ended", 30000);
    const s = await now(page);
    checks.ok(ended && s.hashes.length === 1 && s.hashes[0][0] === 1,
              `a click while ${file} loads: ${s.state} after ${s.hashes.length} frames (wanted the end after frame 1)`);
    await page.context().close();
  }
  breakage = null;

  // ---- A strict Content-Security-Policy ---------------------------------
  {
    const watch = () => {
      window.refused = [];
      document.addEventListener("securitypolicyviolation", (e) => window.refused.push(`${e.violatedDirective} ${e.blockedURI}`));
    };
    const { page, errors } = await open({ base: strict.base, init: watch });
    await untilFrame(page, 20);
    checks.ok(await page.evaluate(() => window.refused.length) === 0,
              `under a strict policy the page was refused: ${await page.evaluate(() => window.refused.join(", "))}`);
    checks.ok(errors.length === 0, `strict policy: errors: ${errors.join(" | ")}`);
    await page.context().close();
    // Its early key and its missing-file message.
    breakage = late("ringzoom.wasm", 2000);
    const early = await open({ base: strict.base });
    await early.page.waitForSelector("#box");
    await early.page.keyboard.press("q");
    await untilState(early.page, "ended", 30000);
    const s = await now(early.page);
    checks.ok(s.state === "ended" && s.hashes.length === 1, `under a strict policy a key while loading: ${s.state}, ${s.hashes.length} frames`);
    await early.page.context().close();
    breakage = (name, res) => name === "page.js" && res.writeHead(404, "Not Found").end();
    const missing = await open({ base: strict.base });
    await missing.page.waitForSelector("#message:not([hidden])", { timeout: 30000 }).catch(() => {});
    const said = await missing.page.textContent("#message");
    checks.ok(/could not load page\.js \(the server answered 404\)/.test(said), `under a strict policy, page.js missing: ${said}`);
    await missing.page.context().close();
    breakage = null;
  }

  // ---- page.js that comes and does not run; #Frame=K ------------------
  {
    breakage = (name, res) => name === "page.js" &&
      res.writeHead(200, { "Content-Type": "text/javascript" }).end("import { keyAction } from './keys.js';\nlet = ;\n");
    const { page } = await open();
    await page.waitForSelector("#message:not([hidden])", { timeout: 30000 }).catch(() => {});
    const said = await page.textContent("#message");
    checks.ok(/came from the server but did not run/.test(said) && !/network/.test(said), `page.js with a syntax error: ${said}`);
    await page.context().close();
    breakage = null;
    const capital = await open({ where: "#Frame=700" });
    await untilFrame(capital.page, 701);
    const first = (await now(capital.page)).hashes[0];
    checks.ok(first[0] === 700 && first[1] === native(700), `#Frame=700 started at ${first[0]}`);
    await capital.page.context().close();
  }

  // ---- The service worker: after the first frame; its copy when the ----
  // network keeps silent.
  {
    const profile = mkdtempSync(path.join(os.tmpdir(), "ringzoom-profile-"));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(), args: CHROMIUM_ARGS, viewport: { width: 800, height: 600 },
    });
    await context.addInitScript(() => { window.ringzoomTest = { record: true }; });
    const page = await context.newPage();
    const from = asked.length;
    await page.goto(site.base);
    await untilFrame(page, 3);
    // sw.js was asked for only after the first frame was shown.
    await page.evaluate(() => navigator.serviceWorker.ready);
    const firstAt = await page.evaluate(() => performance.timeOrigin + window.ringzoom.presentTimes()[0]);
    const workerAt = (asked.slice(from).find(([name]) => name === "sw.js") || [])[1];
    checks.ok(workerAt > firstAt, `the service worker was asked for ${workerAt - firstAt} ms after the first frame`);

    // The server now accepts and never answers.
    const hung = [];
    breakage = (name, res) => { hung.push(res); return true; };
    const began = Date.now();
    await page.reload({ waitUntil: "commit" }).catch(() => {});
    const ran = await untilFrame(page, 3, 45000).then(() => true, () => false);
    checks.ok(ran, `with a network that never answers the page did not start in ${Math.round((Date.now() - began) / 1000)} s`);
    if (ran) console.log(`a silent network: the kept copy played after ${((Date.now() - began) / 1000).toFixed(1)} s`);
    breakage = null;
    for (const res of hung) res.destroy();
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
} finally {
  await browser.close();
  await site.close();
  await strict.close();
}
checks.finish();
