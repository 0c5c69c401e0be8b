// The page's service worker: after one visit the page starts offline.
// Network first, so an online visit always gets the page as it is now; the
// copy kept from the last good answer serves when the network fails, or
// keeps silent for NETWORK_WAIT_MS (a link that connects and never
// answers): the network's answer, when it comes, is kept for next time.
const CACHE = "ringzoom";
const NETWORK_WAIT_MS = 4000;
let networkSilent = false;
const FILES = [
  "./", "index.html", "early.js", "old-browser.js", "page.js", "page.css", "keys.js", "monitor.js", "ringzoom.js", "ringzoom.wasm",
  "manifest.webmanifest", "favicon.ico", "icon-192.png", "icon-512.png", "apple-touch-icon.png",
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (new URL(request.url).origin !== self.location.origin) return;
  // The player asks a script's size (HEAD) for its loading line: the kept
  // copy's headers do, and ask nothing of a network that may be down.
  if (request.method === "HEAD") {
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreMethod: true })).then((kept) =>
      (kept ? new Response(null, { status: kept.status, headers: kept.headers }) : fetch(request))));
    return;
  }
  if (request.method !== "GET") return;
  const network = fetch(request).then(async (response) => {
    if (response.ok && response.type === "basic") await (await caches.open(CACHE)).put(request, response.clone());
    return response;
  });
  event.waitUntil(network.then(() => {}, () => {}));
  event.respondWith(answer(request, network));
});

async function answer(request, network) {
  // The page itself under any query (?monitor=...) and by either of its
  // names (a first visit may have been to /index.html, or to /), the rest
  // as named.
  const navigate = request.mode === "navigate";
  const keptCopy = async () => {
    const cache = await caches.open(CACHE);
    return await cache.match(request, { ignoreSearch: navigate }) ||
           (navigate ? await cache.match("./") || await cache.match("index.html") : undefined);
  };
  let timer = 0;
  // Once silent, the network is not waited for again until it answers.
  const silence = new Promise((resolve) => { timer = setTimeout(resolve, networkSilent ? 0 : NETWORK_WAIT_MS, "silent"); });
  network.then(() => { networkSilent = false; }, () => {});
  try {
    const first = await Promise.race([network, silence]);
    if (first !== "silent") return first;
    networkSilent = true;
    return await keptCopy() || await network;  // nothing kept: the network's answer, however late
  } catch (error) {
    const kept = await keptCopy();
    if (kept) return kept;
    throw error;
  } finally {
    clearTimeout(timer);
  }
}
