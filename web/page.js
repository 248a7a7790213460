// The window of Mojitan's pages: the program's 800 × 600 picture on a canvas scaled to the
// screen (4:3 kept, sharp at the device's pixel ratio), mouse, touch and pen by Pointer
// Events mapped back to the picture's pixels, and the waits the program yields to the
// browser in. The program (mojitan.js, built with emscripten) calls Module.mojitanWindow
// (shared/screen/backends/canvas_backend_web.cpp); this file starts it.
'use strict';

(function () {
  const WIDTH = 800, HEIGHT = 600;
  // Event types as the program numbers them (BackendEvent::Type).
  const MOVE = 0, PRESS = 1, RELEASE = 2, TOUCH_DOWN = 3, TOUCH_MOVE = 4, TOUCH_UP = 5, KEY = 6;

  const canvas = document.getElementById('window');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const program = document.body.dataset.program;

  // --- the link: #class=q&key=…&pc=7 --------------------------------------------------------
  const link = new URLSearchParams(location.hash.slice(1));
  const classLetter = (link.get('class') || '').toLowerCase();
  const pcNumber = link.get('pc') || '';

  // --- the picture --------------------------------------------------------------------------
  const frame = document.createElement('canvas');  // the picture at its own size
  frame.width = WIDTH;
  frame.height = HEIGHT;
  const frameContext = frame.getContext('2d');
  const frameImage = frameContext.createImageData(WIDTH, HEIGHT);
  const context = canvas.getContext('2d', { alpha: false });
  let view = { left: 0, top: 0, width: WIDTH, height: HEIGHT };

  // As large as the stage allows with 4:3 kept, centred; the canvas's own pixels are the
  // device's, and the picture is scaled to them without smoothing.
  function layOut() {
    const box = stage.getBoundingClientRect();
    let width = box.width, height = width * HEIGHT / WIDTH;
    if (height > box.height) {
      height = box.height;
      width = height * WIDTH / HEIGHT;
    }
    const ratio = window.devicePixelRatio || 1;
    // Whole device pixels, so the picture's edge falls on one.
    width = Math.max(1, Math.floor(width * ratio)) / ratio;
    height = Math.max(1, Math.floor(height * ratio)) / ratio;
    view = { left: Math.floor((box.width - width) / 2), top: Math.floor((box.height - height) / 2), width, height };
    canvas.style.left = view.left + 'px';
    canvas.style.top = view.top + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    paint();
  }

  function paint() {
    context.imageSmoothingEnabled = false;
    if (canvas.width === WIDTH && canvas.height === HEIGHT) context.putImageData(frameImage, 0, 0);
    else context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }

  // What the tests (and a curious teacher in the console) can see of the program's pace.
  const pace = { presents: 0, lastPresent: 0, waiting: false };
  function present(rgba) {
    pace.presents += 1;
    pace.lastPresent = performance.now();
    frameImage.data.set(rgba);
    if (canvas.width !== WIDTH || canvas.height !== HEIGHT) frameContext.putImageData(frameImage, 0, 0);
    paint();
  }

  // --- input --------------------------------------------------------------------------------
  const queue = [];
  let wake = null;
  function push(event) {
    queue.push(event);
    if (wake) wake();
  }

  // A page position in the picture's pixels, and whether it lies on the picture.
  function mapped(type, clientX, clientY, leftHeld, contact = 0) {
    const box = canvas.getBoundingClientRect();
    const dx = clientX - box.left, dy = clientY - box.top;
    const inside = dx >= 0 && dx < box.width && dy >= 0 && dy < box.height;
    const x = dx < 0 ? -1 : Math.floor(dx * WIDTH / box.width);
    const y = dy < 0 ? -1 : Math.floor(dy * HEIGHT / box.height);
    return { type, x, y, inside, leftHeld, contact };
  }

  // A mouse and a pen are the pointer: from a press until its release the other is ignored.
  // Each finger is a contact of its own, passed on as it is: the program's Screen chooses which
  // contact writes (the first finger; in the writing area the one near the stroke's start; a
  // hand resting elsewhere ignored; no finger while the mouse button or the pen is down).
  let writer = null;
  let firstTouchSeen = false;
  const fingers = new Set();

  function pointsOf(e) {
    // Every point of a fast stroke, not only the last one of the frame.
    const points = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : [];
    return points.length > 0 ? points : [e];
  }

  function onPointerDown(e) {
    e.preventDefault();
    if (!firstTouchSeen && e.pointerType !== 'mouse') {
      firstTouchSeen = true;
      requestFullScreen();
    }
    try { canvas.setPointerCapture(e.pointerId); } catch (error) { /* the pointer is gone already */ }
    if (e.pointerType === 'touch') {
      fingers.add(e.pointerId);
      push(mapped(TOUCH_DOWN, e.clientX, e.clientY, false, e.pointerId));
      return;
    }
    if (writer !== null) return;
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    writer = e.pointerId;
    push(mapped(MOVE, e.clientX, e.clientY, false));
    push(mapped(PRESS, e.clientX, e.clientY, true));
  }

  function onPointerMove(e) {
    if (e.pointerType === 'touch') {
      if (!fingers.has(e.pointerId)) return;
      for (const p of pointsOf(e)) push(mapped(TOUCH_MOVE, p.clientX, p.clientY, false, e.pointerId));
      return;
    }
    if (writer !== null && e.pointerId !== writer) return;
    const held = writer !== null;
    for (const p of pointsOf(e)) push(mapped(MOVE, p.clientX, p.clientY, held));
  }

  function onPointerUp(e) {
    if (e.pointerType === 'touch') {
      if (!fingers.delete(e.pointerId)) return;
      e.preventDefault();
      push(mapped(TOUCH_UP, e.clientX, e.clientY, false, e.pointerId));
      return;
    }
    if (e.pointerId !== writer) return;
    e.preventDefault();
    writer = null;
    push(mapped(MOVE, e.clientX, e.clientY, true));
    push(mapped(RELEASE, e.clientX, e.clientY, false));
  }

  canvas.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointermove', onPointerMove);
  canvas.addEventListener('pointerup', onPointerUp);
  canvas.addEventListener('pointercancel', onPointerUp);
  // The margins beside the picture are the window too (a mouse there is outside the picture).
  stage.addEventListener('pointerdown', (e) => { if (e.target === stage) onPointerDown(e); });
  stage.addEventListener('pointermove', (e) => { if (e.target === stage) onPointerMove(e); });
  stage.addEventListener('pointerup', (e) => { if (e.target === stage) onPointerUp(e); });
  window.addEventListener('keydown', (e) => {
    if (e.repeat || e.target instanceof HTMLButtonElement) return;
    push({ type: KEY, x: 0, y: 0, inside: false, leftHeld: false });
  });
  for (const name of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'dblclick'])
    document.addEventListener(name, (e) => e.preventDefault());
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', layOut);
  document.addEventListener('webkitfullscreenchange', layOut);

  function requestFullScreen() {
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement || document.webkitFullscreenElement) return;
    try {
      const done = request.call(root);
      if (done && done.catch) done.catch(() => {});
    } catch (error) { /* not allowed here: the page stays as it is */ }
  }
  document.getElementById('fullscreen').addEventListener('click', requestFullScreen);

  // --- the waits ----------------------------------------------------------------------------
  function waitForInput(millis) {
    if (queue.length > 0) return Promise.resolve();
    pace.waiting = true;
    return new Promise((resolve) => {
      const done = () => { clearTimeout(timer); wake = null; pace.waiting = false; resolve(); };
      const timer = setTimeout(done, millis);
      wake = done;
    });
  }
  function sleep(millis) { return new Promise((resolve) => setTimeout(resolve, millis)); }
  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const resolve = yielded.shift(); if (resolve) resolve(); };
  function yieldOnce() { return new Promise((resolve) => { yielded.push(resolve); channel.port2.postMessage(0); }); }

  // --- messages -----------------------------------------------------------------------------
  function showMessage(title, text) {
    return new Promise((resolve) => {
      const box = document.createElement('div');
      box.className = 'message';
      box.setAttribute('role', 'alertdialog');
      const inner = document.createElement('div');
      const heading = document.createElement('h1');
      heading.textContent = title;
      const body = document.createElement('pre');
      body.textContent = text;
      const ok = document.createElement('button');
      ok.type = 'button';
      ok.textContent = 'OK';
      ok.addEventListener('click', () => { box.remove(); resolve(); });
      inner.append(heading, body, ok);
      box.append(inner);
      document.body.append(box);
    });
  }
  function setStatus(text) { statusLine.textContent = text; }

  // --- the program --------------------------------------------------------------------------
  const mojitanWindow = {
    open(caption) {
      document.title = caption;
      document.getElementById('caption').textContent = caption;
      document.getElementById('loading').remove();
      layOut();
      return true;
    },
    present, take: () => queue.shift(), queued: () => queue.length, pace, waitForInput, sleep, yieldOnce, showMessage, setStatus,
  };

  // --- the class server ---------------------------------------------------------------------
  // The class share of the page (shared/files/class_server_web.h). Each call answers 0 when
  // the server confirmed, else the failure code of its answer: the code the server names
  // (Mojitan-Failure), else one for its status, 72 when it cannot be reached.
  // Kept for practice without the server where the origin allows a service worker.
  if (window.isSecureContext && 'serviceWorker' in navigator)
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no service worker:', error.message));

  const driveLetter = /^[a-z]$/.test(classLetter) ? classLetter : '';
  const classKey = link.get('key') || '';
  const apiBase = 'api/v1/classes/' + driveLetter;
  const ANSWER_WAIT_MS = 15000;
  // The line ids of this page: its own random part, then the line's digest, so that a line
  // sent again (its answer lost) is the same line to the server.
  const pageSession = Array.from(crypto.getRandomValues(new Uint8Array(12)),
                                 (b) => 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_'[b & 63]).join('');
  function digest(bytes) {
    // Two 32-bit FNV-1a sums of different seeds: 16 hex digits.
    let a = 0x811c9dc5, b = 0x01000193 ^ 0x5bd1e995;
    for (const byte of bytes) {
      a = Math.imul(a ^ byte, 0x01000193) >>> 0;
      b = Math.imul(b ^ byte, 0x01000193) >>> 0;
      b = (b ^ (b >>> 13)) >>> 0;
    }
    return a.toString(16).padStart(8, '0') + b.toString(16).padStart(8, '0');
  }
  function codeForStatus(status) {
    if (status === 403) return 75;
    if (status === 404 || status === 503 || status === 502 || status === 504) return 72;
    return 27;
  }
  let unsavedSince = null;
  async function ask(method, path, body, headers) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), ANSWER_WAIT_MS);
    try {
      const answer = await fetch(apiBase + path, {
        method, body, cache: 'no-store', credentials: 'omit', signal: abort.signal,
        headers: Object.assign({ Authorization: 'Bearer ' + classKey }, headers || {}),
      });
      if (answer.status === 200 || answer.status === 204) return 0;
      const named = parseInt(answer.headers.get('Mojitan-Failure') || '', 10);
      return named > 0 ? named : codeForStatus(answer.status);
    } catch (error) {
      return 72;
    } finally {
      clearTimeout(timer);
    }
  }
  // The server's trouble shown in the page's bar while it lasts (the program's own notice
  // says the same over the writing area, with what it keeps): cleared by the next answer.
  function answered(code) {
    if (code === 0) {
      unsavedSince = null;
      setStatus('');
    } else {
      if (unsavedSince === null) unsavedSince = Date.now();
      setStatus(code === 72 ? '先生のコンピューターにつながりません（番号 72）。つながったら、けっかをほぞんします。'
                            : 'けっかをほぞんできません（番号 ' + code + '）。先生にしらせてください。');
    }
    return code;
  }
  // The teacher's page: the table in one answer, and the printout's PDF in the print dialog.
  async function fetchRecords(into) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), ANSWER_WAIT_MS);
    try {
      const answer = await fetch(apiBase + '/records', { cache: 'no-store', credentials: 'omit', signal: abort.signal,
                                                          headers: { Authorization: 'Bearer ' + classKey } });
      if (answer.status !== 200) return answered(parseInt(answer.headers.get('Mojitan-Failure') || '', 10) || codeForStatus(answer.status));
      const table = new Uint8Array(await answer.arrayBuffer());
      if (table.length !== 240) return answered(27);
      into.set(table);
      return answered(0);
    } catch (error) {
      return answered(72);
    } finally {
      clearTimeout(timer);
    }
  }
  async function openDocument(name, query) {
    let answer;
    try {
      answer = await fetch(apiBase + '/' + name + '?' + query, { cache: 'no-store', credentials: 'omit',
                                                                  headers: { Authorization: 'Bearer ' + classKey } });
    } catch (error) {
      return 72;
    }
    if (answer.status !== 200) return parseInt(answer.headers.get('Mojitan-Failure') || '', 10) || codeForStatus(answer.status);
    const url = URL.createObjectURL(await answer.blob());
    mojitanWindow.lastDocument = { name, query, url };
    return url;
  }
  // A browser prints only through its dialog: the PDF in a frame of its own, printed from there.
  async function printPrintout(kanji) {
    const url = await openDocument('printout.pdf', 'kanji=' + encodeURIComponent(kanji));
    if (typeof url === 'number') return url;
    const frame = document.createElement('iframe');
    frame.className = 'printout';
    frame.style.cssText = 'position:fixed; width:1px; height:1px; left:-10px; top:-10px; border:0';
    frame.addEventListener('load', () => {
      try { frame.contentWindow.focus(); frame.contentWindow.print(); } catch (error) { window.open(url, '_blank'); }
    });
    frame.src = url;
    document.body.append(frame);
    return 0;
  }
  const teacherPage = program === 'mojitan-teacher';
  const mojitanClassServer = {
    letter: driveLetter,
    teacher: teacherPage,
    fetchRecords, printPrintout, openDocument,
    status: async () => answered(await ask('GET', '/status')),
    putRecord: async (pc, bytes) => answered(await ask('PUT', '/records/' + pc, bytes,
                                                     { 'Content-Type': 'application/octet-stream' })),
    postLogLine: async (pc, bytes) => answered(await ask('POST', '/logs/' + pc, bytes, {
      'Content-Type': 'text/csv; charset=Shift_JIS', 'Mojitan-Line-Id': pageSession + '-' + digest(bytes),
    })),
  };
  // The teacher's page offers the practice sheets of a category and today's lesson report as
  // the class server's PDFs (mojitan-print's and mojitan-report's own pages), in a tab of their own.
  async function offerDocument(name, query) {
    const opened = window.open('', '_blank');
    const url = await openDocument(name, query);
    if (typeof url === 'number') {
      if (opened) opened.close();
      setStatus('PDF を作れませんでした（番号 ' + url + '）。');
      return;
    }
    if (opened) opened.location = url;
    else location.assign(url);
  }
  const sheets = document.getElementById('sheets');
  if (sheets) {
    const choice = document.getElementById('sheet-category');
    sheets.addEventListener('click', () => offerDocument('sheets.pdf', 'category=' + encodeURIComponent(choice.value)));
    document.getElementById('report').addEventListener('click', () => offerDocument('report.pdf', ''));
    // The categories of the curriculum, as the program reads them (種類.txt, CP932).
    mojitanWindow.fillCategories = () => {
      try {
        const text = new TextDecoder('shift_jis').decode(Module.FS.readFile('/curriculum/種類.txt'));
        for (const name of text.split(/\r?\n/).map((line) => line.trim()).filter((line) => line !== '')) {
          const option = document.createElement('option');
          option.textContent = name;
          choice.append(option);
        }
      } catch (error) { /* no list: the program itself says so */ }
    };
  }

  // Closing the page while the server is not answering (a result may be held) asks first.
  window.addEventListener('beforeunload', (e) => {
    if (unsavedSince !== null) { e.preventDefault(); e.returnValue = ''; }
  });

  window.Module = {
    mojitanWindow,
    mojitanClassServer,
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    preRun: [() => {
      const FS = Module.FS;
      // This page's settings, as a PC's settings file has them: the class's drive letter,
      // the PC number of the link, the drives under /drives.
      FS.mkdirTree('/etc/mojitan');
      FS.mkdirTree('/drives');
      if (driveLetter) FS.mkdirTree('/drives/' + driveLetter);
      let settings = 'drive_root = /drives\n';
      if (driveLetter) settings += 'drive = ' + driveLetter.toUpperCase() + '\n';
      if (/^([1-9]|[1-3][0-9]|40)$/.test(pcNumber)) settings += 'pc = ' + pcNumber + '\n';
      FS.writeFile('/etc/mojitan/mojitan.conf', settings);
      Module.ENV.MOJITAN_CURRICULUM = '/curriculum';
      Module.ENV.MOJITAN_HOST_NAME = 'web';
    }],
    onRuntimeInitialized: () => {
      if (mojitanWindow.fillCategories) mojitanWindow.fillCategories();
      setTimeout(() => Module.callMain([]), 0);
    },
    onExit: (status) => {
      window.mojitanExitStatus = status;
      showMessage(document.title, status === 0 ? 'おわりました。このページを閉じてください。'
                                               : 'プログラムが止まりました。ページを読み込みなおしてください。');
    },
  };
})();
