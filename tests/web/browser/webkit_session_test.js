// The pupil's session in WebKitGTK (Safari's engine) with the mouse, through its WebDriver
// (WebKitWebDriver driving MiniBrowser) on a display of its own (Xvfb): the steps the Linux
// build played, against the class server; every probed screen must be the Linux build's pixel
// for pixel, and the class drive must end with exactly the Linux record and log line. (WebKit's driver turns touch actions into mouse events, so touch on
// WebKit is not tested here.)
//
//   node webkit_session_test.js SERVER WEB_FOLDER CURRICULUM REFERENCE_FOLDER
'use strict';
const assert = require('assert');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

const [server, webFolder, curriculum, reference] = process.argv.slice(2).map((a) => path.resolve(a));
const BROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

function stableColumns(line) { return line.split(',').slice(1, 6).join(','); }

// A display number no other X server holds.
function freeDisplay() {
  for (let n = 140 + (process.pid % 200); ; n++)
    if (!fs.existsSync('/tmp/.X' + n + '-lock') && !fs.existsSync('/tmp/.X11-unix/X' + n)) return n;
}

async function until(what, test, ms = 20000) {
  const start = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - start > ms) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function main() {
  const steps = JSON.parse(fs.readFileSync(path.join(reference, 'steps.json')));
  const shares = h.temporaryFolder('shares');
  fs.mkdirSync(path.join(shares, 'q'));
  const classServer = await h.startServer({ server, webFolder, curriculum, shares });
  const display = freeDisplay();
  const children = [];
  const start = (program, args, env) => {
    const child = spawn(program, args, { stdio: ['ignore', 'ignore', 'pipe'], env: Object.assign({}, process.env, env) });
    child.stderr.on('data', (text) => { if (process.env.MOJITAN_WEBKIT_LOG) process.stderr.write(text); });
    children.push(child);
    return child;
  };
  const home = h.temporaryFolder('webkit-home');
  let session = null, driverBase = null;
  const failures = [];
  try {
    start('Xvfb', [':' + display, '-screen', '0', '1024x768x24', '-nolisten', 'tcp']);
    await until('Xvfb', () => fs.existsSync('/tmp/.X11-unix/X' + display));
    const port = await new Promise((resolve) => {
      const probe = require('net').createServer();
      probe.listen(0, '127.0.0.1', () => { const p = probe.address().port; probe.close(() => resolve(p)); });
    });
    start('WebKitWebDriver', ['--port=' + port, '--host=127.0.0.1'],
          { DISPLAY: ':' + display, HOME: home, XDG_RUNTIME_DIR: home, WEBKIT_DISABLE_COMPOSITING_MODE: '1' });
    driverBase = 'http://127.0.0.1:' + port;
    const call = async (method, url, body) => {
      // Every call answers within a minute, or the test says which one did not.
      const answer = await fetch(driverBase + url, { method, headers: { 'Content-Type': 'application/json' },
                                                     body: body ? JSON.stringify(body) : undefined,
                                                     signal: AbortSignal.timeout(60000) })
        .catch((error) => { throw new Error(method + ' ' + url + ' had no answer: ' + error.message); });
      const json = await answer.json();
      if (!answer.ok) throw new Error(method + ' ' + url + ': ' + JSON.stringify(json.value));
      return json.value;
    };
    await until('WebKitWebDriver', async () => { try { await fetch(driverBase + '/status'); return true; } catch (e) { return false; } });
    const created = await call('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: BROWSER, args: ['--automation', '--geometry=800x700'] } } } });
    session = '/session/' + created.sessionId;
    // Room for the picture at its own size under the browser's bar and the page's, so that the
    // canvas holds the program's pixels one to one.
    await call('POST', session + '/window/rect', { width: 800, height: 820 });
    await call('POST', session + '/url', { url: classServer.pupilLink.replace(/^http:\/\/[^/]+\//, classServer.base) + '&pc=7' });
    const run = (script) => call('POST', session + '/execute/sync', { script, args: [] });
    const settle = async (minMs) => {
      const begun = Date.now();
      await until('the page to settle', async () => {
        const state = await run(`const w = window.Module && window.Module.mojitanWindow;
          if (!w || w.pace.presents === 0) return null;
          return { waiting: w.pace.waiting, queued: w.queued(), since: performance.now() - w.pace.lastPresent };`);
        return state && state.waiting && state.queued === 0 && state.since >= 250 && Date.now() - begun >= minMs;
      }, 60000);
    };
    await settle(0);
    assert.strictEqual(await run(`const c = document.getElementById('window'); return c.width + ' × ' + c.height;`), '800 × 600',
                       'the canvas holds the picture one to one');
    const origin = await run(`const b = document.getElementById('window').getBoundingClientRect();
                              return { left: b.left, top: b.top, scale: b.width / 800 };`);
    const at = (x, y) => ({ x: Math.round(origin.left + (x + 0.5) * origin.scale), y: Math.round(origin.top + (y + 0.5) * origin.scale) });
    const act = (actions) => call('POST', session + '/actions', { actions: [{ type: 'pointer', id: 'mouse',
      parameters: { pointerType: 'mouse' }, actions }] });
    for (const step of steps.steps) {
      if (step.action === 'click') {
        const p = at(step.x, step.y);
        await act([{ type: 'pointerMove', duration: 0, x: p.x, y: p.y }, { type: 'pointerDown', button: 0 },
                   { type: 'pause', duration: 40 }, { type: 'pointerUp', button: 0 }]);
      } else if (step.action === 'drag') {
        const moves = [];
        for (let i = 1; i <= 12; i++) {
          const p = at(Math.round(step.x + (step.x2 - step.x) * i / 12), Math.round(step.y + (step.y2 - step.y) * i / 12));
          moves.push({ type: 'pointerMove', duration: 10, x: p.x, y: p.y });
        }
        const a = at(step.x, step.y), b = at(step.x2 + 1, step.y2);
        await act([{ type: 'pointerMove', duration: 0, x: a.x, y: a.y }, { type: 'pointerDown', button: 0 },
                   { type: 'pause', duration: 60 }, ...moves, { type: 'pointerUp', button: 0 },
                   { type: 'pointerMove', duration: 0, x: b.x, y: b.y }]);
      } else if (step.action === 'probe') {
        // The screen exactly the Linux build's; a blinking one is looked at again for up to 3 s.
        const picture = h.readPng(path.join(reference, step.file));
        const begun = Date.now();
        let off, pixels;
        do {
          pixels = Buffer.from(await run(`const canvas = document.getElementById('window');
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let text = '';
            for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            return btoa(text);`), 'base64');
          off = h.differingPixels(pixels, picture);
        } while (off.count !== 0 && Date.now() - begun < 3000);
        if (off.count !== 0) {
          const size = await run(`const c = document.getElementById('window'); return c.width + ' × ' + c.height + ' (' + devicePixelRatio + ')';`);
          failures.push(step.file + ': ' + off.count + ' pixels of the canvas (' + size + ') differ from the Linux build, first ' +
                        JSON.stringify(off.first));
          if (process.env.MOJITAN_WEB_SNAPSHOTS)
            h.writePng(path.join(process.env.MOJITAN_WEB_SNAPSHOTS, 'webkit-' + step.file), pixels);
        }
        continue;
      } else {
        continue;
      }
      await settle(step.gap || 0);
    }
    await settle(300);
    assert.deepStrictEqual(failures, [], 'every probed screen is the Linux build\'s');
    const drive = path.join(shares, 'q', 'mjtn');
    assert.deepStrictEqual(fs.readFileSync(path.join(drive, '7.dat')), fs.readFileSync(path.join(reference, '7.dat')),
                           'the record on the class drive is the Linux build\'s');
    const log = fs.readFileSync(path.join(drive, 'log', '7.csv')).toString('latin1').split('\r\n');
    const linux = fs.readFileSync(path.join(reference, '7.csv')).toString('latin1').split('\r\n');
    assert.strictEqual(log.length, linux.length, 'as many log lines as the Linux build wrote');
    for (let i = 1; i < linux.length - 1; i++) assert.strictEqual(stableColumns(log[i]), stableColumns(linux[i]));
    console.log('pupil session in WebKitGTK by mouse: screens, record and log line as on Linux');
  } finally {
    if (session) await fetch(driverBase + session, { method: 'DELETE' }).catch(() => {});
    for (const child of children.reverse()) {
      if (child.exitCode === null) {
        const ended = new Promise((resolve) => child.on('exit', resolve));
        child.kill('SIGTERM');
        await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, 3000))]);
      }
    }
    await classServer.remove();
    fs.rmSync(shares, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  }
}

main().catch((error) => { console.error(error.stack || error); process.exit(1); });
