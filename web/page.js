// The window of Mojitan's pages: the program's 800 × 600 picture on a canvas scaled to the
// screen (4:3 kept, sharp at the device's pixel ratio), mouse, touch and pen by Pointer
// Events mapped back to the picture's pixels, and the waits the program yields to the
// browser in. The program (mojitan.js, built with emscripten) calls Module.mojitanWindow
// (shared/screen/backends/canvas_backend_web.cpp); this file starts it.
'use strict';

(function () {
  const WIDTH = 800, HEIGHT = 600;
  // Event types as the program numbers them (BackendEvent::Type).
  const MOVE = 0, PRESS = 1, RELEASE = 2, KEY = 3;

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

  function present(rgba) {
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
  function mapped(type, clientX, clientY, leftHeld) {
    const box = canvas.getBoundingClientRect();
    const dx = clientX - box.left, dy = clientY - box.top;
    const inside = dx >= 0 && dx < box.width && dy >= 0 && dy < box.height;
    const x = dx < 0 ? -1 : Math.floor(dx * WIDTH / box.width);
    const y = dy < 0 ? -1 : Math.floor(dy * HEIGHT / box.height);
    return { type, x, y, inside, leftHeld };
  }

  // One writing pointer at a time: from a press until its release, every other contact (a
  // palm resting beside the pen, a second finger) is ignored.
  let writer = null;
  let firstTouchSeen = false;

  function onPointerDown(e) {
    e.preventDefault();
    if (writer !== null) return;
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    if (!firstTouchSeen && e.pointerType !== 'mouse') {
      firstTouchSeen = true;
      requestFullScreen();
    }
    writer = e.pointerId;
    try { canvas.setPointerCapture(e.pointerId); } catch (error) { /* the pointer is gone already */ }
    push(mapped(MOVE, e.clientX, e.clientY, false));
    push(mapped(PRESS, e.clientX, e.clientY, true));
  }

  function onPointerMove(e) {
    if (writer !== null && e.pointerId !== writer) return;
    if (writer === null && e.pointerType === 'touch') return;
    const held = writer !== null;
    // Every point of a fast stroke, not only the last one of the frame.
    const points = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : [];
    if (points.length === 0) push(mapped(MOVE, e.clientX, e.clientY, held));
    for (const p of points) push(mapped(MOVE, p.clientX, p.clientY, held));
  }

  function onPointerUp(e) {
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
    return new Promise((resolve) => {
      const done = () => { clearTimeout(timer); wake = null; resolve(); };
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
    present, take: () => queue.shift(), waitForInput, sleep, yieldOnce, showMessage, setStatus,
  };

  const driveLetter = /^[a-z]$/.test(classLetter) ? classLetter : '';
  window.Module = {
    mojitanWindow,
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    preRun: [() => {
      const FS = Module.FS;
      // This page's settings, as a PC's settings file has them: the class's drive letter,
      // the PC number of the link, the drives under /drives.
      FS.mkdirTree('/etc/mojitan');
      FS.mkdirTree('/drives');
      let settings = 'drive_root = /drives\n';
      if (driveLetter) settings += 'drive = ' + driveLetter.toUpperCase() + '\n';
      if (/^([1-9]|[1-3][0-9]|40)$/.test(pcNumber)) settings += 'pc = ' + pcNumber + '\n';
      FS.writeFile('/etc/mojitan/mojitan.conf', settings);
      Module.ENV.MOJITAN_CURRICULUM = '/curriculum';
      Module.ENV.MOJITAN_HOST_NAME = 'web';
    }],
    onRuntimeInitialized: () => { setTimeout(() => Module.callMain([]), 0); },
    onExit: (status) => {
      window.mojitanExitStatus = status;
      showMessage(document.title, status === 0 ? 'おわりました。このページを閉じてください。'
                                               : 'プログラムが止まりました。ページを読み込みなおしてください。');
    },
  };
})();
