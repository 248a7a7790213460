// A pupil's whole session in the web build, in headless Chromium, against the class server:
// the steps the Linux build played (tests/web/reference_sessions.cpp) replayed with touch,
// pen or mouse through DevTools input; every probed screen must be the Linux build's pixel
// for pixel, and the class drive must end with exactly the Linux record and log line.
//
//   node pupil_session_test.js SERVER WEB_FOLDER CURRICULUM REFERENCE_FOLDER KIND [VARIANT]
//
// KIND is touch, pen or mouse. VARIANT:
//   palm         a second contact (a hand resting beside the pen) is held down through every
//                stroke and must change nothing;
//   server-stop  the class server is stopped before the last stroke: the page says so and keeps
//                the result, and once the server is started again the result is saved, once;
//   reload       the page is reloaded after the session: nothing saved is lost or sent again;
//   teacher      then the teacher's page: its table of 右 the Linux teacher program's (PC 7's
//                stroke 3 marked), 印刷 fetches the class server's printout PDF, and the
//                practice sheets and today's report the bar offers come as PDFs.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

const [server, webFolder, curriculum, reference, kind, variant] = process.argv.slice(2).map((a, i) => (i < 4 ? path.resolve(a) : a));

// The line's columns that do not depend on when and where it was written: PC, kanji, stroke
// count, wrong strokes, unlogged before.
function stableColumns(line) { return line.split(',').slice(1, 6).join(','); }

