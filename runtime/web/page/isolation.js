// Shared memory for a site whose server sends no isolation headers. A page
// gets SharedArrayBuffer only when it is cross-origin isolated, that is
// served with Cross-Origin-Opener-Policy: same-origin and
// Cross-Origin-Embedder-Policy: require-corp. Where the host cannot send
// them, this file, registered as the site's service worker, adds them to
// the site's own answers; a program's page that came without them is
// loaded once more, then through the worker. The same file is the page's
// script that registers it and the worker itself.
'use strict';
(function () {
  var headers = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp'
  };

  if (typeof window === 'undefined') {
    self.addEventListener('install', function () { self.skipWaiting(); });
    self.addEventListener('activate', function (event) { event.waitUntil(self.clients.claim()); });
    self.addEventListener('fetch', function (event) {
      var request = event.request;
      if (new URL(request.url).origin !== self.location.origin) return;
      if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
      event.respondWith(fetch(request).then(function (response) {
        if (response.status === 0) return response;
        var isolated = new Headers(response.headers);
        for (var name in headers) isolated.set(name, headers[name]);
        return new Response(response.body, {
          status: response.status, statusText: response.statusText, headers: isolated
        });
      }));
    });
    return;
  }

  var once = 'drawing-isolation-reloaded';
  if (window.crossOriginIsolated) {
    sessionStorage.removeItem(once);
    return;
  }
  if (!window.isSecureContext || !navigator.serviceWorker) return;
  var script = document.currentScript;
  var reloads = script.hasAttribute('data-isolate');
  if (reloads) {
    // The page cannot run as it came: nothing more of it is loaded.
    if (sessionStorage.getItem(once) === location.href) {
      sessionStorage.removeItem(once);
      return; // reloaded once already and still not isolated: no second reload
    }
    window.stop();
  }
  navigator.serviceWorker.register(script.src, { scope: new URL('./', script.src).href })
    .then(function () { return navigator.serviceWorker.ready; })
    .then(function () {
      if (!reloads) return;
      sessionStorage.setItem(once, location.href);
      location.reload();
    });
})();
