// What the browser tests share: the class server (mojitan-server),
// Debian's chromium through puppeteer-core (it downloads no browser), a page's pace, input by
// DevTools (touch, pen and mouse as real Pointer Events), the canvas's pixels and PNG files.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const WIDTH = 800, HEIGHT = 600;

function temporaryFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'mojitan-web-' + name + '-'));
}

// A free port on loopback (for a server started, stopped and started again on the same one).
function freePort() {
  return new Promise((resolve) => {
    const probe = require('net').createServer();
    probe.listen(0, '127.0.0.1', () => { const port = probe.address().port; probe.close(() => resolve(port)); });
  });
}

// The class server (build/bin/mojitan-server) on loopback, serving the web build, the
// curriculum and class Q under `shares`, with keys of its own; its pupil and teacher links.
async function startServer({ server, webFolder, curriculum, shares, port }) {
  const folder = temporaryFolder('server');
  port = port || await freePort();
  const config = path.join(folder, 'server.conf');
  fs.writeFileSync(config, ['share_root = ' + shares, 'classes = q', 'listen = 127.0.0.1', 'port = ' + port,
                            'web_folder = ' + webFolder, 'curriculum = ' + curriculum,
                            'keys_file = ' + path.join(folder, 'keys.conf')].join('\n') + '\n');
  const run = (args) => require('child_process').execFileSync(server, ['--config', config].concat(args)).toString();
  run(['--generate-keys']);
  const [pupilLink, teacherLink] = run(['--links', 'q']).trim().split('\n');
  const handle = {
    port, pupilLink, teacherLink, folder,
    base: 'http://127.0.0.1:' + port + '/',
    key: (link) => new URLSearchParams(link.split('#')[1]).get('key'),
    async start() {
      const child = spawn(server, ['--config', config], { stdio: ['ignore', 'ignore', 'pipe'] });
      child.stderr.on('data', (text) => { if (process.env.MOJITAN_SERVER_LOG) process.stderr.write(text); });
      handle.child = child;
      for (let tries = 0; ; tries++) {
        try {
          await fetch(handle.base);
          return;
        } catch (error) {
          if (child.exitCode !== null || tries > 200) throw new Error('the class server did not start');
          await new Promise((resolve) => setTimeout(resolve, 25));
        }
      }
    },
    stop() {
      const child = handle.child;
      handle.child = null;
      if (!child || child.exitCode !== null) return Promise.resolve();
      return new Promise((resolve) => { child.on('exit', resolve); child.kill('SIGTERM'); });
    },
    async remove() {
      await handle.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
  await handle.start();
  return handle;
}

// Chromium as the tests run it: headless, nothing of its own on the network, a fresh profile.
async function launchBrowser() {
  const profile = temporaryFolder('profile');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                '--disable-features=Translate,MediaRouter', '--force-device-scale-factor=1'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.MOJITAN_CHROMIUM || '/usr/bin/chromium',
                                           headless: true, args, userDataDir: profile });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// A page at the program's own size (the bar above the canvas), waited for until the program
// shows its first picture and waits for input.
async function openPage(browser, url, { touch = false } = {}) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  page.on('console', (message) => { if (message.type() === 'error') console.error('page:', message.text()); });
  await page.setViewport({ width: WIDTH, height: HEIGHT + 36, deviceScaleFactor: 1, hasTouch: touch });
  await page.goto(url);
  await settle(page, 0, 60000);
  return page;
}

