// The page's service worker: after one visit the page starts offline.
// Network first, so an online visit always gets the page as it is now; the
// copy kept from the last good answer serves when the network fails.
const CACHE = "ringzoom";
const FILES = [
  "./", "page.js", "page.css", "keys.js", "monitor.js", "ringzoom.js", "ringzoom.wasm",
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
      // The page itself under any query (?monitor=...), the rest as named.
      const kept = await cache.match(request, { ignoreSearch: request.mode === "navigate" });
      if (kept) return kept;
      throw error;
    }
  })());
});
