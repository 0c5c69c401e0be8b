// ringzoom.html, the page in one file, in headless Chromium from a file://
// address, alone in a folder of its own: it asks for nothing but itself
// and its data: URLs; its frames are the native pipeline's from frame 1
// and from #frame=K; a key ends it with the credits, Play again starts
// over, a tap ends it too; it says what a browser lacks as the served page
// does; nothing reaches the console; no service worker, no manifest; and
// it stays within 1.4 times the files the served page loads.
//
//   node one_file_test.mjs WEB_DIR CAPTURE_BINARY
import { copyFileSync, mkdtempSync, rmSync, statSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { Checks, checkNativeFrames, launch } from "./harness.mjs";

const [webDir, captureBinary] = process.argv.slice(2);
const CREDITS = "\nanother pieze of lame code...\nby:...\nkestrune / drovk\n\nvossany party 2\n\n\n";
// What a browser fetches for the served page.
const SERVED = ["index.html", "page.css", "early.js", "page.js", "keys.js", "monitor.js", "ringzoom.js", "ringzoom.wasm", "favicon.ico"];
const checks = new Checks("one-file page test");

const folder = mkdtempSync(path.join(os.tmpdir(), "ringzoom-one-file-"));
const file = path.join(folder, "ringzoom.html");
copyFileSync(path.join(webDir, "ringzoom.html"), file);
const address = pathToFileURL(file).href;

const size = statSync(file).size;
const served = SERVED.reduce((sum, name) => sum + statSync(path.join(webDir, name)).size, 0);
checks.ok(size <= 1.4 * served, `ringzoom.html is ${size} bytes, ${(size / served).toFixed(2)} times the served page's ${served}`);
console.log(`ringzoom.html: ${size} bytes, ${(size / served).toFixed(2)} times the ${served} bytes the served page loads`);

const browser = await launch();
const opened = [];

async function open(where = "", init = null) {
  const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
  await context.addInitScript(() => { window.ringzoomTest = { record: true }; });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const said = [];
  page.on("console", (m) => said.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => said.push(`uncaught: ${e}`));
  page.on("requestfailed", (r) => said.push(`request failed: ${r.url().slice(0, 80)}`));
  page.on("request", (r) => checks.ok(r.url().startsWith("data:") || r.url().split("#")[0] === address,
                                      `${where || "the page"}: a request for ${r.url().slice(0, 80)}`));
  opened.push({ where, said });
  await page.goto(address + where);
  return page;
}
const untilFrame = (page, frame) =>
  page.waitForFunction((f) => window.ringzoom && window.ringzoom.frame() >= f, frame, { timeout: 60000 });

const checkFrames = (...args) => checkNativeFrames(checks, captureBinary, ...args);

try {
  {
    const page = await open();
    await untilFrame(page, 200);
    checkFrames("from the start", await page.evaluate(() => window.ringzoom.hashes()), 1, 200);
    const nothing = await page.evaluate(async () => ({
      // From file:// a browser refuses to list them, or lists none.
      workers: navigator.serviceWorker
        ? await navigator.serviceWorker.getRegistrations().then((r) => r.length, () => 0) : 0,
      manifest: !!document.querySelector('link[rel="manifest"]'),
      controls: getComputedStyle(document.getElementById("controls")).display !== "none",
    }));
    checks.ok(nothing.workers === 0 && !nothing.manifest, `a service worker (${nothing.workers}) or a manifest`);
    checks.ok(nothing.controls, "the player's controls are not shown");
    await page.keyboard.press("q");
    await page.waitForFunction(() => window.ringzoom.state() === "ended", null, { timeout: 30000 });
    const text = await page.evaluate(() => window.ringzoom.text());
    checks.ok(text === CREDITS, `after a key the text screen shows ${JSON.stringify(text)}`);
    const before = await page.evaluate(() => window.ringzoom.hashes().length);
    await page.click("#again");
    await page.waitForFunction((n) => window.ringzoom.hashes().length >= n + 50, before, { timeout: 60000 });
    checkFrames("played again", (await page.evaluate(() => window.ringzoom.hashes())).slice(before), 1, 50);
    await page.click("#screen");  // a tap on the picture
    await page.waitForFunction(() => window.ringzoom.state() === "ended", null, { timeout: 30000 })
      .catch(() => checks.ok(false, "a tap on the picture does not end it"));
  }
  {
    const page = await open("#frame=60001");
    await untilFrame(page, 60006);
    checkFrames("#frame=60001", await page.evaluate(() => window.ringzoom.hashes()), 60001, 6);
  }
  {
    // What a browser lacks, said as on the served page (nothing else logged).
    const page = await open("", () => { WebAssembly.validate = () => false; });
    await page.waitForFunction(() => !document.getElementById("message").hidden, null, { timeout: 30000 })
      .catch(() => {});
    const message = await page.evaluate(() => document.getElementById("message").textContent);
    checks.ok(/no SIMD/.test(message), `without SIMD the page says ${JSON.stringify(message)}`);
  }
  for (const { where, said } of opened) checks.ok(said.length === 0, `${where || "the page"}: the console got ${said.join(" | ")}`);
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
checks.finish();
