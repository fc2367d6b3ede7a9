// The browser host in a real browser: Debian's chromium, headless, against
// the page served on 127.0.0.1. What the page shows is held against what the
// headless host shows for the same input, pixel for pixel.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  expectPicture,
  browserKey,
  cellPoint,
  historyBytes,
  importHistory,
  launchProfile,
  namesIn,
  problemLine,
  recordSet,
  storedHistory,
  waitForProblem,
  launchBrowser,
  openGame,
  oracleOptions,
  press,
  query,
  readTones,
  runHeadless,
  serveSite,
  settle,
  temporaryFolder,
} from './support.mjs';

let server, browser;
const profiles = [];  // browsers of their own, closed even when a test fails

before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  for (const profile of profiles) await profile.close().catch(() => {});
  await browser?.close();
  server?.close();
});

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
    const folder = temporaryFolder('set');
    const set = await recordSet(folder, ['Ann', 'Bob']);
    const history = set.history;
    assert.equal(history.length, 36, 'the headless history holds two records');

    const scoresheet = path.join(folder, 'scoresheet.png');
    runHeadless(folder, ['key Space', 'key Enter', 'key y', `screen ${scoresheet}`]);

    const context = await browser.newContext({ viewport: { width: 800, height: 600 }, acceptDownloads: true });
    const page = await openGame(context, server.url + query);
    for (const key of set.keys.slice(0, -1)) await press(page, key);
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

    // A real history file replaces the one kept here, and the game starts again with it.
    await importHistory(page, history.subarray(18), 'one.dat');
    const again = await page.evaluate(() => Array.from(Module.cannonix.exportHistory()));
    assert.deepEqual(Buffer.from(again), history.subarray(18));
    assert.deepEqual(await storedHistory(page), history.subarray(18));
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('refuses a file that is no history, with a line that goes at the next key', async () => {
    const context = await browser.newContext();
    const page = await openGame(context, server.url + query);
    const kept = historyBytes([['ZED', 4, 2, 30, 40], ['ANN', 1, 0, 10, 10]]);
    await importHistory(page, kept);
    const cases = [
      ['empty.dat', Buffer.alloc(0), /That file is empty/],
      ['broken.dat', Buffer.from('12345'), /not a Cannonix history: its length is not a whole number of 18-byte records/],
      // Over 1 MB: refused before it is read, whatever it holds.
      ['huge.dat', Buffer.alloc((1 << 20) + 18, 0x41), /too big for a Cannonix history/],
    ];
    for (const [name, buffer, message] of cases) {
      await page.setInputFiles('#import-file', { name, mimeType: 'application/octet-stream', buffer });
      await waitForProblem(page, message);
      await press(page, 'Space');  // the next key for the game: the line goes
      assert.equal(await problemLine(page), '', `${name}: the line stays after a key`);
      await page.reload();
      await settle(page);
    }
    assert.deepEqual(await storedHistory(page), kept, 'a refused file changed the history');
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('clears the history after asking, and says so when there is none', async () => {
    const context = await browser.newContext();
    const page = await openGame(context, server.url + query);

    // Before any set: nothing to export or clear, said until the next key.
    for (const button of ['#export', '#clear']) {
      await page.click(button);
      await waitForProblem(page, /There is no history/);
      await press(page, 'Space');
      assert.equal(await problemLine(page), '');
      await page.reload();
      await settle(page);
    }

    const kept = historyBytes([['ZED', 4, 2, 30, 40], ['ANN', 1, 0, 10, 10]]);
    await importHistory(page, kept);
    const asked = [];
    page.once('dialog', (dialog) => {
      asked.push(dialog.message());
      dialog.dismiss();
    });
    await page.click('#clear');
    await page.waitForTimeout(200);
    assert.match(asked[0] ?? '', /Clear the players' history/);
    assert.deepEqual(await storedHistory(page), kept, 'the history went although the question was answered no');

    page.once('dialog', (dialog) => dialog.accept());
    await page.click('#clear');
    await page.waitForFunction(() => Module.cannonix.exportHistory() === null);
    await page.waitForTimeout(100);
    assert.equal(await storedHistory(page), null, 'the stored history is still there');
    // The game goes on, and a new start finds no history.
    await press(page, 'Space');
    await page.reload();
    await settle(page);
    assert.equal(await page.evaluate(() => Module.cannonix.exportHistory()), null);
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('two tabs ending their sets together both keep their sets', async () => {
    const base = historyBytes([['ZED', 4, 2, 30, 40]]);
    const first = await recordSet(temporaryFolder('tab-a'), ['Ann', 'Bob'], base);
    const second = await recordSet(temporaryFolder('tab-b'), ['Carol', 'Dave'], base);

    const context = await browser.newContext();
    const a = await openGame(context, server.url + query);
    await importHistory(a, base);
    const b = await openGame(context, server.url + query);
    const tabs = [[a, first], [b, second]];
    // Each plays to the key that ends its set (in front: a tab behind it
    // paints less often), then both take it at once.
    for (const [page, set] of tabs) {
      await page.bringToFront();
      for (const key of set.keys.slice(0, set.ending)) await press(page, key);
    }
    await Promise.all(tabs.map(([page, set]) => page.keyboard.press(browserKey(set.keys[set.ending]))));
    await Promise.all(tabs.map(([page]) => settle(page)));

    const stored = await storedHistory(a);
    assert.deepEqual(namesIn(stored).sort(), ['ANN', 'BOB', 'CAROL', 'DAVE', 'ZED'], 'a set was lost');
    // Each tab has the other's set the next time it opens the history.
    for (const [page] of tabs) {
      await page.waitForFunction((length) => Module.cannonix.exportHistory().length === length, stored.length);
      assert.deepEqual(Buffer.from(await page.evaluate(() => Array.from(Module.cannonix.exportHistory()))), stored);
      assert.equal(await problemLine(page), '');
      assert.deepEqual(page.problems, []);
    }
    await context.close();
  });

  test('without the browser\'s locks a second tab does not start', async () => {
    const context = await browser.newContext();
    await context.addInitScript(() => { delete Navigator.prototype.locks; });
    const a = await openGame(context, server.url + query);
    const b = await context.newPage();
    await b.goto(server.url + query);
    await b.waitForFunction(() => document.getElementById('notice').textContent.includes('open in another tab'));
    await b.waitForTimeout(500);
    assert.equal(await b.evaluate(() => Module.calledRun === true), false, 'the second tab started the game');
    await press(a, 'Space');  // the first one plays on
    await b.close();
    // Once the first tab is gone, a new one starts.
    await a.close();
    const c = await openGame(context, server.url + query);
    assert.deepEqual(c.problems, []);
    await context.close();
  });

  test('a full storage is said on the page, the game goes on and keeps what was stored', async () => {
    const kept = historyBytes([['ZED', 4, 2, 30, 40], ['CAROL', 2, 1, 20, 30], ['DAVE', 1, 0, 5, 5]]);
    const folder = temporaryFolder('full');
    fs.writeFileSync(path.join(folder, 'Cannonix.Dat'), kept);
    const battle = path.join(folder, 'battle.png');
    // The headless host erases DAVE from the scoresheet, then plays on.
    runHeadless(folder, ['key Space', 'key Enter', 'type Ann', 'key Enter', 'type Bob', 'key Enter', 'key y',
                         'key Del', 'type DAVE', 'key Enter', 'key F10', `screen ${battle}`]);

    // The history is stored by one run of the browser; the next one starts
    // with the storage full (Chromium lets a run that has written go on
    // writing past a quota set later).
    const profile = temporaryFolder('profile');
    let context = await launchProfile(profile);
    profiles.push(context);
    let page = await openGame(context, server.url + query);
    await importHistory(page, kept);
    await context.close();
    context = await launchProfile(profile);
    profiles.push(context);
    page = await context.newPage();
    const session = await context.newCDPSession(page);
    const origin = new URL(server.url).origin;
    await session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    page = await openGame(context, server.url + query, page);

    // The settings' save and the erase both fail: said in words, and the game goes on.
    await press(page, 'Space');
    await press(page, 'Enter');
    await waitForProblem(page, /Could not save the game's settings in this browser: the browser's storage for this page is full/);
    for (const key of ['A', 'n', 'n', 'Enter', 'B', 'o', 'b', 'Enter', 'y', 'Delete', 'D', 'A', 'V', 'E', 'Enter']) {
      await press(page, key);
    }
    await waitForProblem(page, /Could not save the players' history in this browser: the browser's storage for this page is full/);
    await press(page, 'F10');
    await expectPicture(page, battle, 'the battle after the failed saves');
    assert.match(await problemLine(page), /players' history/, 'a key took the line away');
    // An import fails the same way, and the game is not held.
    page.once('dialog', (dialog) => dialog.accept());
    await page.setInputFiles('#import-file', { name: 'new.dat', mimeType: 'application/octet-stream',
                                               buffer: historyBytes([['EVE', 1, 1, 50, 50]]) });
    await waitForProblem(page, /The history was not imported: the browser's storage for this page is full/);
    await press(page, 'Right');
    assert.deepEqual(await storedHistory(page), kept, 'what was stored changed');

    // With room again, a new start finds the history it had.
    await session.send('Storage.overrideQuotaForOrigin', { origin });
    await page.reload();
    await settle(page);
    assert.deepEqual(Buffer.from(await page.evaluate(() => Array.from(Module.cannonix.exportHistory()))), kept);
    assert.equal(await problemLine(page), '');
    await context.close();
  });

  test('a narrow page wraps the key help instead of cutting it', async () => {
    const context = await browser.newContext({ viewport: { width: 360, height: 640 } });
    const page = await openGame(context, server.url + query);
    const boxes = await page.evaluate(() => Array.from(document.querySelectorAll('#help kbd, #bar button, #bar a, #bar label'))
      .map((e) => { const r = e.getBoundingClientRect(); return { text: e.textContent, left: r.left, right: r.right, width: r.width }; }));
    for (const box of boxes) assert.ok(box.width > 0 && box.left >= 0 && box.right <= 360, `cut: ${JSON.stringify(box)}`);
    const help = await page.evaluate(() => { const h = document.getElementById('help'); return [h.scrollWidth, h.clientWidth]; });
    assert.ok(help[0] <= help[1], `the help is ${help[0]} wide in ${help[1]}`);
    await context.close();
  });

  test('a page without options starts from a menu of the ways to play', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const choices = [
      ['Two players', ''],
      ['easy', '?computer=2&level=easy'],
      ['fair', '?computer=2&level=fair'],
      ['sharp', '?computer=2&level=sharp'],
      ['Demonstration', '?computer=both'],
    ];
    for (const [label, search] of choices) {
      await page.goto(server.url);
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => typeof Module.cannonix), 'undefined', 'the game started before a choice');
      await page.getByRole('button', { name: label, exact: true }).click();
      await settle(page);
      assert.equal(await page.evaluate(() => location.search), search, label);
      assert.deepEqual(await page.evaluate(() => Module.arguments), [...new URLSearchParams(search)].flatMap(([n, v]) => ['--' + n, v]));
    }
    // The first choice is ready for the Enter key.
    await page.goto(server.url);
    await page.keyboard.press('Enter');
    await settle(page);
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
