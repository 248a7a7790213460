// The golden scene drawn by the web build (tests/web/golden_scene_page.cpp, the pages'
// typeface, the pages' window) in headless Chromium is the Linux build's picture
// (build/snapshots/primitives.png) pixel for pixel, on the canvas as the page shows it: once
// at the picture's own size, and once on a screen of device pixel ratio 2, where every
// picture pixel must cover its 2 × 2 device pixels in its own colour (no smoothing).
//
//   node golden_scene_test.js SERVER TEST_SITE CURRICULUM LINUX_PICTURE
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

const [server, site, curriculum, linuxPicture] = process.argv.slice(2).map((a) => path.resolve(a));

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

async function main() {
  const picture = h.readPng(linuxPicture);
  assert.strictEqual(picture.width, h.WIDTH, 'the Linux build\'s picture is 800 wide');
  const shares = h.temporaryFolder('shares');
  fs.mkdirSync(path.join(shares, 'q'));
  const classServer = await h.startServer({ server, webFolder: site, curriculum, shares });
  const browser = await h.launchBrowser();
  try {
    const url = classServer.base + 'golden_scene.html';
    const page = await h.openPage(browser, url);
    const off = h.differingPixels(await h.canvasPixels(page), picture);
    if (off.count && process.env.MOJITAN_WEB_SNAPSHOTS)
      h.writePng(path.join(process.env.MOJITAN_WEB_SNAPSHOTS, 'web-primitives.png'), await h.canvasPixels(page));
    assert.strictEqual(off.count, 0, off.count + ' pixels differ from the Linux build (' + off.far +
                       ' by more than one level), first ' + JSON.stringify(off.first));
    await page.close();

    // A screen of device pixel ratio 2 with room for the picture at twice its size.
    const sharp = await browser.newPage();
    sharp.on('pageerror', (error) => console.error('page error:', error.message));
    await sharp.setViewport({ width: h.WIDTH, height: h.HEIGHT + 36, deviceScaleFactor: 2 });
    await sharp.goto(url);
    await h.settle(sharp, 0, 60000);
    const device = await deviceCanvas(sharp);
    assert.deepStrictEqual([device.width, device.height], [2 * h.WIDTH, 2 * h.HEIGHT], 'the canvas has the device\'s pixels');
    const scaled = offAtScale(device, picture, 2);
    assert.strictEqual(scaled.count, 0, scaled.count + ' picture pixels are not their colour at ratio 2, first ' + JSON.stringify(scaled.first));
    if (process.env.MOJITAN_WEB_SNAPSHOTS)
      await sharp.screenshot({ path: path.join(process.env.MOJITAN_WEB_SNAPSHOTS, 'web-primitives-ratio-2.png') });
  } finally {
    await browser.close();
    await classServer.remove();
    fs.rmSync(shares, { recursive: true, force: true });
  }
  console.log('the golden scene of the web build is the Linux build\'s pixel for pixel (at ratio 1 and 2)');
}

main().catch((error) => { console.error(error.stack || error); process.exit(1); });
