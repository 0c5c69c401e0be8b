// The player around the WebAssembly demo: it loads the module (or says why
// it cannot), gives it a monitor, a keyboard and a text screen, and works
// like a video player: fullscreen, a link to the frame on screen (shared
// where the device shares, else copied), the frame saved as a picture, its
// number and time on request, an info panel, pause and a frame back or on
// while paused, Play again after the credits.
//
// The module's side (web_main.cpp) runs the whole demo once a run; between
// runs it waits for nextRun(), which the player answers with the frame to
// start at: 1, or K from #frame=K. After each frame it asks keyWaiting(),
// and while held() (paused, or the tab hidden) it waits on whileHeld().
import { keyAction } from "./keys.js";
import { createMonitor } from "./monitor.js";

const LAST_FRAME = 2 ** 40;  // as far as ringzoom-capture --start goes
const CONTROLS_MS = 3000;    // controls stay this long after the pointer moves
const HINT_MS = 5000;
const TAP_SLOP_PX = 16;      // a press that moves further is a swipe, not a tap
const TAP_CLICK_MS = 1000;   // a tap's own click comes this soon after it, or not at all
const DOUBLE_PRESS_MS = 500; // a press this soon after Play again is its double-click's second, not a key
// The smallest module with a SIMD instruction (i8x16.popcnt of a splat).
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                                   65, 0, 253, 15, 253, 98, 11]);

const $ = (id) => document.getElementById(id);
const player = $("player"), stage = $("stage"), box = $("box"), text = $("text"), hint = $("hint");
const message = $("message"), toast = $("toast"), info = $("info"), controls = $("controls");
const playButton = $("play"), againButton = $("again"), pauseButton = $("pause"), linkButton = $("link");
const infoButton = $("info-button"), fullscreenButton = $("fullscreen");
const saveButton = $("save"), counterButton = $("counter-button"), counter = $("counter");
const stepBackButton = $("step-back"), stepForwardButton = $("step-forward"), progress = $("progress");
const testing = window.ringzoomTest || {};  // what a test asked for before the page loaded
const loading = $("loading"), spoken = $("spoken");

let state = "loading";  // loading, running, ended, failed
let keyPressed = false;
// A key pressed while the page loads is the original's key waiting at
// start-up: the first frame is shown, then the demo ends.
let keyWhileLoading = false;
const keysDown = new Set();    // held now, by code
let keyupsToHold = new Set();  // the keyups of the key that ended the demo: not Play again's
let paused = false;
let monitor = null;
let wasm = null;         // the module's exports
let startRun = null;     // answers the module's nextRun()
let startAfterRun = null; // what the next nextRun() begins at once (a frame back)
let keepPicture = false;  // that run's mode set leaves the last picture up (no black between)
let heldWaiters = [];
let shownFrame = 0;
let firstFrame = 1;       // where the run (and Play again) starts: 1, or K of #frame=K
let begunAt = null;       // when and where a click on Play again last began a run
let stepsLeft = 0;        // frames to let through while paused (a frame on)
let jumpTo = 0;           // a run to begin at once when this one has ended (a frame back), or 0
let workerAsked = false;  // the service worker, asked for once the first frame is up
const shown = { indices: new Uint8Array(64000), rgb: new Uint32Array(256), times: [], work: [], hashes: [] };

// ---- Messages -------------------------------------------------------------

function fail(why) {
  if (state === "failed") return;
  state = "failed";
  loading.hidden = true;
  message.classList.remove("note");
  message.textContent = why;
  message.hidden = false;
  hint.hidden = true;
  update();
}

let noteTimer = 0;
function note(what) {
  message.classList.add("note");
  message.textContent = what;
  message.hidden = false;
  clearTimeout(noteTimer);
  noteTimer = setTimeout(() => { if (state !== "failed") message.hidden = true; }, 10000);
}

let toastTimer = 0;
function say(what, ms = 4000) {
  toast.textContent = what;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => { toast.textContent = ""; }, ms);
}

// ---- Which frame: #frame=K ------------------------------------------------

