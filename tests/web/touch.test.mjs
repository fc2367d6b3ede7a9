// The page without a keyboard: a phone's touch screen (its pad, its taps on
// the picture, names through the text field's input events) and a pad
// through the browser's Gamepad API (navigator.getGamepads stubbed). What
// the page shows is held against the headless host played with the same keys.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  expectPicture,
  cellPoint,
  launchBrowser,
  openGame,
  recordSet,
  storedHistory,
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
  window.testPadReads = 0;
  navigator.getGamepads = () => {
    ++window.testPadReads;
    return [window.testPadPlugged ? pad : null, null, null, null];
  };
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
    // At the names' text field the pads are not looked at (a browser polls
    // them while a page listens), and the pad plays again at the battle.
    const reads = await page.evaluate(() => window.testPadReads);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.testPadReads), reads, 'pads read at a text field');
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

// A key of the touch pad tapped, and the game settled after it.
async function tap(page, name) {
  await page.tap(`#touch-pad [data-key="${name}"]`);
  await settle(page);
}

// Text as a soft keyboard gives it: input events on the focused field, no keydown.
async function insert(page, inputType, data = null) {
  await page.evaluate(
    ([type, text]) => {
      const field = document.activeElement;
      if (field.id !== 'touch-text') throw new Error(`the focus is on ${field.id || field.tagName}`);
      for (const ch of text === null ? [null] : [...text]) {
        field.dispatchEvent(new InputEvent('beforeinput', { inputType: type, data: ch, bubbles: true, cancelable: true }));
      }
    },
    [inputType, data],
  );
  await settle(page);
}

// The elements drawn over the picture's box, other than its own layers, and
// how far the page scrolls.
async function layoutProblems(page) {
  return page.evaluate(() => {
    const stage = document.getElementById('stage').getBoundingClientRect();
    const over = [];
    for (const element of document.querySelectorAll('body *')) {
      if (element.closest('#stage') || element.contains(document.getElementById('stage'))) continue;
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || getComputedStyle(element).visibility === 'hidden') continue;
      if (box.left < stage.right - 0.5 && box.right > stage.left + 0.5 && box.top < stage.bottom - 0.5 &&
          box.bottom > stage.top + 0.5) {
        over.push(element.id || element.className || element.tagName);
      }
    }
    window.scrollTo(0, 1000);
    const scrolled = window.scrollY + document.documentElement.scrollTop;
    const page = document.scrollingElement;
    return {
      over,
      scrolled,
      overflow: [page.scrollWidth - innerWidth, page.scrollHeight - innerHeight],
      stage: [Math.round(stage.width), Math.round(stage.height)],
    };
  });
}

const phones = [
  { name: 'portrait', width: 390, height: 844 },
  { name: 'landscape', width: 844, height: 390 },
];

