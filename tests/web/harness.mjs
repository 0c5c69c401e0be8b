// What the browser tests and the web benchmark share: Debian's Chromium
// through playwright-core, a static server for the page's folder (with
// hooks to break it), and a list of failed checks.
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

export { chromium };

export const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".png": "image/png", ".ico": "image/x-icon", ".webmanifest": "application/manifest+json",
};

// Without the background-networking flags Chromium keeps trying hosts this
// machine cannot reach.
export const CHROMIUM_ARGS = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                              "--disable-component-update", "--disable-sync"];

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

export function launch(options = {}) {
  return chromium.launch({ executablePath: findChromium(), ...options, args: [...CHROMIUM_ARGS, ...(options.args || [])] });
}

// Serves `dir` under `prefix`. `answer(name, response)` may answer a file
// itself (return true): a test breaks the page that way. `extra` maps more
// names to bodies of their own; `headers` go with every file served.
export async function serveFolder(dir, { prefix = "/", answer = () => false, extra = {}, headers = {} } = {}) {
  const requests = [];
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://localhost");
    requests.push(url.pathname);
    if (!url.pathname.startsWith(prefix)) {
      res.writeHead(404).end();
      return;
    }
    const name = url.pathname.slice(prefix.length) || "index.html";
    if (answer(name, res)) return;
    try {
      const body = name in extra ? extra[name] : await readFile(path.join(dir, path.basename(name)));
      res.writeHead(200, { "Content-Type": TYPES[path.extname(name)] || "application/octet-stream",
                           "Content-Length": Buffer.byteLength(body), "Cache-Control": "no-cache", ...headers });
      res.end(req.method === "HEAD" ? undefined : body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}${prefix}`,
    requests,
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

// Checks that do not stop the test: each failure is a line at the end.
export class Checks {
  constructor(name) {
    this.name = name;
    this.problems = [];
  }
  ok(condition, message) {
    if (!condition) this.problems.push(message);
    return condition;
  }
  finish() {
    for (const p of this.problems) console.log("FAIL:", p);
    console.log(this.problems.length ? `${this.name}: ${this.problems.length} failed` : `${this.name}: ok`);
    process.exitCode = this.problems.length ? 1 : 0;
  }
}

// Errors the page reports: console errors, uncaught exceptions, failed requests.
export function collectErrors(page) {
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  // Chromium reports a HEAD request, answered, as aborted: it has no body.
  page.on("requestfailed", (r) => {
    if (!(r.method() === "HEAD" && r.failure() && r.failure().errorText === "net::ERR_ABORTED"))
      errors.push(`request failed: ${r.method()} ${r.url()} (${r.failure() && r.failure().errorText})`);
  });
  return errors;
}

// 32-bit FNV-1a, as the page's test hook computes it.
export function fnv1a(bytes) {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193);
  return h >>> 0;
}

// The native pipeline's frames first..first+count-1 (the capture tool's),
// hashed as the page's test hook hashes them.
export function nativeHashes(captureBinary, first, count) {
  const raw = execFileSync(captureBinary, ["-o", "-", "-f", "raw", "--start", String(first), "-n", String(count)],
                           { maxBuffer: 64000 * count + 1 });
  return Array.from({ length: count }, (_, i) => fnv1a(raw.subarray(64000 * i, 64000 * (i + 1))));
}

// The frames a run showed ([frame, hash] each), from `first`, each once and
// in order, are the native pipeline's: one check in `checks`.
export function checkNativeFrames(checks, captureBinary, label, shown, first, count) {
  const run = shown.slice(0, count);
  const native = nativeHashes(captureBinary, first, count);
  const wrong = run.filter(([frame, hash], i) => frame !== first + i || native[i] !== hash).map(([frame]) => frame);
  checks.ok(run.length === count && wrong.length === 0,
            `${label}: ${run.length} of ${count} frames shown; ${wrong.slice(0, 8).join(", ") || "none"} not the native ones`);
}