function requestedFrame() {
  let hash = location.hash.slice(1);
  try { hash = decodeURIComponent(hash); } catch { /* kept as it is */ }
  const match = /^frame=(.*)$/si.exec(hash);  // #Frame=K as well: links get retyped
  if (!match) return { frame: 1 };
  const value = match[1];
  if (/^[0-9]{1,14}$/.test(value) && Number(value) >= 1 && Number(value) <= LAST_FRAME) return { frame: Number(value) };
  const shownValue = value.length > 24 ? `${value.slice(0, 24)}…` : value;
  return { frame: 1, bad: `#frame=${shownValue} is not a frame from 1 to ${LAST_FRAME}: starting at frame 1.` };
}

function linkToFrame(frame) {
  const url = new URL(location.href);
  url.hash = `frame=${frame}`;
  return url.href;
}

// ---- Runs -----------------------------------------------------------------

let hintTimer = 0;
function begin(first) {
  if (!startRun) return;
  const go = startRun;
  startRun = null;
  keyPressed = keyWhileLoading;
  keyWhileLoading = false;
  const wasLoading = state === "loading";
  state = "running";
  againButton.hidden = true;
  loading.hidden = true;
  // Said once at the start (the loading line's own changes are not read out).
  if (wasLoading) spoken.textContent = "ringzoom is playing. Press any key, or tap the picture, to end it.";
  hint.hidden = false;
  hint.classList.remove("gone");
  clearTimeout(hintTimer);
  hintTimer = setTimeout(() => hint.classList.add("gone"), HINT_MS);
  update();
  wakeControls();
  go(first);
}

function held() {
  if (jumpTo) return false;  // a run being ended at once, for a frame back
  if (stepsLeft > 0 && !document.hidden) {
    stepsLeft--;
    return false;
  }
  return paused || document.hidden;
}

function releaseHeld() {
  if (held() && !keyPressed) return;
  const waiters = heldWaiters;
  heldWaiters = [];
  for (const resume of waiters) resume();
}

function press() {  // the demo's key press
  keyPressed = true;
  releaseHeld();
}

function setPaused(value) {
  paused = value;
  update();
  releaseHeld();
  wakeControls();
}

// Paused: the next frame, and held again after it.
function stepForward() {
  if (state !== "running" || !paused) return;
  // The loop waiting while held goes on to the next frame; one not waiting
  // yet lets the next frame through when it asks.
  if (!heldWaiters.length) {
    stepsLeft = 1;
    return;
  }
  const waiters = heldWaiters;
  heldWaiters = [];
  for (const resume of waiters) resume();
}

// Paused: the frame before, as a run from it (a late start is as quick as
// any): this run ends with no credits shown, and the next begins there.
function stepBack() {
  if (state !== "running" || !paused || shownFrame <= 1) return;
  jumpTo = shownFrame - 1;
  press();
}

// What the module calls.
const pageSide = {
  modeChanged(mode) {
    if (jumpTo && mode !== 0x13) return;  // a frame back: the picture stays up meanwhile
    const graphics = mode === 0x13;
    monitor.element.hidden = !graphics;
    text.hidden = graphics;
    if (graphics && !keepPicture) monitor.blank();
    keepPicture = false;
  },
  showFrame(frame, indices, rgb) {
    monitor.show(indices, rgb);
    shownFrame = frame;
    shown.indices.set(indices);
    shown.rgb.set(rgb);
    shown.times.push(performance.now());
    if (shown.times.length > 2000) shown.times.shift();
    if (testing.record) shown.hashes.push([frame, fnv1a(indices)]);
    updateCounter();
    if (!workerAsked) askForWorker();
  },
  keyWaiting: () => keyPressed,
  held,
  whileHeld: () => new Promise((resume) => { heldWaiters.push(resume); }),
  nextRun() {
    return new Promise((resolve) => {
      startRun = resolve;
      if (state === "loading") firstRun();
      else if (startAfterRun) {
        const go = startAfterRun;
        startAfterRun = null;
        go();
      }
    });
  },
  runEnded() {
    if (jumpTo) {  // a frame back: the next run at once, paused at its first frame
      const first = jumpTo;
      state = "ended";
      startAfterRun = () => { jumpTo = 0; keepPicture = true; begin(first); };
      return;
    }
    state = "ended";
    hint.hidden = true;
    againButton.hidden = false;
    // The key that ended it may still be down: its keyup is not Play again's.
    keyupsToHold = new Set(keysDown);
    againButton.focus();
    spoken.textContent = text.textContent;  // the credits, read out
    update();
    wakeControls();
  },
  frameWork(milliseconds) {
    shown.work.push(milliseconds);
    if (shown.work.length > 2000) shown.work.shift();
  },
  clearText() { if (!jumpTo) text.textContent = ""; },
  print(s) { if (!jumpTo) text.textContent += s; },
};

