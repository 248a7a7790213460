// The web build measured side by side with a browser stroke-order quiz (hanzi-writer in quiz
// mode, the character 右), in one run of one headless Chromium: what each transfers, when its
// first picture stands, how soon a pointer's input changes pixels, what it costs idle, and its
// memory. A benchmark, not a test: it prints a table (docs/PERFORMANCE.md has the figures).
//
//   node web_benchmark.js SERVER WEB_FOLDER CURRICULUM REFERENCE_FOLDER [IDLE_SECONDS]
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const h = require('../browser/harness');

const [server, webFolder, curriculum, reference] = process.argv.slice(2, 6).map((a) => path.resolve(a));
const idleSeconds = Number(process.argv[6] || 10);
const modules = process.env.MOJITAN_BENCHMARK_MODULES || path.join(__dirname, 'node_modules');

// The quiz's page, its library and its character's data, served compressed as ours are.
function quizServer() {
  const files = {
    '/quiz.html': ['text/html; charset=utf-8', `<!DOCTYPE html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>quiz</title></head>
<body style="margin:0"><div id="quiz" style="touch-action:none"></div><script src="hanzi-writer.min.js"></script><script>
window.firstPicture = null;
const target = document.getElementById('quiz');
new MutationObserver(() => { if (window.firstPicture === null && target.querySelector('svg path'))
  requestAnimationFrame(() => { window.firstPicture = performance.now(); }); })
  .observe(target, { subtree: true, childList: true, attributes: true });
const writer = HanziWriter.create('quiz', '右', { width: 600, height: 600, padding: 20, showCharacter: false,
  showOutline: true, charDataLoader: (c, done) => fetch(c + '.json').then((r) => r.json()).then(done) });
writer.quiz();
</script></body></html>`],
    '/hanzi-writer.min.js': ['text/javascript', fs.readFileSync(path.join(modules, 'hanzi-writer/dist/hanzi-writer.min.js'))],
    '/%E5%8F%B3.json': ['application/json', fs.readFileSync(path.join(modules, 'hanzi-writer-data/右.json'))],
  };
  const quiz = http.createServer((request, response) => {
    const file = files[request.url];
    if (!file) { response.writeHead(404); return response.end(); }
    const gzip = /gzip/.test(request.headers['accept-encoding'] || '');
    const body = gzip ? zlib.gzipSync(file[1]) : Buffer.from(file[1]);
    response.writeHead(200, Object.assign({ 'Content-Type': file[0], 'Cache-Control': 'no-cache' },
                                          gzip ? { 'Content-Encoding': 'gzip' } : {}));
    response.end(body);
  });
  return new Promise((resolve) => quiz.listen(0, '127.0.0.1', () => resolve(quiz)));
}

// Bytes over the wire for a page's load (compressed sizes, headers included).
async function transferred(page, load) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await load();
  await new Promise((resolve) => setTimeout(resolve, 500));
  return { bytes, cdp };
}

// CPU used by the page's main thread (tasks) per second of wall time while nobody touches it.
async function idleCpu(cdp, seconds) {
  await cdp.send('Performance.enable');
  const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const before = await metric('TaskDuration');
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return (await metric('TaskDuration') - before) / seconds;
}

