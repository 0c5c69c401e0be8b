// The web page as a player, in headless Chromium: what each key, tap and
// control does; the hint and the controls coming and going; pause, the
// hidden tab, reduced motion; the link to a frame; the messages when it
// cannot run; offline after one visit; what the page gives the web (icons,
// manifest, description).
//
//   node player_test.mjs WEB_DIR
import { mkdtempSync, rmSync } from "node:fs";
import { readFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { CHROMIUM_ARGS, Checks, TYPES, chromium, collectErrors, findChromium, launch, serveFolder } from "./harness.mjs";

const [webDir] = process.argv.slice(2);
const checks = new Checks("player test");

// What a failure case serves instead of the real file.
let breakage = null;
const site = await serveFolder(webDir, {
  prefix: "/demo/",
  answer: (name, res) => (breakage ? breakage(name, res) : false),
});
const browser = await launch();

async function open({ where = "", url = null, init = null, ...options } = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, ...options });
  if (init) await context.addInitScript(init);
  await context.addInitScript(() => { window.ringzoomTest = { record: true }; });
  const page = await context.newPage();
  const errors = collectErrors(page);
  await page.goto(url || site.base + where);
  return { page, context, errors };
}
const running = (page, frames = 3) =>
  page.waitForFunction((n) => window.ringzoom && window.ringzoom.state() === "running" && window.ringzoom.frame() >= n,
                       frames, { timeout: 60000 });
const frameNow = (page) => page.evaluate(() => window.ringzoom.frame());

// Each key event, the way the page handled it: prevented or not, the
// demo's state after it, fullscreen, the focused element.
async function press(page, key) {
  await page.evaluate(() => {
    window.lastKey = null;
    if (!window.keyWatch) {
      window.keyWatch = true;  // after the page's own listener: sees what it did
      window.addEventListener("keydown", (e) => { window.lastKey = { key: e.key, prevented: e.defaultPrevented }; });
    }
  });
  await page.keyboard.press(key);
  await page.waitForTimeout(150);
  return page.evaluate(() => ({
    prevented: window.lastKey ? window.lastKey.prevented : null,
    state: window.ringzoom.state(),
    fullscreen: document.fullscreenElement ? document.fullscreenElement.id : null,
    focus: document.activeElement ? document.activeElement.id : null,
  }));
}