function firstRun() {
  const kind = new URLSearchParams(location.search).get("monitor");
  try {
    monitor = createMonitor($("screen"), { kind: kind === "webgl" || kind === "canvas" ? kind : "auto", taps });
  } catch (error) {
    fail(`ringzoom cannot draw in this browser: ${error.message}`);
    return;
  }
  const { frame, bad } = requestedFrame();
  if (bad) note(bad);
  firstFrame = frame;
  if (matchMedia("(prefers-reduced-motion: reduce)").matches) paused = true;
  begin(frame);
}

// The window's scaler taps for one axis, from the module (see monitor.js).
function taps(source, output) {
  const at = wasm.ringzoom_picture_taps(source, output);
  return new Uint16Array(wasm.memory.buffer, at, output * 3).slice();
}

function fnv1a(bytes) {  // 32-bit FNV-1a, for tests that compare frames
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193);
  return h >>> 0;
}

// ---- Loading --------------------------------------------------------------

class LoadError extends Error {}

// The module's code: beside this script, or in ringzoom.html, the page in
// one file, which gives it as a data: URL before its scripts run.
const WASM_URL = window.ringzoomOneFile ? window.ringzoomOneFile.wasm : new URL("ringzoom.wasm", import.meta.url);

// The module's code is asked for at once, beside ringzoom.js (whose own
// bytes come meanwhile), and read whole as it comes, so that the loading
// line counts both.
function fetchWasm() {
  return (async () => {
    let response;
    try {
      response = await fetch(WASM_URL);
    } catch (error) {
      throw new LoadError(`Could not load ringzoom.wasm (${error.message}). Is the network down?`);
    }
    if (!response.ok)
      throw new LoadError(`Could not load ringzoom.wasm: the server answered ${response.status} ${response.statusText}`.trim() + ".");
    const type = (response.headers.get("Content-Type") || "").split(";")[0].trim().toLowerCase();
    if (type !== "application/wasm")
      throw new LoadError(`Could not load ringzoom.wasm: the server sends it as ${type || "a file of no type"}, ` +
                          "where it must be application/wasm.");
    loaded.wasmTotal = Number(response.headers.get("Content-Length")) || 0;
    try {
      return await countedBytes(response);
    } catch (error) {
      throw new LoadError(`Could not load ringzoom.wasm (${error.message}). Is the network down?`);
    }
  })();
}

async function instantiate(bytes, imports) {
  try {
    return await WebAssembly.instantiate(await bytes, imports);
  } catch (error) {
    if (error instanceof LoadError) throw error;
    throw new LoadError(`Could not start ringzoom.wasm (${error.message}).`);
  }
}

// What has come of ringzoom.js and ringzoom.wasm, in bytes; the script's
// size is known once it is in (or from its headers, asked for beside it).
const loaded = { wasm: 0, wasmTotal: 0, script: 0, scriptTotal: 0 };

async function countedBytes(response) {
  if (!response.body || !response.body.getReader) {
    const whole = await response.arrayBuffer();
    loaded.wasm = whole.byteLength;
    showProgress();
    return whole;
  }
  const reader = response.body.getReader(), parts = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    loaded.wasm += value.byteLength;
    showProgress();
  }
  const whole = new Uint8Array(loaded.wasm);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.byteLength;
  }
  return whole;
}

function askScriptSize(url) {
  if (window.ringzoomOneFile || navigator.onLine === false) return;  // in the page already, or in the cache
  fetch(url, { method: "HEAD" }).then((response) => {
    if (!loaded.scriptTotal) loaded.scriptTotal = Number(response.headers.get("Content-Length")) || 0;
    showProgress();
  }, () => {});
}

