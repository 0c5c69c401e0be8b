// The web page in Firefox (Debian's firefox-esr, driven by puppeteer-core
// over WebDriver BiDi): served from a sub-path, its frames are the native
// pipeline's from frame 1 and from #frame=K, and with reduced motion it
// waits on frame K exactly, in its palette colours; a key ends it (one
// that is no key does not) with the credits, and Play again starts where
// the link did; a tap and a click end it; the page in one file plays from
// file://; after one visit it plays with the server gone.
//
//   node firefox_test.mjs WEB_DIR CAPTURE_BINARY
import { copyFileSync, existsSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { Checks, checkNativeFrames, serveFolder } from "./harness.mjs";

const [webDir, captureBinary] = process.argv.slice(2);
const FIREFOX = process.env.FIREFOX || "/usr/bin/firefox-esr";
const CREDITS = "\nanother pieze of lame code...\nby:...\nkestrune / drovk\n\nvossany party 2\n\n\n";
const checks = new Checks("Firefox test");
if (!existsSync(FIREFOX)) throw new Error(`no Firefox at ${FIREFOX} (set FIREFOX)`);

// Firefox takes reduced motion from a preference: BiDi has no media emulation.
const launch = (reducedMotion = false) => puppeteer.launch({
  browser: "firefox", executablePath: FIREFOX, headless: true,
  extraPrefsFirefox: reducedMotion ? { "ui.prefersReducedMotion": 1 } : {},
});

async function open(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await page.evaluateOnNewDocument(() => { window.ringzoomTest = { record: true }; });
  await page.goto(address);
  return { page, errors };
}
const untilFrame = (page, frame) =>
  page.waitForFunction((f) => window.ringzoom && window.ringzoom.frame() >= f, { timeout: 60000 }, frame);
const untilState = (page, state) =>
  page.waitForFunction((s) => window.ringzoom.state() === s, { timeout: 15000 }, state).then(() => true, () => false);
const stateOf = (page) => page.evaluate(() => window.ringzoom.state());

const checkFrames = (...args) => checkNativeFrames(checks, captureBinary, ...args);

// What the canvas shows is each pixel's palette colour.
const canvasWrong = (page) => page.evaluate(() => {
  const r = window.ringzoom, shot = r.read(), indices = r.indices(), rgb = r.rgb();
  let wrong = 0;
  for (let i = 0; i < 64000; i++) {
    const c = rgb[indices[i]];
    if (shot.data[4 * i] !== (c >> 16 & 255) || shot.data[4 * i + 1] !== (c >> 8 & 255) || shot.data[4 * i + 2] !== (c & 255)) wrong++;
  }
  return shot.width === 320 && shot.height === 200 ? wrong : 64000;
});

const site = await serveFolder(webDir, { prefix: "/some/place/ringzoom/" });
let browser = await launch(true);
const folder = mkdtempSync(path.join(os.tmpdir(), "ringzoom-firefox-"));
try {
  // ---- Reduced motion at #frame=K: the still, then on; keys ----------
  {
    const { page, errors } = await open(browser, `${site.base}#frame=700`);
    await untilFrame(page, 700);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const still = await page.evaluate(() => ({ frame: window.ringzoom.frame(), paused: window.ringzoom.paused(),
                                                hashes: window.ringzoom.hashes() }));
    checks.ok(still.paused && still.frame === 700 && still.hashes.length === 1, `reduced motion at #frame=700: ${JSON.stringify(still)}`);
    checkFrames("the still of #frame=700", still.hashes, 700, 1);
    const wrong = await canvasWrong(page);
    checks.ok(wrong === 0, `the canvas of frame 700 has ${wrong} pixels that are not their palette colours`);
    await page.click("#play");
    await untilFrame(page, 820);
    checkFrames("from #frame=700", await page.evaluate(() => window.ringzoom.hashes()), 700, 120);
    checks.ok(await page.evaluate(() => document.activeElement && document.activeElement.id) === "box",
              "after Play the focus is not on the picture");

    for (const key of ["Shift", "Control", "Alt"]) await page.keyboard.press(key);
    await new Promise((resolve) => setTimeout(resolve, 200));
    checks.ok(await stateOf(page) === "running", "Shift, Control or Alt ended the demo");
    await page.keyboard.press("q");
    checks.ok(await untilState(page, "ended"), "q did not end the demo");
    const text = await page.evaluate(() => window.ringzoom.text());
    checks.ok(text === CREDITS, `the credits are ${JSON.stringify(text)}`);
    const focus = await page.evaluate(() => document.activeElement && document.activeElement.id);
    checks.ok(focus === "again", `at the end the focus is on ${focus}, not Play again`);
    const before = (await page.evaluate(() => window.ringzoom.hashes())).length;
    await page.keyboard.press("Enter");
    await page.waitForFunction((n) => window.ringzoom.hashes().length > n, { timeout: 15000 }, before).catch(() => {});
    const first = (await page.evaluate(() => window.ringzoom.hashes()))[before];
    checks.ok(first && first[0] === 700, `Play again after #frame=700 started at ${first && first[0]}`);
    checks.ok(errors.length === 0, `reduced motion: errors: ${errors.join(" | ")}`);
    await page.close();
  }
  await browser.close();
  browser = await launch();

  // ---- From the start; a tap, a click ----------------------------------
  {
    const { page, errors } = await open(browser, site.base);
    await untilFrame(page, 200);
    checkFrames("from the start", await page.evaluate(() => window.ringzoom.hashes()), 1, 200);
    await page.touchscreen.tap(400, 300);
    checks.ok(await untilState(page, "ended"), "a tap on the picture did not end the demo");
    await page.click("#again");
    await untilFrame(page, 3);
    await new Promise((resolve) => setTimeout(resolve, 700));  // not a double-click
    await page.mouse.click(400, 300);
    checks.ok(await untilState(page, "ended"), "a click on the picture did not end the demo");
    checks.ok(errors.length === 0, `from the start: errors: ${errors.join(" | ")}`);
    await page.close();
  }

  // ---- The page in one file, from a folder ------------------------------
  {
    const file = path.join(folder, "ringzoom.html");
    copyFileSync(path.join(webDir, "ringzoom.html"), file);
    const { page, errors } = await open(browser, `${pathToFileURL(file).href}#frame=700`);
    await untilFrame(page, 800);
    checkFrames("ringzoom.html#frame=700 from file://", await page.evaluate(() => window.ringzoom.hashes()), 700, 100);
    await page.keyboard.press("Escape");
    checks.ok(await untilState(page, "ended"), "Escape did not end the one-file page");
    checks.ok(errors.length === 0, `the one-file page: errors: ${errors.join(" | ")}`);
    await page.close();
  }

  // ---- Offline after one visit: the server gone --------------------------
  {
    const { page } = await open(browser, site.base);
    await untilFrame(page, 3);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await site.close();
    await page.reload();
    const ran = await untilFrame(page, 5).then(() => true, () => false);
    checks.ok(ran, "with the server gone the page did not play from its kept copy");
    if (ran) checkFrames("offline", await page.evaluate(() => window.ringzoom.hashes()), 1, 5);
    await page.close();
  }
} finally {
  await browser.close();
  await site.close().catch(() => {});
  rmSync(folder, { recursive: true, force: true });
}
checks.finish();
