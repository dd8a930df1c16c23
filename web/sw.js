// The service worker: keeps this build's files so the game starts and plays offline. Each build has its
// own cache; the old ones go once the new worker takes over.
'use strict';
const VERSION = '@HOOPSTREAK_SITE_VERSION@';
const FILES = [@HOOPSTREAK_SITE_FILES@];
const CACHE = 'hoopstreak-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('hoopstreak-') && k !== CACHE)
                                      .map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's own query (?drive, ?seed) does not change the file.
  event.respondWith(caches.open(CACHE)
                      .then((cache) => cache.match(request, {ignoreSearch: true}))
                      .then((hit) => hit || fetch(request)));
});