describe('a phone', () => {
  const folder = temporaryFolder('touch');
  const file = (name) => path.join(folder, name);
  before(() => {
    runHeadless(folder, [
      `screen ${file('title.png')}`,
      'key Space',
      `screen ${file('configuration.png')}`,
      'key Enter',
      `screen ${file('first_name.png')}`,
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
      'click 3 38',
      `screen ${file('clicked.png')}`,
    ]);
  });

  for (const phone of phones) {
    test(`in ${phone.name} plays the front screens and a shot by taps, with names typed on its keyboard`, async () => {
      const context = await browser.newContext({
        viewport: { width: phone.width, height: phone.height },
        hasTouch: true,
        isMobile: true,
      });
      const page = await openGame(context, server.url + query);
      assert.equal(await page.locator('#touch-pad').isVisible(), true, 'the pad is shown');
      assert.equal(await page.locator('#help').isVisible(), false, 'the key help is for keyboards');
      await expectPicture(page, file('title.png'), 'title screen');
      await tap(page, 'any');
      await expectPicture(page, file('configuration.png'), 'configuration screen');
      for (const key of ['up', 'down', 'left', 'right', 'minus', 'plus', 'tab', 'esc', 'enter']) {
        assert.equal(await page.locator(`#touch-pad [data-key="${key}"]`).count(), 1, `${key} on the configuration`);
      }
      await tap(page, 'enter');
      await expectPicture(page, file('first_name.png'), 'a name field open');

      // Soft keyboards' input events: inserted text, a Backspace, Enter.
      await page.tap('#touch-pad [data-key="type"]');
      await insert(page, 'insertText', 'Annx');
      await insert(page, 'deleteContentBackward');
      await insert(page, 'insertLineBreak');
      // The page's own keyboard into the field: its input events, each key once.
      await page.tap('#touch-pad [data-key="type"]');
      await page.keyboard.type('Bob');
      await settle(page);
      await page.keyboard.press('Enter');
      await settle(page);
      await expectPicture(page, file('battle.png'), 'first battle turn');
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'touch-text', 'the keyboard went');

      for (const key of ['fire', 'f2', 'esc', 'minus', 'plus']) {
        assert.equal(await page.locator(`#touch-pad [data-key="${key}"]`).count(), 1, `${key} at the battle prompt`);
      }
      for (const key of ['right', 'right', 'down', 'left']) await tap(page, key);
      await expectPicture(page, file('aimed.png'), 'aimed with the pad');
      await tap(page, 'fire');
      await expectPicture(page, file('shot.png'), 'fired');
      const point = await cellPoint(page, 3, 38, 14);
      await page.touchscreen.tap(point.x, point.y);
      await settle(page);
      await expectPicture(page, file('clicked.png'), 'a tap on [Shoot Weapon]');

      const layout = await layoutProblems(page);
      assert.deepEqual(layout.over, [], 'nothing over the picture');
      assert.equal(layout.scrolled, 0, 'the page does not scroll');
      assert.ok(layout.overflow[0] <= 0 && layout.overflow[1] <= 0, `overflow ${layout.overflow}`);
      const full = phone.width < phone.height ? phone.width : Math.round((phone.height * 4) / 3);
      assert.ok(layout.stage[0] >= full - 2, `the picture is ${layout.stage} on ${phone.width}x${phone.height}`);
      assert.deepEqual(page.problems, []);
      await context.close();
    });
  }

  test('plays a whole set by taps, and keeps the history the headless host writes', async () => {
    const setFolder = temporaryFolder('touch-set');
    const set = await recordSet(setFolder, ['Ann', 'Bob']);
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const page = await openGame(context, server.url + query);
    const pads = { Space: 'any', Tab: 'tab', '+': 'plus', Esc: 'esc', y: 'yes', n: 'no' };
    for (const [i, key] of set.keys.entries()) {
      const waiting = await page.evaluate(() => Module.cannonix.waiting().what);
      if (waiting === 'text_field' && key !== 'Enter') {
        if (await page.evaluate(() => document.activeElement.id !== 'touch-text')) {
          await page.tap('#touch-pad [data-key="type"]');
        }
        await insert(page, 'insertText', key);
        continue;
      }
      const name = key === 'Enter' ? (waiting === 'battle_key' ? 'fire' : 'enter') : pads[key];
      assert.ok(name, `key ${key}`);
      if (i === set.keys.length - 1) {
        await page.tap(`#touch-pad [data-key="${name}"]`);  // the program ends
      } else {
        await tap(page, name);
      }
    }
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('has ended'));
    assert.deepEqual(await storedHistory(page), set.history);
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('a held step repeats as a held key does', async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    await context.addInitScript(() => {
      window.sentKeys = [];
      const watch = setInterval(() => {
        if (!window.Module || !Module.cannonix) return;
        clearInterval(watch);
        const press = Module.cannonix.pressKey;
        Module.cannonix.pressKey = (code, typed, repeat) => {
          window.sentKeys.push([code, repeat]);
          press(code, typed, repeat);
        };
      }, 1);
    });
    const page = await openGame(context, server.url + query + '&touch=1');
    const box = await page.locator('#touch-pad [data-key="any"]').boundingBox();
    const session = await context.newCDPSession(page);
    const point = [{ x: box.x + box.width / 2, y: box.y + box.height / 2 }];
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await page.waitForTimeout(300);
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await settle(page);
    assert.deepEqual(await page.evaluate(() => window.sentKeys), [['Space', false]], 'a held key that does not repeat');
    await tap(page, 'enter');
    await page.tap('#touch-pad [data-key="type"]');
    await insert(page, 'insertText', 'A');
    await insert(page, 'insertLineBreak');
    await insert(page, 'insertText', 'B');
    await insert(page, 'insertLineBreak');
    await page.evaluate(() => (window.sentKeys = []));
    const right = await page.locator('#touch-pad [data-key="right"]').boundingBox();
    const at = [{ x: right.x + right.width / 2, y: right.y + right.height / 2 }];
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at });
    await page.waitForTimeout(1000);
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const sent = await page.evaluate(() => window.sentKeys);
    // 500 ms to the first repeat, then 15 a second: some 7 repeats in a second.
    assert.deepEqual(sent[0], ['ArrowRight', false]);
    const repeats = sent.slice(1).filter(([code, repeat]) => code === 'ArrowRight' && repeat).length;
    assert.ok(repeats >= 4 && repeats <= 9 && repeats === sent.length - 1, JSON.stringify(sent));
    await page.waitForTimeout(200);
    assert.equal((await page.evaluate(() => window.sentKeys)).length, sent.length, 'no repeat after the release');
    await context.close();
  });
});

describe('a desktop page', () => {
  test('shows no pad to a mouse and keyboard, and shows it with ?touch=1', async () => {
    const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
    const page = await openGame(context, server.url + query);
    assert.deepEqual(
      await page.evaluate(() => [document.documentElement.className, document.getElementById('touch-pad').hidden]),
      ['', true],
    );
    assert.equal(await page.locator('#help').isVisible(), true);
    const asked = await openGame(context, server.url + query + '&touch=1');
    assert.equal(await asked.locator('#touch-pad [data-key="any"]').isVisible(), true);
    assert.deepEqual([...page.problems, ...asked.problems], []);
    assert.equal(await asked.locator('#status').isVisible(), false, 'touch is an option the game knows');
    await context.close();
  });
});
