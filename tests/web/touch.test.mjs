// The page without a keyboard: a pad through the browser's Gamepad API
// (navigator.getGamepads stubbed). What the page shows is held against the
// headless host played with the same keys.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  launchBrowser,
  openGame,
  pictureDifference,
  press,
  query,
  runHeadless,
  serveSite,
  settle,
  temporaryFolder,
} from './support.mjs';

let server, browser;

before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function expectPicture(page, png, what) {
  const result = await pictureDifference(page, png);
  assert.equal(result.differing, 0, `${what}: ${result.differing} pixels differ, ${result.detail}`);
}

// One standard-layout pad the page sees once it is told of it.
function stubGamepad() {
  const pad = {
    id: 'test pad',
    index: 0,
    connected: true,
    mapping: 'standard',
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
    axes: [0, 0, 0, 0],
  };
  window.testPad = pad;
  window.testPadPlugged = false;
  navigator.getGamepads = () => [window.testPadPlugged ? pad : null, null, null, null];
}

async function plugPad(page) {
  await page.evaluate(() => {
    window.testPadPlugged = true;
    window.dispatchEvent(new Event('gamepadconnected'));
  });
}

// A button pressed and let go, each seen by a poll of the page.
async function padButton(page, index) {
  await page.evaluate((i) => (window.testPad.buttons[i].pressed = true), index);
  await page.waitForTimeout(50);
  await settle(page);
  await page.evaluate((i) => (window.testPad.buttons[i].pressed = false), index);
  await page.waitForTimeout(50);
  await settle(page);
}

async function padStick(page, axis, value) {
  await page.evaluate(([a, v]) => (window.testPad.axes[a] = v), [axis, value]);
  await page.waitForTimeout(50);
  await settle(page);
  await page.evaluate((a) => (window.testPad.axes[a] = 0), axis);
  await page.waitForTimeout(50);
  await settle(page);
}

const pad = { a: 0, b: 1, x: 2, y: 3, up: 12, down: 13, left: 14, right: 15 };

describe('a gamepad in the page', () => {
  test('plays the front screens and a shot with the pictures of the headless host', async () => {
    const folder = temporaryFolder('gamepad');
    const file = (name) => path.join(folder, name);
    runHeadless(folder, [
      `screen ${file('title.png')}`,
      'key Enter',
      `screen ${file('configuration.png')}`,
      'key Enter',
      'type Ann',
      'key Enter',
      'type Bob',
      'key Enter',
      `screen ${file('battle.png')}`,
      'key Right',
      'key Right',
      'key Down',
      'key Left',
      `screen ${file('aimed.png')}`,
      'key Enter',
      `screen ${file('shot.png')}`,
    ]);

    const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
    await context.addInitScript(stubGamepad);
    const page = await openGame(context, server.url + query);
    await expectPicture(page, file('title.png'), 'title screen');
    await plugPad(page);
    await padButton(page, pad.a);
    await expectPicture(page, file('configuration.png'), 'configuration screen');
    await padButton(page, pad.a);
    for (const key of ['A', 'n', 'n', 'Enter', 'B', 'o', 'b', 'Enter']) await press(page, key);
    await expectPicture(page, file('battle.png'), 'first battle turn');
    await padButton(page, pad.right);
    await padStick(page, 0, 1);  // the left stick is the arrows too
    await padButton(page, pad.down);
    await padStick(page, 0, -0.9);
    await expectPicture(page, file('aimed.png'), 'aimed with the d-pad and the stick');
    await padButton(page, pad.a);
    await expectPicture(page, file('shot.png'), 'fired with A');
    assert.deepEqual(page.problems, []);
    await context.close();
  });
});