// The figure only: the line's words were said once, and the end is said
// as the demo starts (a live region that changed with every packet would
// be read out over and over).
function showProgress() {
  if (state !== "loading") return;
  const got = loaded.wasm + loaded.script, total = loaded.wasmTotal + loaded.scriptTotal;
  if (!got) return;
  progress.textContent = loaded.wasmTotal && (loaded.scriptTotal || window.ringzoomOneFile)
    ? `${Math.min(99, Math.floor(got * 100 / total))} %` : `${Math.round(got / 1024)} KB`;
}

function missingFeature() {
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function")
    return "This browser runs no WebAssembly (it is missing or turned off), which ringzoom needs.";
  if (!WebAssembly.validate(SIMD_PROBE))
    return "This browser's WebAssembly has no SIMD, which ringzoom needs: Chrome 91, Firefox 89, " +
           "Safari 16.4 and later have it.";
  return null;
}

async function load() {
  const missing = missingFeature();
  if (missing) return fail(missing);
  const bytes = fetchWasm();
  bytes.catch(() => {});  // said when it is asked for
  const scriptUrl = new URL("ringzoom.js", import.meta.url).href;
  askScriptSize(scriptUrl);
  let createRingzoom;
  try {
    ({ default: createRingzoom } = await import("./ringzoom.js"));
  } catch (error) {
    return fail(`Could not load ringzoom.js (${error.message}).`);
  }
  const entry = performance.getEntriesByName(scriptUrl).find((e) => e.initiatorType !== "fetch");  // not its HEAD
  loaded.scriptTotal = loaded.script = (entry && (entry.encodedBodySize || entry.decodedBodySize)) || loaded.scriptTotal;
  showProgress();
  createRingzoom({
    page: pageSide,
    instantiateWasm(imports, receive) {
      instantiate(bytes, imports).then(({ instance, module }) => {
        wasm = instance.exports;
        receive(instance, module);
      }, (error) => fail(error instanceof LoadError ? error.message : `Could not start ringzoom.wasm (${error.message}).`));
      return {};
    },
    // Its files are looked up by name only: the page instantiates the
    // module itself, and in ringzoom.html the loader has no folder.
    locateFile: (name) => name,
    print() {},
    printErr: (s) => console.warn(s),
    onAbort: (what) => fail(`ringzoom stopped: ${what}`),
  }).catch((error) => fail(`ringzoom stopped: ${error.message || error}`));
}

// ---- Controls -------------------------------------------------------------

function update() {
  const running = state === "running", over = state === "ended" || state === "failed";
  pauseButton.hidden = over;  // kept while loading: no shift when it starts
  // The credits screen keeps the link and the picture (of the last frame).
  linkButton.hidden = saveButton.hidden = state === "failed";
  stepBackButton.hidden = stepForwardButton.hidden = !(running && paused);
  pauseButton.classList.toggle("paused", paused);
  const label = paused ? "Play" : "Pause";
  pauseButton.setAttribute("aria-label", label);
  pauseButton.title = label;
  playButton.hidden = !(running && paused);
  const full = Boolean(fullscreenElement());
  fullscreenButton.setAttribute("aria-label", full ? "Leave fullscreen" : "Fullscreen");
  fullscreenButton.title = full ? "Leave fullscreen (Alt+Enter)" : "Fullscreen (Alt+Enter)";
}

let sleepTimer = 0;
function wakeControls() {
  player.classList.add("awake");
  clearTimeout(sleepTimer);
  sleepTimer = setTimeout(sleepControls, CONTROLS_MS);
}
function sleepControls() {
  const keep = state !== "running" || paused || !info.hidden || controls.matches(":hover") ||
               controls.querySelector(":focus-visible");
  if (keep) wakeControls();
  else player.classList.remove("awake");
}

