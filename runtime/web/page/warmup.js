// The first click as fast as the later ones. The browser first runs a
// function of the program in quick, plain machine code and makes the fast
// code of it only while it runs; a call already under way keeps the plain
// code to its end, so a long handler's first run (a loop of millions of
// counts) is the slow one. The fast code is the compiled module's, shared
// by every copy of the program in the page's process: once the program has
// started, a hidden copy of the page runs the first button of its first
// form for a moment, and is then removed, before a person's first click.
'use strict';
(function () {
  var WARM = '?warm';
  var RUN_FOR = 400;      // ms of the hidden handler's run
  var GIVE_UP = 15000;    // ms after which the hidden copy goes, warm or not

  function whenRunning(then, deadline) {
    if (document.body && document.body.dataset.state === 'running') return then();
    if (Date.now() > deadline) return;
    setTimeout(function () { whenRunning(then, deadline); }, 50);
  }

  if (location.search === WARM) {
    // The hidden copy: one click, a moment of its run, then it says so.
    var done = function () { parent.postMessage('drawing-warm', location.origin); };
    whenRunning(function () {
      var button = document.querySelector('section.form-window:not([hidden]) button.command');
      if (!button) return done();
      button.click();
      setTimeout(done, RUN_FOR);
    }, Date.now() + GIVE_UP);
    return;
  }
  if (!window.crossOriginIsolated) return;
  whenRunning(function () {
    var copy = document.createElement('iframe');
    copy.hidden = true;
    copy.tabIndex = -1;
    copy.setAttribute('aria-hidden', 'true');
    copy.src = location.pathname + WARM;
    var timer = setTimeout(function () { copy.remove(); }, GIVE_UP);
    window.addEventListener('message', function gone(event) {
      if (event.source !== copy.contentWindow || event.data !== 'drawing-warm') return;
      window.removeEventListener('message', gone);
      clearTimeout(timer);
      copy.remove();
      document.body.dataset.warm = 'yes';
    });
    document.body.appendChild(copy);
  }, Date.now() + GIVE_UP);
})();
