// The page's service worker: after one visit the page loads and runs without a network.
// Every file of the page is fetched from the network first, so that a new build is taken as
// soon as it is there, and kept in the cache; without a network the cached copy answers.
'use strict';

const kCache = 'tastopisarz';
const kFiles = [
  './', 'index.html', 'tastopisarz.js', 'tastopisarz.wasm', 'tastopisarz.data',
  'manifest.webmanifest', 'icons/192x192/apps/tastopisarz.png', 'icons/512x512/apps/tastopisarz.png',
  'history.js', 'tastopisarz-historia.js', 'tastopisarz-historia.wasm', 'klasa.js',
  'tastopisarz-zgodny.js', 'tastopisarz-zgodny.wasm', 'tastopisarz-zgodny.data'
];
// Of the program's two builds, the one this browser runs is kept (page.js chooses alike):
// tastopisarz.* where WebAssembly is suspended at the program's waits (JSPI), the ASYNCIFY
// build tastopisarz-zgodny.* elsewhere.
const kSuspends = typeof WebAssembly === 'object' && typeof WebAssembly.Suspending === 'function' &&
                  typeof WebAssembly.promising === 'function';
const kKept = kFiles.filter(name => !/^tastopisarz(-zgodny)?\.(js|wasm|data)$/.test(name) ||
                                    name.startsWith('tastopisarz-zgodny.') !== kSuspends);

self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache).then(cache => cache.addAll(kKept)).then(() => self.skipWaiting()));
});

// The page itself is asked for while the worker starts (navigation preload), not after.
self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    if (self.registration.navigationPreload) await self.registration.navigationPreload.enable();
    await self.clients.claim();
  })());
});

// The network's answer goes to the page at once; its copy is kept while the page goes on.
async function answer(event) {
  const request = event.request;
  try {
    const response = (request.mode === 'navigate' && await event.preloadResponse) || await fetch(request);
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(kCache).then(cache => cache.put(request, copy)));
    }
    return response;
  } catch (error) {
    const kept = await (await caches.open(kCache)).match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // A class server's answers are the server's own, never kept.
  if (url.pathname.includes('/api/') || url.pathname.includes('/nauczyciel')) return;
  event.respondWith(answer(event));
});