const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
function toggleFullscreen() {
  if (fullscreenElement()) {
    (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    return;
  }
  const request = player.requestFullscreen || player.webkitRequestFullscreen;
  if (!request) return;
  const done = request.call(player);
  if (done && done.catch) done.catch((error) => say(`Fullscreen was refused (${error.message}).`));
}
if (!(document.fullscreenEnabled || document.webkitFullscreenEnabled)) fullscreenButton.hidden = true;
document.addEventListener("fullscreenchange", update);
document.addEventListener("webkitfullscreenchange", update);

// The device's own share sheet where it has one (phones), else the clipboard.
async function copyLink() {
  const frame = shownFrame || 1, url = linkToFrame(frame);
  if (navigator.share && matchMedia("(pointer: coarse)").matches) {
    try {
      await navigator.share({ title: `ringzoom, frame ${frame}`, url });
      return;
    } catch (error) {
      if (error && error.name === "AbortError") return;  // the person closed the sheet
    }
  }
  try {
    await navigator.clipboard.writeText(url);
    say(`Link to frame ${frame} copied.`);
  } catch {
    say(url, 15000);  // no clipboard: the link itself, to select and copy
  }
}

// The frame on screen as a PNG, its exact 320x200 pixels in the DAC's
// colours, named by its number.
function savePicture() {
  const frame = shownFrame || 1;
  const canvas = document.createElement("canvas");
  canvas.width = 320;
  canvas.height = 200;
  const context = canvas.getContext("2d");
  const image = context.createImageData(320, 200);
  for (let i = 0; i < 64000; i++) {
    const c = shown.rgb[shown.indices[i]];
    image.data[4 * i] = c >>> 16 & 0xFF;
    image.data[4 * i + 1] = c >>> 8 & 0xFF;
    image.data[4 * i + 2] = c & 0xFF;
    image.data[4 * i + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  canvas.toBlob((blob) => {
    if (!blob) return say("The picture could not be made.");
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = `ringzoom-frame-${frame}.png`;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    say(`Frame ${frame} saved as ${a.download}.`);
  }, "image/png");
}

// The frame number and its time at 70.086 frames a second, when shown.
const REFRESH_HZ = 25175000 / 359200;
function updateCounter() {
  if (counter.hidden) return;
  const frame = shownFrame || firstFrame;
  const seconds = (frame - 1) / REFRESH_HZ;
  const minutes = Math.floor(seconds / 60);
  counter.textContent = `frame ${frame}  ${minutes}:${(seconds % 60).toFixed(2).padStart(5, "0")}`;
}

function openInfo() {
  info.hidden = false;
  infoButton.setAttribute("aria-expanded", "true");
  $("info-close").focus();
  wakeControls();
}
function closeInfo() {
  info.hidden = true;
  infoButton.setAttribute("aria-expanded", "false");
  infoButton.focus();
}

pauseButton.addEventListener("click", () => setPaused(!paused));
playButton.addEventListener("click", () => {
  setPaused(false);
  // The button goes: its focus to the picture, where a key ends the demo.
  box.focus({ preventScroll: true });
});
linkButton.addEventListener("click", copyLink);
infoButton.addEventListener("click", () => (info.hidden ? openInfo() : closeInfo()));
$("info-close").addEventListener("click", closeInfo);
fullscreenButton.addEventListener("click", toggleFullscreen);
againButton.addEventListener("click", (event) => {
  // Clicked (not worked by a key): a second click there soon is its double's.
  if (event.detail > 0) begunAt = { time: performance.now(), x: event.clientX, y: event.clientY };
  begin(firstFrame);  // where the link it came from started, or 1
});
stepBackButton.addEventListener("click", stepBack);
stepForwardButton.addEventListener("click", stepForward);
saveButton.addEventListener("click", savePicture);
counterButton.addEventListener("click", () => {
  const on = counter.hidden;
  counter.hidden = !on;
  counterButton.setAttribute("aria-pressed", String(on));
  counterButton.setAttribute("aria-label", on ? "Hide the frame number" : "Show the frame number");
  counterButton.title = counterButton.getAttribute("aria-label");
  updateCounter();
});
controls.addEventListener("focusin", wakeControls);

// ---- Keys, taps, pointer --------------------------------------------------

const isControl = (element) => Boolean(element && element.closest && element.closest("button, a, input, select, textarea"));

// A key that would end the demo, pressed while it loads, ends it after its
// first frame; those pressed before this script ran were kept by the page.
function keyWhileStarting(event) {
  if (keyAction(event, { running: true, onControl: false, panelOpen: false }) !== "end") return false;
  keyWhileLoading = true;
  return true;
}
for (const event of window.ringzoomEarlyKeys || []) keyWhileStarting(event);
if ((window.ringzoomEarlyTaps || []).length) keyWhileLoading = true;  // tapped before this script ran
if (window.ringzoomStarted) window.ringzoomStarted();

window.addEventListener("keyup", (event) => {
  keysDown.delete(event.code);
  if (keyupsToHold.delete(event.code)) event.preventDefault();  // no click of the button it now meets
}, true);

window.addEventListener("keydown", (event) => {
  keysDown.add(event.code);
  if (state === "loading" && info.hidden && keyWhileStarting(event)) {
    event.preventDefault();
    return;
  }
  const action = keyAction(event, {
    running: state === "running", onControl: isControl(document.activeElement), panelOpen: !info.hidden,
  });
  if (action === "end") {
    event.preventDefault();
    press();
  } else if (action === "fullscreen") {
    event.preventDefault();
    if (!event.repeat) toggleFullscreen();
  } else if (event.key === "Escape" && !info.hidden) {
    closeInfo();
  }
  if (event.key === "Tab") wakeControls();
});

// A tap, a pen press or a click on the picture is the demo's key press; one
// on the border shows the controls. A press that moves is a swipe: nothing.
// The browser follows a tap with a click, hit-tested anew: if the demo has
// ended meanwhile, "Play again" is under the finger by then, and that click
// (the tap's, not a new one) is swallowed.
let down = null;
let pressedByTapAt = -Infinity;
document.addEventListener("click", (event) => {
  const ours = performance.now() - pressedByTapAt < TAP_CLICK_MS;
  pressedByTapAt = -Infinity;
  if (ours) {
    event.preventDefault();
    event.stopPropagation();
  }
}, true);
stage.addEventListener("pointerdown", (event) => {
  if (!event.isPrimary || event.button !== 0) return;
  down = { x: event.clientX, y: event.clientY, onPicture: box.contains(event.target) };
});
stage.addEventListener("pointerup", (event) => {
  if (!down || !event.isPrimary) return;
  const { x, y, onPicture } = down;
  down = null;
  if (Math.hypot(event.clientX - x, event.clientY - y) > TAP_SLOP_PX) return;
  if (!info.hidden) closeInfo();
  else if (onPicture && state === "loading" && !isControl(event.target)) {
    keyWhileLoading = true;  // a tap while it loads is a key: the first frame, then the end
  } else if (onPicture && state === "running" && !isControl(event.target)) {
    // The second click of a double-click (or tap) on Play again is no key.
    if (begunAt && performance.now() - begunAt.time < DOUBLE_PRESS_MS &&
        Math.hypot(event.clientX - begunAt.x, event.clientY - begunAt.y) <= TAP_SLOP_PX) return;
    press();
    pressedByTapAt = performance.now();
  } else wakeControls();
});
stage.addEventListener("pointercancel", () => { down = null; });
player.addEventListener("pointermove", (event) => {
  if (event.pointerType === "mouse" && (event.movementX || event.movementY)) wakeControls();
});
document.addEventListener("visibilitychange", releaseHeld);
// A new #frame=K typed into the address bar: start there.
window.addEventListener("hashchange", () => location.reload());

// ---- What tests (and the curious) can read --------------------------------

window.ringzoom = {
  state: () => state,
  paused: () => paused,
  frame: () => shownFrame,
  monitor: () => (monitor ? monitor.kind : null),
  read: () => monitor.read(),
  indices: () => shown.indices,
  rgb: () => shown.rgb,
  presentTimes: () => shown.times.slice(),
  frameWork: () => shown.work.slice(),
  hashes: () => shown.hashes.slice(),
  text: () => text.textContent,
};

// The service worker (after one visit the page starts offline) is asked for
// once the first frame is up: its install fetches the page's files again,
// which on a slow link would hold the first visit's own back.
function askForWorker() {
  workerAsked = true;
  if (!("serviceWorker" in navigator) || location.protocol === "file:") return;
  navigator.serviceWorker.register("sw.js").catch((error) => console.warn(`ringzoom works online only: ${error.message}`));
}

update();
load();
