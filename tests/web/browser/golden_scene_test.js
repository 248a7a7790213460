// The golden scenes drawn by the web build (tests/web/golden_scene_page.cpp, the pages'
// typeface, the pages' window) in headless Chromium are the Linux build's pictures of them
// (tests/web/golden_scene_picture.cpp) pixel for pixel, on the canvas as the page shows it:
// once at the picture's own size, and once on a screen of device pixel ratio 2, where every
// picture pixel must cover its 2 × 2 device pixels in its own colour (no smoothing).
//
//   node golden_scene_test.js SERVER TEST_SITE CURRICULUM REFERENCE_FOLDER
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

const [server, site, curriculum, reference] = process.argv.slice(2).map((a) => path.resolve(a));

// The canvas's own pixels (device pixels) as RGBA, with their size.
async function deviceCanvas(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('window');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  return { width, height, rgba: Buffer.from(base64, 'base64') };
}

// Picture pixels whose device pixels are not all the picture's colour: how many, and the first.
function offAtScale(device, picture, scale) {
  let count = 0, first = null;
  for (let y = 0; y < h.HEIGHT; y++)
    for (let x = 0; x < h.WIDTH; x++) {
      const want = (y * h.WIDTH + x) * 4;
      for (let dy = 0; dy < scale; dy++)
        for (let dx = 0; dx < scale; dx++) {
          const got = ((y * scale + dy) * device.width + x * scale + dx) * 4;
          if (device.rgba[got] !== picture.rgba[want] || device.rgba[got + 1] !== picture.rgba[want + 1] ||
              device.rgba[got + 2] !== picture.rgba[want + 2]) {
            if (count === 0) first = { x, y, page: [...device.rgba.subarray(got, got + 3)], linux: [...picture.rgba.subarray(want, want + 3)] };
            count++;
            dy = dx = scale;
          }
        }
    }
  return { count, first };
}

const SCENES = ['primitives', 'operations'];

async function main() {
  const pictures = SCENES.map((scene) => h.readPng(path.join(reference, scene + '.png')));
  for (const picture of pictures) assert.strictEqual(picture.width, h.WIDTH, 'the Linux build\'s pictures are 800 wide');
  const shares = h.temporaryFolder('shares');
  fs.mkdirSync(path.join(shares, 'q'));
  const classServer = await h.startServer({ server, webFolder: site, curriculum, shares });
  const browser = await h.launchBrowser();
  const failures = [];
  const snapshot = (name, rgba, width, height) => {
    if (process.env.MOJITAN_WEB_SNAPSHOTS) h.writePng(path.join(process.env.MOJITAN_WEB_SNAPSHOTS, 'web-' + name), rgba, width, height);
  };
  try {
    const url = classServer.base + 'golden_scene.html';
    // At the picture's own size; a press shows the next scene.
    const page = await h.openPage(browser, url);
    for (const [i, scene] of SCENES.entries()) {
      if (i > 0) {
        await (await h.contact(page, 'mouse')).tap(10, 10);
        await h.settle(page, 0);
      }
      const pixels = await h.canvasPixels(page);
      const off = h.differingPixels(pixels, pictures[i]);
      if (off.count !== 0) {
        failures.push(scene + ': ' + off.count + ' pixels differ from the Linux build (' + off.far + ' by more than one level), first ' +
                      JSON.stringify(off.first));
        snapshot(scene + '.png', pixels);
      }
    }
    await page.close();

    // A screen of device pixel ratio 2 with room for the picture at twice its size.
    const sharp = await browser.newPage();
    sharp.on('pageerror', (error) => console.error('page error:', error.message));
    await sharp.setViewport({ width: h.WIDTH, height: h.HEIGHT + 36, deviceScaleFactor: 2 });
    await sharp.goto(url);
    await h.settle(sharp, 0, 60000);
    for (const [i, scene] of SCENES.entries()) {
      if (i > 0) {
        await (await h.contact(sharp, 'mouse')).tap(10, 10);
        await h.settle(sharp, 0);
      }
      const device = await deviceCanvas(sharp);
      assert.deepStrictEqual([device.width, device.height], [2 * h.WIDTH, 2 * h.HEIGHT], 'the canvas has the device\'s pixels');
      const off = offAtScale(device, pictures[i], 2);
      if (off.count !== 0) {
        failures.push(scene + ' at ratio 2: ' + off.count + ' picture pixels are not their colour, first ' + JSON.stringify(off.first));
        snapshot(scene + '-ratio-2.png', device.rgba, device.width, device.height);
      }
    }
  } finally {
    await browser.close();
    await classServer.remove();
    fs.rmSync(shares, { recursive: true, force: true });
  }
  for (const failure of failures) console.error(failure);
  assert.strictEqual(failures.length, 0, 'every scene of the web build is the Linux build\'s');
  console.log('the golden scenes of the web build are the Linux build\'s pixel for pixel (at ratio 1 and 2)');
}

main().catch((error) => { console.error(error.stack || error); process.exit(1); });
