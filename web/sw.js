// The pages' service worker (where the origin is secure: HTTPS or localhost): the pages and
// what they load are kept, so a pupil can practise when the class server cannot be reached.
// Online every file is asked of the server first (its ETag makes that cheap), so a new build
// is taken as a whole at once; offline the kept copy is used. Requests to the class server's
// interface are never kept: a result counts only when the server has it.
'use strict';

const KEPT = 'mojitan-pages';
const FILES = ['pupil.html', 'page.js', 'page.css', 'mojitan.js', 'mojitan.wasm', 'mojitan.data',
               'manifest.webmanifest', 'mojitan.svg'];
// The teacher's page is kept as it is fetched (its table needs the server in any case).

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(KEPT).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => { event.waitUntil(self.clients.claim()); });

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin || url.pathname.includes('/api/')) return;
  event.respondWith((async () => {
    const cache = await caches.open(KEPT);
    try {
      const answer = await fetch(event.request);
      if (answer.ok) await cache.put(event.request, answer.clone());
      return answer;
    } catch (error) {
      const kept = await cache.match(event.request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