async function main() {
  const steps = JSON.parse(fs.readFileSync(path.join(reference, 'steps.json')));
  const shares = h.temporaryFolder('shares');
  fs.mkdirSync(path.join(shares, 'q'));
  const classServer = await h.startServer({ server, webFolder, curriculum, shares });
  const browser = await h.launchBrowser();
  const failures = [];
  try {
    const page = await h.openPage(browser, classServer.pupilLink.replace(/^http:\/\/[^/]+\//, classServer.base) + '&pc=7',
                                  { touch: kind === 'touch' || variant === 'palm' });
    const pointer = await h.contact(page, kind);
    const hand = variant === 'palm' ? await h.contact(page, 'touch') : null;
    const lastDrag = steps.steps.map((step) => step.action).lastIndexOf('drag');
    let serverStopped = false;
    for (const [index, step] of steps.steps.entries()) {
      if (variant === 'server-stop' && index === lastDrag) {
        await classServer.stop();
        serverStopped = true;
      }
      // The first touch or pen contact takes the page to full screen, which moves the canvas.
      pointer.origin = await h.canvasOrigin(page);
      if (hand) hand.origin = pointer.origin;
      if (step.action === 'click') {
        await pointer.tap(step.x, step.y);
      } else if (step.action === 'drag') {
        if (hand) {
          // The pen's tip first, then the palm beside it, held until the pen has lifted.
          await pointer.send('hover', step.x, step.y);
          await pointer.send('down', step.x, step.y);
          hand.id = 7;
          await hand.send('down', 700, 560);
          for (let i = 1; i <= 12; i++)
            await pointer.send('move', Math.round(step.x + (step.x2 - step.x) * i / 12), Math.round(step.y + (step.y2 - step.y) * i / 12));
          await hand.send('move', 705, 565);
          await pointer.send('up', step.x2, step.y2);
          await hand.send('up', 705, 565);
          await pointer.send('hover', step.x2 + 1, step.y2);
        } else {
          await pointer.drag(step.x, step.y, step.x2, step.y2);
        }
      } else if (step.action === 'probe' && serverStopped) {
        continue;  // the screen holds the notice instead
      } else if (step.action === 'probe') {
        const picture = h.readPng(path.join(reference, step.file));
        const off = await h.compareCanvas(page, picture);
        // Exactly the Linux build's, pixel for pixel.
        if (off.count !== 0) {
          failures.push(step.file + ': ' + off.count + ' pixels differ from the Linux build (' + off.far +
                        ' by more than one level), first ' + JSON.stringify(off.first));
          if (process.env.MOJITAN_WEB_SNAPSHOTS) h.writePng(path.join(process.env.MOJITAN_WEB_SNAPSHOTS, kind + '-' + step.file), off.pixels);
        }
        continue;
      }
      // Timed pauses are waited for by the page's pace; a click's or a stroke's gap at least.
      await h.settle(page, step.action === 'wait' ? 0 : step.gap || 0);
    }
    await h.settle(page, 300);
    const drive = path.join(shares, 'q', 'mjtn');
    if (serverStopped) {
      // Nothing reached the class; the page says why and keeps the result.
      assert.ok(!fs.existsSync(path.join(drive, '7.dat')), 'nothing saved while the server is stopped');
      const said = await page.evaluate(() => document.getElementById('status').textContent);
      assert.match(said, /つながりません（番号 72）/, 'the page says the server cannot be reached');
      if (process.env.MOJITAN_WEB_SNAPSHOTS)
        await page.screenshot({ path: path.join(process.env.MOJITAN_WEB_SNAPSHOTS, kind + '-server-stopped.png') });
      await classServer.start();
      // The program tries again by itself every 5 s.
      for (let waited = 0; !fs.existsSync(path.join(drive, 'log', '7.csv')); waited += 100) {
        if (waited > 20000) throw new Error('the result was not saved after the server came back');
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      await new Promise((resolve) => setTimeout(resolve, 6000));  // another try would have come by now
      const cleared = await page.evaluate(() => document.getElementById('status').textContent);
      assert.strictEqual(cleared, '', 'the page no longer holds an unsaved result');
    }
    if (variant === 'reload') {
      await page.reload();
      await h.settle(page, 1000, 60000);
    }

    assert.deepStrictEqual(fs.readFileSync(path.join(drive, '7.dat')), fs.readFileSync(path.join(reference, '7.dat')),
                           'the record on the class drive is the Linux build\'s');
    const log = fs.readFileSync(path.join(drive, 'log', '7.csv')).toString('latin1').split('\r\n');
    const linux = fs.readFileSync(path.join(reference, '7.csv')).toString('latin1').split('\r\n');
    assert.strictEqual(log.length, linux.length, 'as many log lines as the Linux build wrote');
    assert.strictEqual(log[0], linux[0], 'the log\'s header');
    for (let i = 1; i < linux.length - 1; i++) {
      assert.strictEqual(stableColumns(log[i]), stableColumns(linux[i]), 'log line ' + i);
      assert.strictEqual(log[i].split(',')[6], 'web', 'the host column names the page');
    }
    if (variant === 'teacher') await teacherSees(browser, classServer, failures);
  } finally {
    await browser.close();
    await classServer.remove();
    fs.rmSync(shares, { recursive: true, force: true });
  }
  for (const failure of failures) console.error(failure);
  assert.strictEqual(failures.length, 0, 'every probed screen is the Linux build\'s');
  console.log('pupil session by ' + kind + (variant ? ' (' + variant + ')' : '') + ': screens, record and log line as on Linux');
}

// The teacher's page on the same class after the pupil's session.
async function teacherSees(browser, classServer, failures) {
  const folder = path.join(reference, '..', 'teacher-table');
  const steps = JSON.parse(fs.readFileSync(path.join(folder, 'steps.json')));
  const page = await h.openPage(browser, classServer.teacherLink.replace(/^http:\/\/[^/]+\//, classServer.base));
  const mouse = await h.contact(page, 'mouse');
  for (const step of steps.steps) {
    if (step.action === 'click') {
      await mouse.tap(step.x, step.y);
      await h.settle(page, step.gap || 0);
    } else if (step.action === 'probe') {
      const off = await h.compareCanvas(page, h.readPng(path.join(folder, step.file)));
      if (off.count !== 0) {
        failures.push('teacher ' + step.file + ': ' + off.count + ' pixels differ from the Linux build (' + off.far +
                      ' by more than one level), first ' + JSON.stringify(off.first));
        if (process.env.MOJITAN_WEB_SNAPSHOTS) h.writePng(path.join(process.env.MOJITAN_WEB_SNAPSHOTS, 'teacher-' + step.file), off.pixels);
      }
    }
  }
  // 印刷: the printout of 右 from the class server, as a PDF, for the browser's print dialog.
  await mouse.tap(765, 17);
  await h.settle(page, 300);
  const printed = await page.evaluate(async () => {
    const last = window.Module.mojitanWindow.lastDocument;
    if (!last) return null;
    const bytes = new Uint8Array(await (await fetch(last.url)).arrayBuffer());
    return { name: last.name, query: last.query, start: String.fromCharCode(...bytes.subarray(0, 5)) };
  });
  assert.deepStrictEqual(printed, { name: 'printout.pdf', query: 'kanji=' + encodeURIComponent('右'), start: '%PDF-' },
                         '印刷 opens the class server\'s printout of 右');
  // The practice sheets and today's report the page's bar offers: the server's PDFs.
  for (const [name, query] of [['sheets.pdf', 'category=' + encodeURIComponent('1年生') + '&kanji=' + encodeURIComponent('右')],
                               ['report.pdf', '']]) {
    const start = await page.evaluate(async (name, query) => {
      const url = await window.Module.mojitanClassServer.openDocument(name, query);
      if (typeof url === 'number') return 'code ' + url;
      const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
      return String.fromCharCode(...bytes.subarray(0, 5));
    }, name, query);
    assert.strictEqual(start, '%PDF-', 'the teacher\'s page gets ' + name);
  }
  await page.close();
}

main().catch((error) => { console.error(error.stack || error); process.exit(1); });