// Until the program has waited for input with nothing queued and presented nothing new for
// quietMs, and at least minMs have passed.
async function settle(page, minMs = 0, timeoutMs = 30000, quietMs = 250) {
  const start = Date.now();
  for (;;) {
    const state = await page.evaluate(() => {
      const w = window.Module && window.Module.mojitanWindow;
      if (!w || w.pace.presents === 0) return null;
      return { waiting: w.pace.waiting, queued: w.queued(), sincePresent: performance.now() - w.pace.lastPresent };
    });
    const elapsed = Date.now() - start;
    if (state && state.waiting && state.queued === 0 && state.sincePresent >= quietMs && elapsed >= minMs) return;
    if (elapsed > timeoutMs) throw new Error('the page did not settle: ' + JSON.stringify(state));
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Where the canvas lies in the page: a picture pixel's centre in page coordinates.
async function canvasOrigin(page) {
  return page.evaluate(() => {
    const box = document.getElementById('window').getBoundingClientRect();
    return { left: box.left, top: box.top, scale: box.width / 800 };
  });
}

// One writing contact of a kind ('touch', 'pen', 'mouse') through DevTools input.
class Contact {
  constructor(page, cdp, kind, origin, id = 1) {
    Object.assign(this, { page, cdp, kind, origin, id });
  }
  at(x, y) { return { x: this.origin.left + (x + 0.5) * this.origin.scale, y: this.origin.top + (y + 0.5) * this.origin.scale }; }
  async send(type, x, y) {
    const p = this.at(x, y);
    if (this.kind === 'touch') {
      const kinds = { down: 'touchStart', move: 'touchMove', up: 'touchEnd' };
      const points = type === 'up' ? [] : [{ x: p.x, y: p.y, id: this.id, radiusX: 4, radiusY: 4, force: 1 }];
      const others = (this.others || []).map((o) => ({ x: o.x, y: o.y, id: o.id, radiusX: 20, radiusY: 20, force: 1 }));
      await this.cdp.send('Input.dispatchTouchEvent', { type: kinds[type], touchPoints: points.concat(others) });
    } else {
      const kinds = { down: 'mousePressed', move: 'mouseMoved', up: 'mouseReleased', hover: 'mouseMoved' };
      const held = type === 'down' || type === 'move';
      await this.cdp.send('Input.dispatchMouseEvent', {
        type: kinds[type], x: p.x, y: p.y, button: type === 'hover' ? 'none' : 'left', buttons: held ? 1 : 0,
        clickCount: type === 'down' || type === 'up' ? 1 : 0, pointerType: this.kind,
      });
    }
  }
  async tap(x, y) {
    if (this.kind !== 'touch') await this.send('hover', x, y);
    await this.send('down', x, y);
    await new Promise((resolve) => setTimeout(resolve, 40));
    await this.send('up', x, y);
  }
  // Pressed at (x1, y1), moved in steps to (x2, y2), let go there.
  async drag(x1, y1, x2, y2, steps = 12) {
    if (this.kind !== 'touch') await this.send('hover', x1, y1);
    await this.send('down', x1, y1);
    await new Promise((resolve) => setTimeout(resolve, 60));
    for (let i = 1; i <= steps; i++)
      await this.send('move', Math.round(x1 + (x2 - x1) * i / steps), Math.round(y1 + (y2 - y1) * i / steps));
    await new Promise((resolve) => setTimeout(resolve, 30));
    await this.send('up', x2, y2);
    if (this.kind !== 'touch') await this.send('hover', x2 + 1, y2);
  }
}

async function contact(page, kind) {
  const cdp = await page.createCDPSession();
  return new Contact(page, cdp, kind, await canvasOrigin(page));
}

// The canvas's pixels as RGBA.
async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('window');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// An 8-bit RGB or RGBA PNG (as the Linux build's snapshots are written) as RGBA.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const chunk = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      if (chunk[8] !== 8 || chunk[12] !== 0 || (chunk[9] !== 2 && chunk[9] !== 6)) throw new Error(file + ': not 8-bit RGB');
      channels = chunk[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 0xff;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = row[x * channels];
      out[(y * width + x) * 4 + 1] = row[x * channels + 1];
      out[(y * width + x) * 4 + 2] = row[x * channels + 2];
      out[(y * width + x) * 4 + 3] = 255;
    }
    [previous, row] = [row, previous];
  }
  return { width, height, rgba: out };
}

// An RGBA picture as an RGB PNG (to look at what the page showed).
function writePng(file, rgba, width = WIDTH, height = HEIGHT) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8), tail = Buffer.alloc(4);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const raw = Buffer.alloc(height * (width * 3 + 1));
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++)
      for (let c = 0; c < 3; c++) raw[y * (width * 3 + 1) + 1 + x * 3 + c] = rgba[(y * width + x) * 4 + c];
  fs.writeFileSync(file, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// How many pixels differ in colour (count), how many of them by more than one level in a
// channel (far), and the first few of them.
function differingPixels(rgba, picture) {
  let count = 0, far = 0, first = null;
  for (let i = 0; i < WIDTH * HEIGHT; i++) {
    const o = i * 4;
    if (rgba[o] !== picture.rgba[o] || rgba[o + 1] !== picture.rgba[o + 1] || rgba[o + 2] !== picture.rgba[o + 2]) {
      if (Math.max(Math.abs(rgba[o] - picture.rgba[o]), Math.abs(rgba[o + 1] - picture.rgba[o + 1]),
                   Math.abs(rgba[o + 2] - picture.rgba[o + 2])) > 1) far++;
      if (count < 8) first = (first || []).concat({ x: i % WIDTH, y: Math.floor(i / WIDTH), page: [rgba[o], rgba[o + 1], rgba[o + 2]],
                            linux: [picture.rgba[o], picture.rgba[o + 1], picture.rgba[o + 2]] });
      count++;
    }
  }
  return { count, far, first };
}

// The canvas compared with a picture of the Linux build. A screen with something blinking
// shows the picture only half of the time: it is looked at again for up to `withinMs`.
async function compareCanvas(page, picture, withinMs = 3000) {
  const start = Date.now();
  let best = null, pixels = null;
  for (;;) {
    const now = await canvasPixels(page);
    const off = differingPixels(now, picture);
    if (!best || off.far < best.far || (off.far === best.far && off.count < best.count)) {
      best = off;
      pixels = now;
    }
    if (best.count === 0 || Date.now() - start > withinMs) return Object.assign(best, { pixels });
    await new Promise((resolve) => setTimeout(resolve, 40));
  }
}

module.exports = { WIDTH, HEIGHT, temporaryFolder, startServer, launchBrowser, openPage, settle, contact, canvasOrigin, canvasPixels,
                   readPng, writePng, differingPixels, compareCanvas };