try {
  // ---- Keys: a table of what must happen --------------------------------
  {
    const { page, errors } = await open();
    await running(page);
    const table = [
      // key, prevented, state after, what else
      ["Shift", false, "running"],
      ["Control", false, "running"],
      ["Alt", false, "running"],
      ["Meta", false, "running"],
      ["CapsLock", false, "running"],
      ["Control+r", false, "running"],
      ["Control+Equal", false, "running"],
      ["Alt+ArrowLeft", false, "running"],
      ["F5", false, "running"],
      ["F11", false, "running"],
      ["F12", false, "running"],
      ["Alt+Enter", true, "running", (r) => r.fullscreen === "player"],
      ["Alt+Enter", true, "running", (r) => r.fullscreen === null],
      ["Tab", false, "running", (r) => r.focus === "pause"],
      ["Tab", false, "running", (r) => r.focus === "counter-button"],
      ["Shift+Tab", false, "running", (r) => r.focus === "pause"],
      ["Space", false, "running", () => page.evaluate(() => window.ringzoom.paused())],  // works the focused Pause
      ["Enter", false, "running", () => page.evaluate(() => !window.ringzoom.paused())],  // and Play again
    ];
    for (const [key, prevented, state, also] of table) {
      const r = await press(page, key);
      checks.ok(r.prevented === prevented && r.state === state,
                `${key}: prevented ${r.prevented}, state ${r.state}; wanted ${prevented}, ${state}`);
      if (also) checks.ok(await also(r), `${key}: ${JSON.stringify(r)}`);
    }
    // The info button by keyboard: Enter opens the panel, the demo's keys
    // go to it (Escape closes it, and the focus goes back).
    await page.focus("#info-button");
    let r = await press(page, "Enter");
    checks.ok(r.state === "running" && await page.isVisible("#info"), `Enter on the info button: ${JSON.stringify(r)}`);
    r = await press(page, "q");
    checks.ok(r.state === "running" && r.prevented === false, `q with the info panel open: ${JSON.stringify(r)}`);
    r = await press(page, "Escape");
    checks.ok(r.state === "running" && !await page.isVisible("#info") && r.focus === "info-button",
              `Escape closes the info panel: ${JSON.stringify(r)}`);
    await page.evaluate(() => document.activeElement.blur());

    // The keys that end it, each in a new run. At the end the focus is on
    // Play again (the key that ended it, let go, does not work it), the
    // credits are read out, nothing else is held back, Alt+Enter still
    // toggles fullscreen; Space or Enter then works Play again.
    const ending = ["q", "Space", "Escape", "Enter", "ArrowLeft", "5", "F1", "Backspace"];
    for (const [i, key] of ending.entries()) {
      const before = await running(page).then(() => null, (e) => e.message);
      if (before) { checks.ok(false, `before ${key}: ${before}`); break; }
      r = await press(page, key);
      checks.ok(r.prevented === true && r.state === "ended" && r.focus === "again",
                `${key} did not end the demo with the focus on Play again: ${JSON.stringify(r)}`);
      for (const after of ["F5", "q"]) {
        const a = await press(page, after);
        checks.ok(a.prevented === false && a.state === "ended", `${after} on the credits screen: ${JSON.stringify(a)}`);
      }
      if (i === 0) {
        const spoken = await page.evaluate(() => {
          const live = document.querySelector("[aria-live]:not(#toast)");
          return { live: live && live.getAttribute("aria-live"), text: live ? live.textContent : "" };
        });
        checks.ok(spoken.live === "polite" && spoken.text.includes("another pieze of lame code...") &&
                  spoken.text.includes("vossany party 2"), `the credits are not read out: ${JSON.stringify(spoken)}`);
        let f = await press(page, "Alt+Enter");
        checks.ok(f.prevented === true && f.fullscreen === "player" && f.state === "ended",
                  `Alt+Enter on the credits screen: ${JSON.stringify(f)}`);
        f = await press(page, "Alt+Enter");
        checks.ok(f.fullscreen === null && f.state === "ended", `Alt+Enter again on the credits screen: ${JSON.stringify(f)}`);
        await page.focus("#again");
      }
      const again = await press(page, i % 2 ? "Enter" : "Space");
      checks.ok(again.state === "running", `${i % 2 ? "Enter" : "Space"} on Play again: ${JSON.stringify(again)}`);
    }
    checks.ok(errors.length === 0, `keys: errors: ${errors.join(" | ")}`);
  }

  // ---- Touch: a tap on the picture ends it, on the border shows the ----
  // controls; a swipe is neither and leaves the page where it is.
  {
    const { page, errors } = await open({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    await running(page);
    const layout = await page.evaluate(() => {
      const b = document.getElementById("box").getBoundingClientRect();
      const style = (id) => getComputedStyle(document.getElementById(id));
      return { top: b.top, bottom: b.bottom, width: b.width, height: b.height, touch: style("player").touchAction,
               overscroll: getComputedStyle(document.body).overscrollBehaviorX };
    });
    checks.ok(layout.touch === "none" && layout.overscroll === "none",
              `touch-action ${layout.touch}, overscroll-behavior ${layout.overscroll}: the browser's gestures are not held back`);
    checks.ok(Math.abs(layout.width - 390) < 1 && Math.abs(layout.height * 4 - layout.width * 3) < 4,
              `on a phone the picture is ${layout.width}x${layout.height}`);
    const url = page.url();
    const cdp = await page.context().newCDPSession(page);
    const y = (layout.top + layout.bottom) / 2;
    const touch = (type, x) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
    await touch("touchStart", 350);
    for (let x = 330; x >= 30; x -= 20) await touch("touchMove", x);
    await touch("touchEnd", 30);
    await page.waitForTimeout(500);
    checks.ok(page.url() === url && await page.evaluate(() => window.ringzoom.state()) === "running",
              "a swipe across the picture navigated, or ended the demo");
    await page.evaluate(() => document.getElementById("player").classList.remove("awake"));
    await page.touchscreen.tap(195, layout.top / 2);
    await page.waitForTimeout(200);
    checks.ok(await page.evaluate(() => window.ringzoom.state() === "running" &&
                                        document.getElementById("player").classList.contains("awake")),
              "a tap on the border did not show the controls, or ended the demo");
    await page.waitForTimeout(600);  // not a double tap
    // What the page got from the tap, for the message if it did not end it.
    await page.evaluate(() => {
      window.tapEvents = [];
      for (const type of ["pointerdown", "pointerup", "pointercancel", "touchstart", "touchend", "touchcancel",
                          "contextmenu", "click"]) {
        document.addEventListener(type, (e) => {
          window.tapEvents.push(`${type}:${e.target.id || e.target.tagName}@${Math.round(performance.now())}`);
        }, true);
      }
    });
    const tapPicture = async () => {
      await page.touchscreen.tap(195, y);
      await page.waitForFunction(() => window.ringzoom.state() === "ended", null, { timeout: 15000 }).catch(() => {});
      return page.evaluate(([x, y]) => {
        const at = document.elementFromPoint(x, y);
        return { state: window.ringzoom.state(), at: at ? at.id || at.tagName : "nothing", events: window.tapEvents };
      }, [195, y]);
    };
    let after = await tapPicture();
    // A tap of which no event at all reached the page is the test driver's
    // loss, not the page's: tried once more. One that reached it (down, up,
    // cancel, whatever came) and did not end the demo is a failure.
    const lost = after.events.length === 0;
    if (after.state !== "ended" && lost) after = await tapPicture();
    checks.ok(after.state === "ended", `a tap on the picture (over ${after.at}) did not end the demo: ${after.state}; ` +
              `the page got ${after.events.join(" ") || "no event"}${lost ? " (the first tap reached it not at all)" : ""}`);
    // The tap's own click comes after its pointerup; if the demo has ended
    // in between, "Play again" is under the finger by then. That click is the
    // tap's, not a new one: the demo must stay ended. (Made certain here: the
    // tap's events by hand, the click only once the credits show.)
    await page.click("#again");
    await running(page);
    const restarted = await page.evaluate(async ([x, y]) => {
      const screen = document.getElementById("screen");
      const at = { bubbles: true, cancelable: true, clientX: x, clientY: y, pointerType: "touch", isPrimary: true };
      screen.dispatchEvent(new PointerEvent("pointerdown", { ...at, button: 0 }));
      screen.dispatchEvent(new PointerEvent("pointerup", { ...at, button: 0 }));
      const until = performance.now() + 10000;
      while (window.ringzoom.state() !== "ended" && performance.now() < until) await new Promise((r) => setTimeout(r, 5));
      document.elementFromPoint(x, y).dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, clientX: x, clientY: y }));
      await new Promise((r) => setTimeout(r, 300));
      return { state: window.ringzoom.state(), again: !document.getElementById("again").hidden };
    }, [195, y]);
    checks.ok(restarted.state === "ended" && restarted.again,
              `the click of the tap that ended the demo started it again: ${JSON.stringify(restarted)}`);
    checks.ok(errors.length === 0, `touch: errors: ${errors.join(" | ")}`);
  }

  // ---- Mouse: the hint and the controls come and go; a click ends it ----
  {
    const { page, errors } = await open();
    await running(page);
    const awake = () => page.evaluate(() => document.getElementById("player").classList.contains("awake"));
    const hint = await page.evaluate(() => {
      const h = document.getElementById("hint");
      return { text: h.textContent, visible: getComputedStyle(h).opacity === "1" && !h.hidden };
    });
    checks.ok(hint.visible && hint.text === "press any key or tap to end", `the hint at start: ${JSON.stringify(hint)}`);
    checks.ok(await awake(), "the controls are not shown at start");
    await page.waitForTimeout(5600);
    checks.ok(!await awake(), "the controls stay after the pointer rested");
    checks.ok(await page.evaluate(() => document.getElementById("hint").classList.contains("gone")), "the hint stays");
    await page.mouse.move(100, 100);
    await page.mouse.move(120, 110);
    checks.ok(await awake(), "moving the pointer does not show the controls");

    // Fullscreen: the player goes fullscreen, its button with it, which
    // brings it back; the pointer hides with the controls.
    await page.click("#fullscreen");
    await page.waitForTimeout(300);
    let full = await page.evaluate(() => ({
      element: document.fullscreenElement && document.fullscreenElement.id,
      button: document.fullscreenElement && document.fullscreenElement.contains(document.getElementById("fullscreen")),
      label: document.getElementById("fullscreen").getAttribute("aria-label"),
    }));
    checks.ok(full.element === "player" && full.button && full.label === "Leave fullscreen", `fullscreen: ${JSON.stringify(full)}`);
    await page.mouse.move(400, 300);  // off the controls, then at rest
    await page.waitForTimeout(3600);
    checks.ok(await page.evaluate(() => getComputedStyle(document.getElementById("player")).cursor) === "none",
              "the pointer is shown over the fullscreen picture with the controls hidden");
    await page.mouse.move(300, 300);
    await page.mouse.move(310, 310);
    await page.click("#fullscreen");
    await page.waitForTimeout(300);
    full = await page.evaluate(() => document.fullscreenElement);
    checks.ok(full === null, "the fullscreen button does not leave fullscreen");

    // Pause holds the frames; Play goes on with the next one, not a rush
    // of frames to catch up.
    await page.click("#pause");
    await page.waitForTimeout(200);
    const held = await frameNow(page);
    await page.waitForTimeout(800);
    checks.ok(await frameNow(page) === held && await page.isVisible("#play"), "paused, the frames went on, or no Play button");
    await page.click("#play");
    await page.waitForTimeout(300);
    const after = (await page.evaluate(() => window.ringzoom.hashes())).filter(([f]) => f > held);
    checks.ok(after.length >= 1 && after.length < 40 && after[0][0] === held + 1,
              `after pause: ${after.length} frames in 0.3 s from ${after[0] && after[0][0]}, wanted about 21 from ${held + 1}`);
    // A hidden tab holds the loop the same way.
    const setHidden = (value) => page.evaluate((v) => {
      Object.defineProperty(document, "hidden", { value: v, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, value);
    await setHidden(true);
    await page.waitForTimeout(200);
    const hidden = await frameNow(page);
    await page.waitForTimeout(600);
    checks.ok(await frameNow(page) === hidden, "frames go on in a hidden tab");
    await setHidden(false);
    await page.waitForTimeout(300);
    checks.ok(await frameNow(page) > hidden, "frames do not come back when the tab is shown");

    // The info panel: what this is, the credits, the other programs.
    await page.mouse.move(200, 200);
    await page.click("#info-button");
    const info = await page.evaluate(() => document.getElementById("info").innerText);
    checks.ok(["another pieze of lame code...", "kestrune / drovk", "vossany party 2", "make dos", "make deb", "make run"]
              .every((s) => info.includes(s)), `the info panel says ${JSON.stringify(info.slice(0, 200))}`);
    await page.click("#info-close");
    checks.ok(!await page.isVisible("#info"), "Close does not close the info panel");

    // A click on the picture ends it; Play again starts over from frame 1.
    await page.mouse.click(400, 300);
    await page.waitForFunction(() => window.ringzoom.state() === "ended", null, { timeout: 5000 }).catch(() => {});
    checks.ok(await page.evaluate(() => window.ringzoom.state()) === "ended", "a click on the picture did not end the demo");
    checks.ok(errors.length === 0, `mouse: errors: ${errors.join(" | ")}`);
  }

  // ---- A link to this moment: opened, it starts at that frame ----------
  {
    const { page, context, errors } = await open({ permissions: ["clipboard-read", "clipboard-write"] });
    await running(page, 100);
    await page.click("#link");
    await page.waitForTimeout(300);
    const link = await page.evaluate(() => navigator.clipboard.readText());
    const frame = Number((/#frame=(\d+)$/.exec(link) || [])[1]);
    const said = await page.textContent("#toast");
    checks.ok(frame >= 100 && link.startsWith(site.base) && said.includes(`frame ${frame}`),
              `the link is ${JSON.stringify(link)}, the page said ${JSON.stringify(said)}`);
    const before = (await page.evaluate(() => window.ringzoom.hashes())).find(([f]) => f === frame);
    const other = await context.newPage();
    await other.goto(link);
    await running(other, frame + 1);
    const first = (await other.evaluate(() => window.ringzoom.hashes()))[0];
    checks.ok(before && first && first[0] === frame && first[1] === before[1],
              `the link to frame ${frame} starts at ${first && first[0]}, or shows another picture`);
    // Another frame typed into the address bar: it starts there.
    await Promise.all([other.waitForEvent("load"), other.evaluate(() => { location.hash = "frame=777"; })]);
    await running(other, 778);
    const typed = (await other.evaluate(() => window.ringzoom.hashes()))[0];
    checks.ok(typed && typed[0] === 777, `after #frame=777 in the address bar the page starts at ${typed && typed[0]}`);
    checks.ok(errors.length === 0, `link: errors: ${errors.join(" | ")}`);
  }

  // ---- Reduced motion: paused on a still, with a Play control -----------
  {
    const { page, errors } = await open({ reducedMotion: "reduce" });
    await page.waitForFunction(() => window.ringzoom && window.ringzoom.frame() >= 1, null, { timeout: 60000 });
    await page.waitForTimeout(700);
    const still = await page.evaluate(() => ({ frame: window.ringzoom.frame(), paused: window.ringzoom.paused(),
                                               play: !document.getElementById("play").hidden }));
    checks.ok(still.frame === 1 && still.paused && still.play, `reduced motion: ${JSON.stringify(still)}`);
    await page.click("#play");
    await page.waitForTimeout(500);
    checks.ok(await frameNow(page) > 3, "Play does not start it");
    checks.ok(errors.length === 0, `reduced motion: errors: ${errors.join(" | ")}`);
  }

  // ---- When it cannot run, the page says why ----------------------------
  const failures = [
    ["JavaScript off", { javaScriptEnabled: false }, null, /needs JavaScript/],
    ["no WebAssembly", { init: () => { delete window.WebAssembly; } }, null, /runs no WebAssembly/],
    ["no SIMD", { init: () => { WebAssembly.validate = () => false; } }, null, /no SIMD/],
    ["the .wasm missing", {}, (name, res) => name === "ringzoom.wasm" && res.writeHead(404, "Not Found").end(), /404/],
    ["the .wasm as text", {}, (name, res) => name === "ringzoom.wasm" &&
      res.writeHead(200, { "Content-Type": "text/plain" }).end("not wasm"), /text\/plain.*application\/wasm/],
    ["a .wasm that does not compile", {}, (name, res) => name === "ringzoom.wasm" &&
      res.writeHead(200, { "Content-Type": "application/wasm" }).end(Buffer.from("\0asm\x01\0\0\0garbage")), /Could not start ringzoom\.wasm/],
    ["ringzoom.js missing", {}, (name, res) => name === "ringzoom.js" && res.writeHead(404).end(), /Could not load ringzoom\.js/],
    // The player's own scripts: said by the page itself, the dead controls gone.
    ...["page.js", "keys.js", "monitor.js"].map((file) => [
      `${file} missing`, {}, (name, res) => name === file && res.writeHead(404, "Not Found").end(),
      new RegExp(`could not load ${file.replace(".", "\\.")} \\(the server answered 404\\)`), true]),
    ["opened from a folder", { where: null, url: `file://${path.resolve(webDir)}/index.html` }, null,
     /cannot start from this page opened as a file.*Open ringzoom\.html, beside it/, true],
  ];
  for (const [label, options, serve, wanted, noControls] of failures) {
    breakage = serve;
    const { page } = await open(options);
    const shownMessage = () => [...document.querySelectorAll(".message")].some(
      (m) => m.getBoundingClientRect().height > 0 && getComputedStyle(m).display !== "none" && m.textContent);
    await page.waitForFunction(shownMessage, null, { timeout: 30000 }).catch(() => {});
    const seen = await page.evaluate(() => {
      const shown = [...document.querySelectorAll(".message")].filter((m) => m.getBoundingClientRect().height > 0 &&
                                                                             getComputedStyle(m).display !== "none");
      const b = document.getElementById("box").getBoundingClientRect();
      return { text: shown.map((m) => m.textContent).join(" "), box: [b.width, b.height],
               controls: getComputedStyle(document.getElementById("controls")).display !== "none" };
    }).catch((e) => ({ text: `(${e.message})`, box: [0, 0] }));
    checks.ok(wanted.test(seen.text), `${label}: the page says ${JSON.stringify(seen.text)}`);
    checks.ok(Math.abs(seen.box[0] - 800) < 1 && Math.abs(seen.box[1] - 600) < 1,
              `${label}: the box is ${seen.box.join("x")}, not the 800x600 window's 4:3`);
    if (noControls) checks.ok(!seen.controls, `${label}: the player's controls are shown, with nothing behind them`);
    await page.context().close();
  }
  breakage = null;

  // The different figures of the loading line seen so far.
  const percentsSeen = (said) => new Set([...said].map((t) => (/(\d+) %/.exec(t) || [])[1]).filter(Boolean)).size;

  // ---- A slow network: progress while it loads, and a key pressed then ----
  // ends the demo right after its first frame (a key waiting at start-up).
  {
    // Every file 800 ms late, then 10 KB a second, with its length said (as
    // a real server's are).
    breakage = (name, res) => {
      readFile(path.join(webDir, path.basename(name))).then((body) => {
        res.writeHead(200, { "Content-Type": TYPES[path.extname(name)] || "application/octet-stream",
                             "Content-Length": body.length, "Cache-Control": "no-store" });
        if (res.req.method === "HEAD") return setTimeout(() => res.end(), 800);
        let at = 0;
        const more = () => {
          if (res.destroyed) return;
          if (at >= body.length) return res.end();
          res.write(body.subarray(at, at + 1024));
          at += 1024;
          setTimeout(more, 100);
        };
        setTimeout(more, 800);
      }, () => res.writeHead(404).end());
      return true;
    };
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    await context.addInitScript(() => {
      window.ringzoomTest = { record: true };
      // How far the page's boxes and lines moved while it loaded.
      window.shifted = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) if (!e.hadRecentInput) window.shifted += e.value;
      }).observe({ type: "layout-shift", buffered: true });
    });
    const page = await context.newPage();
    await page.goto(site.base, { waitUntil: "commit" });
    const said = new Set(), announced = new Set();
    let shiftedWhileLoading = null;
    let firstFigureWithScriptIn = null;
    let pressed = false;
    const until = Date.now() + 120000;
    while (Date.now() < until) {
      const now = await page.evaluate(() => ({
        loading: !document.getElementById("loading").hidden && document.getElementById("loading").textContent.trim(),
        state: window.ringzoom ? window.ringzoom.state() : "no player yet",
        // What a screen reader is told: the loading line's live part.
        live: [...document.querySelectorAll("[role=status], [aria-live]")].map((e) => e.textContent).join("|"),
        scriptIn: performance.getEntriesByType("resource").some((e) => e.name.endsWith("/ringzoom.js") &&
                                                                       e.initiatorType !== "fetch"),
      })).catch(() => ({ loading: false, state: "navigating" }));
      if (now.loading) said.add(now.loading);
      if (now.live !== undefined && !["running", "ended"].includes(now.state)) announced.add(now.live);
      if (firstFigureWithScriptIn === null && /\d+ %/.test(now.loading || "")) firstFigureWithScriptIn = now.scriptIn;
      if (!pressed && /\d+ %/.test(now.loading || "") && percentsSeen(said) >= 3) {
        shiftedWhileLoading = await page.evaluate(() => window.shifted);
        await page.keyboard.press("q");
        pressed = true;
      }
      if (now.state === "ended" || now.state === "failed") break;
      await page.waitForTimeout(100);
    }
    const percents = [...said].map((t) => Number((/(\d+) %/.exec(t) || [])[1])).filter((n) => n >= 0);
    checks.ok(said.has("Loading ringzoom\u2026") && percents.length >= 2 && percents.some((n) => n > 0),
              `on a slow network the page said ${JSON.stringify([...said])}`);
    checks.ok(shiftedWhileLoading === 0,
              `while the loading line's figure grew, the page's layout shifted by ${shiftedWhileLoading}`);
    checks.ok(firstFigureWithScriptIn === false,
              `the loading line's figure came only once ringzoom.js was in (${firstFigureWithScriptIn})`);
    // Read out: the start, then (in the live region for it) the demo playing.
    checks.ok([...announced].every((t) => !/\d/.test(t)) && announced.size <= 2,
              `while loading, a screen reader was told ${JSON.stringify([...announced])}`);
    const end = await page.evaluate(() => ({ state: window.ringzoom.state(), hashes: window.ringzoom.hashes() }));
    checks.ok(pressed && end.state === "ended" && end.hashes.length === 1 && end.hashes[0][0] === 1,
              `a key pressed while loading: ${end.state} after ${end.hashes.length} frames (wanted 1, frame 1)`);
    await context.close();
    breakage = null;
  }

  // ---- What the web expects of a page: icons, manifest, installable, ----
  // and offline after one visit.
  {
    // A profile of its own: an incognito context cannot install anything.
    const profile = mkdtempSync(path.join(os.tmpdir(), "ringzoom-profile-"));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(), args: CHROMIUM_ARGS, viewport: { width: 800, height: 600 },
    });
    const page = await context.newPage();
    const errors = collectErrors(page);
    await page.goto(site.base);
    await running(page);
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name="description"]')?.content || "",
      image: document.querySelector('meta[property="og:image"]')?.content,
      manifest: document.querySelector('link[rel="manifest"]')?.href,
      touchIcon: document.querySelector('link[rel="apple-touch-icon"]')?.href,
    }));
    checks.ok(head.description.length > 50 && head.image && head.manifest && head.touchIcon, `the page's head: ${JSON.stringify(head)}`);
    const manifest = await (await page.request.get(head.manifest)).json();
    const files = ["favicon.ico", head.image, head.touchIcon, ...manifest.icons.map((i) => i.src)];
    for (const file of files) {
      const r = await page.request.get(new URL(file, site.base).href);
      checks.ok(r.ok() && /^image\//.test(r.headers()["content-type"]), `${file}: ${r.status()} ${r.headers()["content-type"]}`);
    }
    checks.ok(["192x192", "512x512"].every((s) => manifest.icons.some((i) => i.sizes === s)) && manifest.start_url,
              `the manifest: ${JSON.stringify(manifest)}`);
    const cdp = await context.newCDPSession(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    checks.ok(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);

    await context.setOffline(true);
    await page.reload();
    await running(page, 5).catch(() => {});
    const offline = await page.evaluate(() => ({ state: window.ringzoom && window.ringzoom.state(),
                                                 frame: window.ringzoom && window.ringzoom.frame() }))
      .catch((e) => ({ state: e.message }));
    checks.ok(offline.state === "running" && offline.frame >= 5, `offline after one visit: ${JSON.stringify(offline)}`);
    checks.ok(errors.length === 0, `page: errors: ${errors.join(" | ")}`);
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
  // Offline after a first visit by the page's other name, index.html.
  {
    const profile = mkdtempSync(path.join(os.tmpdir(), "ringzoom-profile-"));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(), args: CHROMIUM_ARGS, viewport: { width: 800, height: 600 },
    });
    const page = await context.newPage();
    await page.goto(site.base + "index.html");
    await running(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.reload().catch(() => {});
    await running(page, 5).catch(() => {});
    const offline = await page.evaluate(() => ({ state: window.ringzoom && window.ringzoom.state() }))
      .catch((e) => ({ state: e.message }));
    checks.ok(offline.state === "running", `offline after a first visit to index.html: ${JSON.stringify(offline)}`);
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
} finally {
  await browser.close();
  await site.close();
}
checks.finish();
