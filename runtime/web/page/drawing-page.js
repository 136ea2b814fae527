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

  // The picture tools every surface has, as on the desktop: the commands,
  // their names and keys from the core's table; the grid's lines and the
  // readout's numbers measured by the core (web/picturetools.cpp). What
  // is saved, copied or printed is the picture's canvas alone: the grid and
  // the readout lie over it.
  var Command = { save: 0, copy: 1, print: 2, grid: 3, readout: 4 };
  var commands = null, programName = '', pointed = null, readout = null, menuBox = null, note = null;

  function ask(name, args) {
    return Module.ccall(name, 'string', args.map(function () { return 'number'; }), args);
  }

  function commandTable() {
    if (!commands)
      commands = ask('rt_web_picture_commands', []).split('\n').filter(Boolean).map(function (line) {
        var f = line.split('\t');
        return { command: Number(f[0]), text: f[1], shortcut: f[2], checkable: f[3] === '1' };
      });
    return commands;
  }

  // The key by the key's place, not its letter: Ctrl+S on a Russian layout too.
  function matches(shortcut, event) {
    var parts = shortcut.split('+'), key = parts.pop();
    var ctrl = parts.indexOf('Ctrl') >= 0;
    if (ctrl !== (event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey !== (parts.indexOf('Shift') >= 0))
      return false;
    return /^F\d+$/.test(key) ? event.key === key : event.code === 'Key' + key;
  }

  function scaleArgs(p) {
    var s = p.scale || { left: 0, top: 0, width: 0, height: 0, twips: 1 };
    return [s.left, s.top, s.width, s.height, s.twips, p.width, p.height];
  }

  // The picture the keys act on: the one under the pointer, else the
  // focused picture box, else the active form's own surface.
  function targetPicture() {
    if (pointed && pictures[pointed] && pictures[pointed].canvas.isConnected) return pictures[pointed];
    var focused = document.activeElement && document.activeElement.querySelector &&
                  document.activeElement.querySelector('canvas.surface');
    var form = document.querySelector('.form-window.active:not([hidden])');
    var canvas = focused || (form && form.querySelector('.client > canvas.surface'));
    return canvas ? pictures[canvas.dataset.picture] : null;
  }

  function say(text) {
    if (!note) {
      note = make('div', 'page-note', document.body);
      note.setAttribute('role', 'status');
    }
    note.textContent = text;
    note.hidden = false;
    clearTimeout(note.timer);
    note.timer = setTimeout(function () { note.hidden = true; }, 5000);
  }

  function pad(n) { return (n < 10 ? '0' : '') + n; }

  // As the desktop names a picture: the program, then today's date.
  function pictureFileName() {
    var d = new Date();
    return programName + '-' + d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()) + '.png';
  }

  function savePicture(p) {
    p.canvas.toBlob(function (blob) {
      var a = make('a', null, document.body);
      a.href = URL.createObjectURL(blob);
      a.download = pictureFileName();
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    }, 'image/png');
  }

  function copyPicture(p) {
    if (!navigator.clipboard || !navigator.clipboard.write || typeof ClipboardItem === 'undefined') {
      say('Браузер не даёт положить рисунок в буфер обмена');
      return;
    }
    var png = new Promise(function (done) { p.canvas.toBlob(done, 'image/png'); });
    navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]).then(
      function () { say('Рисунок скопирован в буфер обмена'); },
      function (e) { say('Браузер не дал положить рисунок в буфер обмена' + (e && e.message ? ': ' + e.message : '')); });
  }

  // A print-only view of the picture alone, as large as fits on one page.
  function printPicture(p) {
    document.querySelectorAll('.print-view').forEach(function (old) { old.remove(); });
    var view = make('div', 'print-view', document.body);
    var img = make('img', null, view);
    img.alt = p.canvas.getAttribute('aria-label');
    function done() {
      window.removeEventListener('afterprint', done);
      document.body.classList.remove('printing');
      view.remove();
    }
    img.onload = function () {
      document.body.classList.add('printing');
      window.addEventListener('afterprint', done);
      window.print();
    };
    img.src = p.canvas.toDataURL('image/png');
  }

  function drawGrid(p) {
    var g = p.grid;
    if (!g) return;
    g.hidden = !p.gridShown;
    if (!p.gridShown || !p.width || !p.height) return;
    g.width = p.width;
    g.height = p.height;
    var w = p.width, h = p.height;
    var lines = ask('rt_web_grid', scaleArgs(p)).split('\n').filter(Boolean).map(function (line) {
      var f = line.split('\t');
      return { kind: f[0], pixel: Number(f[1]), axis: f[2] === '1', label: f[3] };
    });
    var columns = lines.filter(function (l) { return l.kind === 'x'; }).sort(function (a, b) { return a.pixel - b.pixel; });
    var rows = lines.filter(function (l) { return l.kind === 'y'; }).sort(function (a, b) { return a.pixel - b.pixel; });
    // Dark lines on a light picture, light ones on a dark picture; a
    // crossing is no darker than a line.
    var bg = p.background || [239, 239, 239];
    var light = 0.299 * bg[0] + 0.587 * bg[1] + 0.114 * bg[2] > 128;
    var ink = light ? 0 : 255;
    var c = g.getContext('2d');
    var lineImage = c.createImageData(w, h), d = lineImage.data;
    function fill(x0, y0, x1, y1, alpha) {
      for (var y = Math.max(0, y0); y < Math.min(h, y1); y++)
        for (var x = Math.max(0, x0); x < Math.min(w, x1); x++) {
          var i = (y * w + x) * 4;
          d[i] = d[i + 1] = d[i + 2] = ink;
          d[i + 3] = alpha;
        }
    }
    columns.forEach(function (m) { fill(m.pixel, 0, m.pixel + (m.axis ? 2 : 1), h, m.axis ? 170 : 80); });
    rows.forEach(function (m) { fill(0, m.pixel, w, m.pixel + (m.axis ? 2 : 1), m.axis ? 170 : 80); });
    c.putImageData(lineImage, 0, 0);
    // The numbers along the lower and left edges, each on a halo of the
    // background; one that would crowd the last is left out.
    c.font = '10px "DejaVu Sans", sans-serif';
    c.textBaseline = 'top';
    var metrics = c.measureText('0');
    var height = Math.ceil(metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent) || 12, gap = 2;
    function label(left, top, width, text) {
      c.fillStyle = 'rgba(' + bg[0] + ',' + bg[1] + ',' + bg[2] + ',' + 190 / 255 + ')';
      c.fillRect(left - 1, top, width + 2, height);
      c.fillStyle = 'rgba(' + ink + ',' + ink + ',' + ink + ',' + 230 / 255 + ')';
      c.fillText(text, left, top);
    }
    var bottomBand = height + gap, freeFrom = 0;
    columns.forEach(function (m) {
      var width = Math.ceil(c.measureText(m.label).width), left = m.pixel + gap;
      if (left >= freeFrom && left + width - 1 < w) {
        label(left, h - bottomBand, width, m.label);
        freeFrom = left + width - 1 + 3 * gap;
      }
    });
    var freeAbove = h - bottomBand - gap;
    rows.slice().reverse().forEach(function (m) {
      var width = Math.ceil(c.measureText(m.label).width), top = m.pixel - height;
      if (top + height - 1 < freeAbove && top >= 0) {
        label(gap, top, width, m.label);
        freeAbove = top - gap;
      }
    });
  }

  // The readout below and right of the pointer, turned to the other side
  // near the page's edge.
  function follow(p, event) {
    if (!p.readoutShown || !event) {
      if (readout) readout.hidden = true;
      return;
    }
    if (!readout) {
      readout = make('div', 'readout', document.body);
      readout.setAttribute('aria-live', 'off');
    }
    var r = p.canvas.getBoundingClientRect();
    var px = Math.floor((event.clientX - r.left) * p.width / r.width);
    var py = Math.floor((event.clientY - r.top) * p.height / r.height);
    if (px < 0 || py < 0 || px >= p.width || py >= p.height) { readout.hidden = true; return; }
    readout.textContent = ask('rt_web_readout', scaleArgs(p).concat([px, py]));
    readout.hidden = false;
    var x = event.clientX + 14, y = event.clientY + 18;
    if (x + readout.offsetWidth > window.innerWidth) x = event.clientX - 6 - readout.offsetWidth;
    if (y + readout.offsetHeight > window.innerHeight) y = event.clientY - 6 - readout.offsetHeight;
    readout.style.left = Math.max(0, x) + 'px';
    readout.style.top = Math.max(0, y) + 'px';
  }

  function shown(p, command) { return command === Command.grid ? !!p.gridShown : !!p.readoutShown; }

  function runCommand(command, p) {
    if (command === Command.save) savePicture(p);
    else if (command === Command.copy) copyPicture(p);
    else if (command === Command.print) printPicture(p);
    else if (command === Command.grid) { p.gridShown = !p.gridShown; drawGrid(p); }
    else if (command === Command.readout) { p.readoutShown = !p.readoutShown; follow(p, p.lastPointer); }
  }

  function closeMenu() {
    if (!menuBox) return;
    var back = menuBox.back;
    menuBox.remove();
    menuBox = null;
    if (back && back.isConnected) back.focus();
  }

  // The right button's menu: the same commands, names and keys.
  function openMenu(p, event) {
    event.preventDefault();
    closeMenu();
    var m = menuBox = make('div', 'picture-menu', document.body);
    m.setAttribute('role', 'menu');
    m.back = document.activeElement;
    var items = commandTable().map(function (c) {
      var item = make('button', null, m);
      item.type = 'button';
      item.tabIndex = -1;
      item.setAttribute('role', c.checkable ? 'menuitemcheckbox' : 'menuitem');
      if (c.checkable) item.setAttribute('aria-checked', String(shown(p, c.command)));
      make('span', 'text', item).textContent = c.text;
      make('span', 'key', item).textContent = c.shortcut;
      item.setAttribute('aria-keyshortcuts', c.shortcut.replace('Ctrl', 'Control'));
      item.addEventListener('click', function () { closeMenu(); runCommand(c.command, p); });
      return item;
    });
    m.addEventListener('keydown', function (e) {
      var at = items.indexOf(document.activeElement);
      if (e.key === 'Escape') { e.preventDefault(); closeMenu(); }
      else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        items[(at + (e.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length].focus();
      } else if (e.key === 'Tab') e.preventDefault();
    });
    m.style.left = Math.max(0, Math.min(event.clientX, window.innerWidth - m.offsetWidth)) + 'px';
    m.style.top = Math.max(0, Math.min(event.clientY, window.innerHeight - m.offsetHeight)) + 'px';
    items[0].focus();
  }

  document.addEventListener('pointerdown', function (event) {
    if (menuBox && !menuBox.contains(event.target)) closeMenu();
  }, true);

  // The commands' keys, in place of the browser's own (save the page,
  // print it); none while a dialog of the program's is up.
  document.addEventListener('keydown', function (event) {
    if (!heap || document.querySelector('.cover')) return;
    var c = commandTable().filter(function (c) { return matches(c.shortcut, event); })[0];
    if (!c) return;
    event.preventDefault();
    event.stopPropagation();
    closeMenu();
    var p = targetPicture();
    if (p) runCommand(c.command, p);
  }, true);

  // A canvas for the picture of that number: its tools, its name for
  // screen readers.
  function toolCanvas(number, parent, name) {
    var canvas = make('canvas', 'surface', parent);
    canvas.dataset.picture = number;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', name);
    attachCanvas(number, canvas);
    var p = pictures[number];
    p.grid = make('canvas', 'grid', parent);
    p.grid.hidden = true;
    p.grid.setAttribute('aria-hidden', 'true');
    canvas.addEventListener('pointerenter', function () { pointed = number; });
    canvas.addEventListener('pointerleave', function () {
      if (pointed === number) pointed = null;
      p.lastPointer = null;
      follow(p, null);
    });
    canvas.addEventListener('pointermove', function (event) {
      pointed = number;
      p.lastPointer = { clientX: event.clientX, clientY: event.clientY };
      follow(p, p.lastPointer);
    });
    // A picture box's menu comes by the keyboard's menu key too, when it has the focus.
    (parent.classList.contains('picture-frame') ? parent : canvas)
      .addEventListener('contextmenu', function (event) { openMenu(p, event); });
    return canvas;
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
    // Tab goes round the dialog's own field and buttons while it is up.
    box.addEventListener('keydown', function (event) {
      if (event.key !== 'Tab') return;
      var stops = Array.prototype.slice.call(box.querySelectorAll('input, button'));
      var at = stops.indexOf(document.activeElement);
      event.preventDefault();
      stops[(at + (event.shiftKey ? stops.length - 1 : 1) + (at < 0 && event.shiftKey ? 1 : 0)) % stops.length].focus();
    });
    return { cover: cover, box: box, body: body, buttons: buttons, back: document.activeElement };
  }

  // The dialog goes; the keyboard goes back to where it was on the form.
  function shut(m) {
    m.cover.remove();
    var active = document.querySelector('.form-window.active');
    var last = m.back && m.back.isConnected && m.back !== document.body ? m.back : active && active.lastFocus;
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
      programName = name;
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
      if (p.canvas) drawGrid(p);
    },

    // The picture's user coordinates and background (R, G, B, A bytes),
    // for its grid and readout.
    pictureScale: function (number, left, top, width, height, twips, background) {
      var p = pictures[number] || (pictures[number] = {});
      p.scale = { left: left, top: top, width: width, height: height, twips: twips };
      p.background = [background & 255, background >> 8 & 255, background >> 16 & 255];
      drawGrid(p);
      if (p.readoutShown && p.lastPointer) follow(p, p.lastPointer);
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
      toolCanvas(picture, forms[form].client, forms[form].element.dataset.caption);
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
      place(frameBox, left, top, width, height);
      toolCanvas(picture, frameBox, 'Рисунок');
      forms[form].controls[number] = frameBox;
    },

    addSlider: function (form, number, name, min, max, step, page, value, left, top, width, height) {
      var s = make('input', 'slider');
      s.type = 'range';
      s.dataset.name = name;
      s.min = Math.min(min, max);
      s.max = Math.max(min, max);
      s.step = step;
      s.value = value;
      place(s, left, top, width, height);
      s.addEventListener('input', function () { post(Input.sliderMoved, form, number, Number(s.value)); });
      // PageUp and PageDown move by the layout's large change, not the
      // browser's own tenth of the range.
      s.addEventListener('keydown', function (e) {
        var by = e.key === 'PageUp' ? page : e.key === 'PageDown' ? -page : 0;
        if (!by) return;
        e.preventDefault();
        var moved = Math.min(Number(s.max), Math.max(Number(s.min), Number(s.value) + by));
        if (moved === Number(s.value)) return;
        s.value = moved;
        post(Input.sliderMoved, form, number, moved);
      });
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
