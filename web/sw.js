// Keeps the site's own files in the browser, so that after the first visit
// the page works without the network. Every build names its own cache
// (tools/web.sh writes the version in), and a new build's files replace the
// old ones whole.
const CACHE = 'vistaloom-@SITE_VERSION@';
const SITE = ['./', 'index.html', 'style.css', 'page.js', 'gallery.js', 'decoder.js', 'store.js',
              'png.js', 'fflate.js', 'reel.js', 'reel.wasm', 'warm-up.cap', 'favicon.svg',
              'manifest.webmanifest'];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SITE)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

// The site's files from the cache, anything else (there is nothing else)
// from the network.
self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET' || new URL(event.request.url).origin !== self.location.origin) {
        return;
    }
    event.respondWith(caches.open(CACHE)
        .then((cache) => cache.match(event.request, { ignoreSearch: true }))
        .then((cached) => cached || fetch(event.request)));
});
