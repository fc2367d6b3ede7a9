// The browser host in a real browser: Debian's chromium, headless, against
// the page served on 127.0.0.1. What the page shows is held against what the
// headless host shows for the same input, pixel for pixel.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  HeadlessPlayer,
  cellPoint,
  launchBrowser,
  openGame,
  oracleOptions,
  pictureDifference,
  press,
  query,
  readTones,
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

describe('the page', () => {
  test('shows the pictures of the headless host, takes keys and a click on [Shoot Weapon], and schedules the tones', async () => {
    const folder = temporaryFolder('pictures');
    const file = (name) => path.join(folder, name);
    runHeadless(path.join(folder), [
      `screen ${file('title.png')}`,
      'key Space',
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
      'click 3 38',
      `screen ${file('clicked.png')}`,
      `tones ${file('tones.txt')}`,
    ]);

    const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
    const page = await openGame(context, server.url + query);
    await expectPicture(page, file('title.png'), 'title screen');
    await press(page, 'Space');
    await expectPicture(page, file('configuration.png'), 'configuration screen');
    await press(page, 'Enter');
    for (const key of ['A', 'n', 'n', 'Enter', 'B', 'o', 'b', 'Enter']) await press(page, key);
    await expectPicture(page, file('battle.png'), 'first battle turn');
    for (const key of ['Right', 'Right', 'Down', 'Left']) await press(page, key);
    await expectPicture(page, file('aimed.png'), 'angle and speed changed with the arrow keys');
    await press(page, 'Enter');
    await expectPicture(page, file('shot.png'), 'after the shot');

    // The pointer lies on a layer of its own: the white arrow with its black outline.
    const point = await cellPoint(page, 3, 38, 14);
    await page.mouse.move(point.x, point.y);
    await settle(page);
    const arrow = await page.evaluate(() => {
      const layer = Module.pointerCanvas;
      const pixels = layer.getContext('2d').getImageData(0, 0, layer.width, layer.height).data;
      let white = 0, black = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        if (pixels[i + 3] === 0) continue;
        if (pixels[i] === 255) ++white;
        else ++black;
      }
      return { white, black };
    });
    assert.ok(arrow.white > 0 && arrow.black > 0, `pointer layer: ${JSON.stringify(arrow)}`);
    await page.mouse.down();
    await page.mouse.up();
    await settle(page);
    await expectPicture(page, file('clicked.png'), 'after the click on [Shoot Weapon]');

    // Every tone, in order, with its frequency and length. A tone queued
    // while the one before still played starts where that one ends, on the
    // host's clock and on the audio clock alike, and the audio clock keeps
    // the host's times through the whole run.
    const expected = readTones(file('tones.txt'));
    const played = await page.evaluate(() => Module.cannonix.tones);
    assert.ok(expected.length > 20, `only ${expected.length} tones`);
    assert.deepEqual(played.map((t) => [t.frequency, t.ticks]), expected.map((t) => [t.frequency, t.ticks]));
    let following = 0;
    for (let i = 0; i < played.length; ++i) {
      const now = played[i], seconds = now.ticks / 18.2;
      assert.notEqual(now.contextStart, null, `tone ${i} was not scheduled on the audio clock`);
      assert.ok(Math.abs(now.contextEnd - now.contextStart - seconds) < 1e-9, `tone ${i} is cut on the audio clock`);
      if (i === 0) continue;
      const before = played[i - 1], previousEnd = before.start + before.ticks / 18.2;
      assert.ok(now.start >= previousEnd - 1e-9, `tone ${i} starts before the one before ended`);
      if (now.start - previousEnd > 1e-9) continue;
      ++following;
      assert.ok(Math.abs(now.contextStart - before.contextEnd) < 1e-9, `tone ${i} leaves a gap on the audio clock`);
      assert.ok(Math.abs(now.contextStart - now.start - (before.contextStart - before.start)) < 1e-6,
                `tone ${i} drifts from the host's clock`);
    }
    assert.ok(following > 20, `only ${following} tones follow one another`);
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('keeps the history of a finished set through a reload, and exports and imports it', async () => {
    // The headless host plays a set at game speed 99 without sound, Esc in
    // round 10; the page gets the same keys.
    const folder = temporaryFolder('set');
    const player = new HeadlessPlayer(folder);
    let screen = await player.look();
    for (const key of ['Space', 'Tab', '+', 'Tab']) player.key(key);
    for (let i = 0; i < 49; ++i) player.key('+');
    for (const key of ['Enter', 'A', 'n', 'n', 'Enter', 'B', 'o', 'b', 'Enter']) player.key(key);
    screen = await player.look();
    assert.match(screen, /Speed: \(99\)|\(99\)/);
    for (let moves = 0; ; ++moves) {
      assert.ok(moves < 1000, 'the set does not end');
      if (screen.includes('Do you want to see the players\' rankings?')) player.key('n');
      else if (screen.includes('Do you wish to play another set')) break;
      else if (screen.includes('Another round? y/n')) player.key('y');
      else if (screen.includes('Press any key')) player.key('Space');
      else if (/Set\s+1 Round 10/.test(screen)) player.key('Esc');
      else player.key('Enter');
      screen = await player.look();
    }
    player.key('n');
    await player.finish([]);
    const history = fs.readFileSync(path.join(folder, 'Cannonix.Dat'));
    assert.equal(history.length, 36, 'the headless history holds two records');

    const scoresheet = path.join(folder, 'scoresheet.png');
    runHeadless(folder, ['key Space', 'key Enter', 'key y', `screen ${scoresheet}`]);

    const context = await browser.newContext({ viewport: { width: 800, height: 600 }, acceptDownloads: true });
    const page = await openGame(context, server.url + query);
    for (const key of player.keys.slice(0, -1)) await press(page, key);
    await page.keyboard.press('n');  // the program ends
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('has ended'));

    // A new start of the page finds the history in the browser's storage.
    await page.reload();
    await settle(page);
    for (const key of ['Space', 'Enter', 'y']) await press(page, key);
    await expectPicture(page, scoresheet, 'scoresheet after a reload');

    const download = page.waitForEvent('download');
    await page.click('#export');
    const exported = fs.readFileSync(await (await download).path());
    assert.deepEqual(exported, history, 'the exported history holds the bytes the desktop game wrote');

    // A file of the wrong length is refused and nothing changes; a real one
    // replaces the history and the game starts again with it.
    await page.setInputFiles('#import-file', { name: 'broken.dat', mimeType: 'application/octet-stream', buffer: Buffer.from('12345') });
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('not a Cannonix history'));
    page.once('dialog', (dialog) => dialog.accept());
    const reloaded = page.waitForEvent('load');
    await page.setInputFiles('#import-file', { name: 'one.dat', mimeType: 'application/octet-stream', buffer: history.subarray(18) });
    await reloaded;
    await settle(page);
    const again = await page.evaluate(() => Array.from(Module.cannonix.exportHistory()));
    assert.deepEqual(Buffer.from(again), history.subarray(18));
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('costs the main thread under 1% while the title screen waits', async () => {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const page = await openGame(context, server.url + query);
    const session = await context.newCDPSession(page);
    await session.send('Performance.enable');
    const busy = async () => {
      const { metrics } = await session.send('Performance.getMetrics');
      return metrics.find((m) => m.name === 'TaskDuration').value;
    };
    const start = await busy();
    const from = Date.now();
    await page.waitForTimeout(10000);
    const share = (await busy() - start) / ((Date.now() - from) / 1000);
    assert.ok(share < 0.01, `the main thread was busy ${(share * 100).toFixed(2)}% of the time`);
    await context.close();
  });

  test('takes the options of the other hosts as query parameters', async () => {
    // The computer plays the second player, sharply: the battle is the one
    // the headless host shows with --computer 2 --level sharp. Without sound
    // the tones keep their times but reach no audio clock.
    const folder = temporaryFolder('options');
    const battle = path.join(folder, 'battle.png');
    runHeadless(folder, ['key Space', 'key Enter', 'type Ann', 'key Enter', `screen ${battle}`],
                [...oracleOptions, '--computer', '2', '--level', 'sharp']);
    const context = await browser.newContext();
    const page = await openGame(context, server.url + query + '&computer=2&level=sharp&no-sound');
    for (const key of ['Space', 'Enter', 'A', 'n', 'n', 'Enter']) await press(page, key);
    await expectPicture(page, battle, 'battle against the computer');
    const tones = await page.evaluate(() => Module.cannonix.tones);
    assert.ok(tones.length > 0 && tones.every((t) => t.contextStart === null), JSON.stringify(tones.slice(0, 3)));
    assert.deepEqual(page.problems, []);

    await page.goto(server.url + '?seed=seven');
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('seed needs a whole number'));
    await page.goto(server.url + '?level=godlike');
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('easy, fair or sharp'));
    await page.goto(server.url + '?colour=red');
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('no option "colour"'));
    await context.close();
  });
});