async function heap(cdp) {
  const metrics = (await cdp.send('Performance.getMetrics')).metrics;
  return metrics.find((m) => m.name === 'JSHeapUsedSize').value;
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measureOurs(browser) {
  const shares = h.temporaryFolder('bench-shares');
  fs.mkdirSync(path.join(shares, 'q'));
  const classServer = await h.startServer({ server, webFolder, curriculum, shares });
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 636, deviceScaleFactor: 1 });
  // The time of every present, in the page's clock, for the input → pixel figures.
  await page.evaluateOnNewDocument(() => {
    window.presentTimes = [];
    const watch = setInterval(() => {
      const w = window.Module && window.Module.mojitanWindow;
      if (!w) return;
      clearInterval(watch);
      const present = w.present;
      w.present = (rgba) => { present(rgba); window.presentTimes.push(performance.now()); };
    }, 1);
  });
  const { bytes, cdp } = await transferred(page, () =>
    page.goto(classServer.pupilLink.replace(/^http:\/\/[^/]+\//, classServer.base) + '&pc=7'));
  await h.settle(page, 0, 60000);
  const firstPicture = await page.evaluate(() => window.presentTimes[0]);
  // Release of a traced stroke → the judged stroke's first pixels, over the session's strokes.
  const steps = JSON.parse(fs.readFileSync(path.join(reference, 'steps.json'))).steps;
  const pointer = await h.contact(page, 'mouse');
  const latencies = [];
  for (const step of steps) {
    pointer.origin = await h.canvasOrigin(page);
    if (step.action === 'click') await pointer.tap(step.x, step.y);
    else if (step.action !== 'drag') continue;
    else {
      await page.evaluate(() => {
        window.releaseAt = null;
        document.getElementById('window').addEventListener('pointerup', (e) => { window.releaseAt = performance.now(); }, { once: true });
      });
      await pointer.drag(step.x, step.y, step.x2, step.y2);
      await h.settle(page, 0);
      const latency = await page.evaluate(() => {
        const after = window.presentTimes.find((t) => t >= window.releaseAt);
        return after === undefined ? null : after - window.releaseAt;
      });
      if (latency !== null) latencies.push(latency);
      continue;
    }
    await h.settle(page, step.gap || 0);
  }
  const idle = await idleCpu(cdp, idleSeconds);
  const jsHeap = await heap(cdp);
  const wasm = await page.evaluate(() => window.Module.HEAPU8.length);
  await page.close();
  await classServer.remove();
  fs.rmSync(shares, { recursive: true, force: true });
  return { bytes, firstPicture, inputToPixel: median(latencies), samples: latencies.length, idle, jsHeap, wasm };
}

async function measureQuiz(browser) {
  const quiz = await quizServer();
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 636, deviceScaleFactor: 1 });
  const { bytes, cdp } = await transferred(page, () => page.goto('http://127.0.0.1:' + quiz.address().port + '/quiz.html'));
  for (let i = 0; i < 200 && !(await page.evaluate(() => window.firstPicture)); i++) await new Promise((r) => setTimeout(r, 25));
  const firstPicture = await page.evaluate(() => window.firstPicture);
  // A stroke's move under the pointer → the first frame its drawn line changed.
  const latencies = [];
  const input = await page.createCDPSession();
  for (let i = 0; i < 5; i++) {
    await page.evaluate(() => {
      window.changedAt = null;
      const svg = document.querySelector('#quiz svg');
      window.moveAt = null;
      svg.addEventListener('pointermove', (e) => { if (window.moveAt === null) window.moveAt = performance.now(); });
      new MutationObserver((records, observer) => {
        if (window.moveAt === null) return;
        observer.disconnect();
        requestAnimationFrame(() => { window.changedAt = performance.now(); });
      }).observe(svg, { subtree: true, childList: true, attributes: true });
    });
    const send = (type, x, y) => input.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1, pointerType: 'mouse' });
    await send('mousePressed', 150, 200 + 40 * i);
    for (let k = 1; k <= 10; k++) await send('mouseMoved', 150 + 30 * k, 200 + 40 * i);
    await send('mouseReleased', 450, 200 + 40 * i);
    await new Promise((resolve) => setTimeout(resolve, 800));
    const latency = await page.evaluate(() => (window.changedAt === null ? null : window.changedAt - window.moveAt));
    if (latency !== null) latencies.push(latency);
  }
  const idle = await idleCpu(cdp, idleSeconds);
  const jsHeap = await heap(cdp);
  await page.close();
  await new Promise((resolve) => quiz.close(resolve));
  return { bytes, firstPicture, inputToPixel: median(latencies), samples: latencies.length, idle, jsHeap, wasm: 0 };
}

async function main() {
  const browser = await h.launchBrowser();
  try {
    const ours = await measureOurs(browser);
    const quiz = await measureQuiz(browser);
    const row = (name, f) => console.log('| ' + name + ' | ' + f(ours) + ' | ' + f(quiz) + ' |');
    console.log('| loopback, headless Chromium, one run | Mojitan (web build) | hanzi-writer 3.7.3 quiz (右) |');
    console.log('|---|---|---|');
    row('transferred (compressed, cold)', (r) => (r.bytes / 1024).toFixed(0) + ' KB');
    row('first picture after navigation', (r) => r.firstPicture.toFixed(0) + ' ms');
    row('pointer input → first changed pixel (median)', (r) => r.inputToPixel.toFixed(1) + ' ms (' + r.samples + ')');
    row('idle main-thread CPU', (r) => (100 * r.idle).toFixed(2) + ' % of a core');
    row('JS heap used', (r) => (r.jsHeap / 1048576).toFixed(1) + ' MiB');
    row('WebAssembly memory', (r) => (r.wasm / 1048576).toFixed(1) + ' MiB');
  } finally {
    await browser.close();
  }
}

main().catch((error) => { console.error(error.stack || error); process.exit(1); });
