// The page's service worker: after one visit the page starts offline.
// Network first, so an online visit always gets the page as it is now; the
// copy kept from the last good answer serves when the network fails.
const CACHE = "ringzoom";
const FILES = [
  "./", "index.html", "page.js", "page.css", "keys.js", "monitor.js", "ringzoom.js", "ringzoom.wasm",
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
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok && response.type === "basic") await cache.put(request, response.clone());
      return response;
    } catch (error) {
      // The page itself under any query (?monitor=...) and by either of its
      // names (a first visit may have been to /index.html, or to /), the
      // rest as named.
      const navigate = request.mode === "navigate";
      const kept = await cache.match(request, { ignoreSearch: navigate }) ||
                   (navigate ? await cache.match("./") || await cache.match("index.html") : undefined);
      if (kept) return kept;
      throw error;
    }
  })());
});
