// The page side of the web front end: the forms as windows on the page,
// their controls, the program's dialogs, and its pictures put on their
// canvases at every animation frame. The program runs on a thread of its
// own (a Web Worker on shared memory) and calls these functions on the
// page's thread; what the user does goes to it through rt_web_post.
'use strict';
var DrawingPage = (function () {
  var Input = { click: 1, close: 2, sliderMoved: 3, answer: 4, cancel: 5 };
  var forms = {};    // by number: {element, client, controls: {number: element}, order: []}
  var pictures = {}; // by number: {pointer, width, height, lock, generation, canvas, shown, image}
  var heap = null, words = null;
  var topmost = 10, cascade = 0;
  var desk = null;

  function post(kind, form, control, value, text) {
    Module.ccall('rt_web_post', null, ['number', 'number', 'number', 'number', 'string'],
                 [kind, form || 0, control || 0, value || 0, text || '']);
  }

  function make(tag, className, parent) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (parent) parent.appendChild(e);
    return e;
  }

  function place(e, left, top, width, height) {
    e.style.left = left + 'px';
    e.style.top = top + 'px';
    e.style.width = width + 'px';
    e.style.height = height + 'px';
  }

  // Each picture that the program changed since the last frame, copied
  // while the program does not write it.
  function frame() {
    for (var n in pictures) {
      var p = pictures[n];
      if (!p.canvas || !p.width || !p.height) continue;
      var g = Atomics.load(words, p.generation);
      if (g === p.shown) continue;
      while (Atomics.compareExchange(words, p.lock, 0, 1) !== 0) {}
      g = Atomics.load(words, p.generation);
      p.image.data.set(heap.subarray(p.pointer, p.pointer + p.width * p.height * 4));
      Atomics.store(words, p.lock, 0);
      p.canvas.getContext('2d').putImageData(p.image, 0, 0);
      p.shown = g;
    }
    requestAnimationFrame(frame);
  }

  function attachCanvas(number, canvas) {
    var p = pictures[number];
    canvas.width = p.width;
    canvas.height = p.height;
    p.canvas = canvas;
    p.shown = -1;
  }

  function activate(f) {
    for (var n in forms) forms[n].element.classList.remove('active');
    f.element.classList.add('active');
    f.element.style.zIndex = ++topmost;
  }

  // The caption bar moves its window.
  function draggable(f, bar) {
    bar.addEventListener('pointerdown', function (event) {
      if (event.target.closest('button')) return;
      var e = f.element;
      var startX = event.clientX, startY = event.clientY;
      var left = e.offsetLeft, top = e.offsetTop;
      bar.setPointerCapture(event.pointerId);
      function move(m) {
        e.style.left = Math.max(0, left + m.clientX - startX) + 'px';
        e.style.top = Math.max(0, top + m.clientY - startY) + 'px';
      }
      function up() {
        bar.removeEventListener('pointermove', move);
        bar.removeEventListener('pointerup', up);
      }
      bar.addEventListener('pointermove', move);
      bar.addEventListener('pointerup', up);
    });
  }

  // A modal box over the whole page; returns its parts.
  function modal(title, role) {
    var cover = make('div', 'cover', document.body);
    var box = make('div', 'dialog', cover);
    box.setAttribute('role', role);
    box.setAttribute('aria-modal', 'true');
    var bar = make('div', 'caption', box);
    make('span', 'title', bar).textContent = title;
    var body = make('div', 'body', box);
    var buttons = make('div', 'buttons', box);
    return { cover: cover, box: box, body: body, buttons: buttons };
  }

  // The dialog goes; the keyboard goes back to where it was on the form.
  function shut(m) {
    m.cover.remove();
    var active = document.querySelector('.form-window.active');
    var last = active && active.lastFocus;
    if (last && last.isConnected) last.focus();
  }

  return {
    // What the generated script is given.
    module: function () {
      return {
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); }
      };
    },

    start: function (name, memory) {
      heap = memory;
      words = new Int32Array(memory.buffer);
      desk = document.getElementById('desk');
      document.body.dataset.state = 'running';
      requestAnimationFrame(frame);
    },

    picture: function (number, pointer, width, height, lock, generation) {
      var p = pictures[number] || (pictures[number] = {});
      p.pointer = pointer;
      p.width = width;
      p.height = height;
      p.lock = lock >> 2;
      p.generation = generation >> 2;
      p.image = width && height ? new ImageData(width, height) : null;
      p.shown = -1;
    },

    createForm: function (number, caption, left, top, width, height) {
      var e = make('section', 'form-window', desk);
      e.hidden = true;
      e.setAttribute('aria-label', caption);
      e.dataset.caption = caption;
      var bar = make('div', 'caption', e);
      make('span', 'title', bar).textContent = caption;
      var close = make('button', 'close', bar);
      close.textContent = '×';
      close.title = 'Закрыть';
      close.tabIndex = -1;
      var client = make('div', 'client', e);
      client.style.width = width + 'px';
      client.style.height = height + 'px';
      if (left < 0) { left = 40 + 30 * cascade; top = 40 + 30 * cascade; cascade = (cascade + 1) % 8; }
      e.style.left = Math.max(0, left) + 'px';
      e.style.top = Math.max(0, top) + 'px';
      var f = forms[number] = { element: e, client: client, controls: {}, order: [] };
      close.addEventListener('click', function () { post(Input.close, number); });
      e.addEventListener('pointerdown', function () { activate(f); }, true);
      e.addEventListener('focusin', function (event) { activate(f); e.lastFocus = event.target; });
      draggable(f, bar);
      // Tab goes round the form's controls, as in a window of its own.
      e.addEventListener('keydown', function (event) {
        if (event.key !== 'Tab' || !f.order.length) return;
        var controls = f.order.map(function (n) { return f.controls[n]; });
        var at = controls.indexOf(document.activeElement);
        if (at < 0) return;
        var next = (at + (event.shiftKey ? controls.length - 1 : 1)) % controls.length;
        event.preventDefault();
        controls[next].focus();
      });
    },

    formPicture: function (form, picture) {
      var canvas = make('canvas', 'surface', forms[form].client);
      attachCanvas(picture, canvas);
    },

    addButton: function (form, number, name, caption, left, top, width, height) {
      var b = make('button', 'command');
      b.type = 'button';
      b.dataset.name = name;
      make('span', null, b).textContent = caption;
      place(b, left, top, width, height);
      b.addEventListener('click', function () { post(Input.click, form, number); });
      forms[form].controls[number] = b;
    },

    addPicture: function (form, number, name, picture, left, top, width, height) {
      var frameBox = make('div', 'picture-frame');
      frameBox.dataset.name = name;
      frameBox.tabIndex = 0;
      frameBox.setAttribute('role', 'img');
      frameBox.setAttribute('aria-label', 'Рисунок');
      place(frameBox, left, top, width, height);
      var canvas = make('canvas', 'surface', frameBox);
      attachCanvas(picture, canvas);
      forms[form].controls[number] = frameBox;
    },

    addSlider: function (form, number, name, min, max, step, value, left, top, width, height) {
      var s = make('input', 'slider');
      s.type = 'range';
      s.dataset.name = name;
      s.min = Math.min(min, max);
      s.max = Math.max(min, max);
      s.step = step;
      s.value = value;
      place(s, left, top, width, height);
      s.addEventListener('input', function () { post(Input.sliderMoved, form, number, Number(s.value)); });
      forms[form].controls[number] = s;
    },

    // The controls go onto the form in tab order: Tab takes the focus from
    // one to the next as on the desktop.
    tabNext: function (form, number) {
      var f = forms[form];
      f.client.appendChild(f.controls[number]);
      f.order.push(number);
    },

    focusFirst: function (form) {
      var f = forms[form];
      if (f.order.length) f.controls[f.order[0]].focus();
    },

    showForm: function (number) {
      var f = forms[number];
      f.element.hidden = false;
      activate(f);
    },

    hideForm: function (number) {
      var f = forms[number];
      if (f) f.element.hidden = true;
    },

    removeForm: function (number) {
      var f = forms[number];
      if (!f) return;
      f.element.remove();
      delete forms[number];
    },

    setSlider: function (form, number, value) {
      var f = forms[form];
      if (f && f.controls[number]) f.controls[number].value = value;
    },

    // Handlers that have returned so far, and whether every picture on the
    // page shows what the program drew: what a test waits for.
    runs: 0,
    allShown: function () {
      for (var n in pictures) {
        var p = pictures[n];
        if (p.canvas && p.width && p.height && Atomics.load(words, p.generation) !== p.shown) return false;
      }
      return true;
    },

    // A handler holds the program: after half a second the pointer says so.
    busy: function (on) {
      if (!on) DrawingPage.runs++;
      clearTimeout(DrawingPage.busyTimer);
      document.body.dataset.busy = on ? 'yes' : 'no';
      if (on)
        DrawingPage.busyTimer = setTimeout(function () { document.body.classList.add('busy'); }, 500);
      else
        document.body.classList.remove('busy');
    },

    inputBox: function (prompt, title) {
      var m = modal(title, 'dialog');
      m.box.classList.add('input-box');
      var label = make('label', null, m.body);
      label.textContent = prompt;
      var field = make('input', 'answer', m.body);
      field.type = 'text';
      field.setAttribute('aria-label', prompt);
      var ok = make('button', 'ok', m.buttons);
      ok.type = 'button';
      ok.textContent = 'ОК';
      var cancel = make('button', 'cancel', m.buttons);
      cancel.type = 'button';
      cancel.textContent = 'Отмена';
      function answer() { shut(m); post(Input.answer, 0, 0, 0, field.value); }
      function refuse() { shut(m); post(Input.cancel); }
      ok.addEventListener('click', answer);
      cancel.addEventListener('click', refuse);
      m.box.addEventListener('keydown', function (event) {
        if (event.key === 'Enter' && event.target !== cancel) { event.preventDefault(); answer(); }
        if (event.key === 'Escape') { event.preventDefault(); refuse(); }
      });
      field.focus();
    },

    errorBox: function (title, text) {
      var m = modal(title, 'alertdialog');
      m.box.classList.add('error-box');
      var message = make('p', 'message', m.body);
      message.textContent = text;
      var ok = make('button', 'ok', m.buttons);
      ok.type = 'button';
      ok.textContent = 'ОК';
      function done() { shut(m); post(Input.answer); }
      ok.addEventListener('click', done);
      m.box.addEventListener('keydown', function (event) {
        if (event.key === 'Enter' || event.key === 'Escape') { event.preventDefault(); done(); }
      });
      ok.focus();
    },

    // The program has ended: the page says so and offers to start it again.
    ended: function (status) {
      for (var n in forms) forms[n].element.remove();
      forms = {};
      document.body.dataset.state = 'ended';
      document.body.classList.remove('busy');
      var box = make('div', 'ended', desk);
      box.setAttribute('role', 'status');
      make('p', null, box).textContent = 'Программа завершена';
      var again = make('button', 'again', box);
      again.type = 'button';
      again.textContent = 'Запустить снова';
      again.addEventListener('click', function () { location.reload(); });
      again.focus();
    }
  };
})();
