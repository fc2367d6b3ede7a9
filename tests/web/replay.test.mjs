// Replays on the page: a set recorded in the page replays in the headless
// host, the headless host's recordings replay in the page to the same
// pictures, and the page refuses what is no replay with a line saying why.
// A replay never touches what the browser stores, nor takes its lock.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';

import {
  expectPicture,
  headless,
  launchBrowser,
  openGame,
  press,
  query,
  recordSet,
  serveSite,
  site,
  storedFiles,
  storedHistory,
  temporaryFolder,
  waitForProblem,
} from './support.mjs';

const catalogue = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'replays');
const names = fs.readdirSync(catalogue).filter((name) => name.endsWith('.cxr')).map((name) => name.slice(0, -4)).sort();
// Fast enough for the whole catalogue; the picture at each end is the same at any speed.
const speed = 64;

let server, browser, served;

before(async () => {
  // The site with the catalogue beside it, as a site would offer replays to link.
  served = temporaryFolder('replay-site');
  fs.cpSync(site, served, { recursive: true });
  fs.cpSync(catalogue, path.join(served, 'replays'), { recursive: true });
  server = await serveSite(served);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The headless replay of `file`, its script's checks and then `lines`; the
// picture at the end of the replay is left in end.png of `folder`.
function replayHeadless(folder, file, script, lines = []) {
  const scriptFile = path.join(folder, 'replay-script.txt');
  const picture = path.join(folder, 'end.png');
  // One input command more than the recording's: never reached, so the
  // picture is the one the program showed when the replay ran out.
  fs.writeFileSync(scriptFile, [...script, 'key Space', `screen ${picture}`, ...lines].join('\n') + '\n');
  const out = path.join(folder, 'out');
  fs.mkdirSync(out, { recursive: true });
  const run = spawnSync(headless, ['--max-seconds', '100000', '--replay', file, '--dir', out, scriptFile]);
  return { status: run.status, stderr: run.stderr.toString(), picture, out };
}

// The script a recording of the catalogue was made from (none for one made in another host).
function catalogueScript(name) {
  const file = path.join(catalogue, `${name}.script`);
  if (!fs.existsSync(file)) return [];
  const run = spawnSync('awk', ['-f', path.join(catalogue, 'expand.awk'), file]);
  return run.stdout.toString().split('\n').filter(Boolean);
}

// A page of the context at `url`, with the script errors it meets.
async function openPage(context, url) {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(url);
  return page;
}

// Until the replay ran out of input or its program ended.
async function replayDone(page, timeout = 120000) {
  await page.waitForFunction(() => {
    const state = window.Module && Module.cannonixReplay && Module.cannonixReplay.state();
    return state && (state.over || state.ended);
  }, null, { timeout, polling: 50 });
  return page.evaluate(() => ({ ...Module.cannonixReplay.state(), status: document.getElementById('status').textContent }));
}

// A page that counts every opening of the browser's storage and every
// request of its locks.
async function watchedContext() {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.addInitScript(() => {
    window.storageUse = { opened: 0, locked: 0 };
    const open = indexedDB.open.bind(indexedDB);
    indexedDB.open = (...args) => {
      ++window.storageUse.opened;
      return open(...args);
    };
    if (navigator.locks) {
      const request = navigator.locks.request.bind(navigator.locks);
      navigator.locks.request = (...args) => {
        ++window.storageUse.locked;
        return request(...args);
      };
    }
  });
  return context;
}

describe('replays on the page', () => {
  test('a set played by keys in the page replays headless with the same digests and history bytes', async () => {
    const folder = temporaryFolder('page-set');
    const set = await recordSet(folder, ['Ann', 'Bob']);
    const context = await browser.newContext({ acceptDownloads: true });
    const page = await openGame(context, server.url + query);
    const downloaded = async (name) => {
      const download = page.waitForEvent('download');
      await page.click('#replay-download');
      const saved = await download;
      assert.match(saved.suggestedFilename(), /^cannonix-\d{8}-\d{6}\.cxr$/);
      const file = path.join(folder, name);
      fs.copyFileSync(await saved.path(), file);
      return file;
    };
    for (const key of set.keys.slice(0, -1)) await press(page, key);
    const stored = await storedHistory(page);
    assert.deepEqual(stored, set.history, 'the page played the set the headless host played');
    // While the game asks for another set: the journal so far.
    const sofar = replayHeadless(temporaryFolder('so-far'), await downloaded('so-far.cxr'), []);
    assert.equal(sofar.status, 0, sofar.stderr);
    assert.deepEqual(fs.readFileSync(path.join(sofar.out, 'Cannonix.Dat')), stored, 'the replay wrote the page\'s history');

    await page.keyboard.press('n');  // the program ends; its journal is whole
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('has ended'));
    const file = await downloaded('whole.cxr');
    if (process.env.CANNONIX_KEEP_PAGE_REPLAY) fs.copyFileSync(file, process.env.CANNONIX_KEEP_PAGE_REPLAY);
    const whole = replayHeadless(folder, file, []);
    assert.equal(whole.status, 0, whole.stderr);
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('a headless recording stopped in a set replays in the page to the picture where it stopped', async () => {
    const folder = temporaryFolder('stopped');
    const script = ['key Space', 'key Enter', 'type Ann', 'key Enter', 'type Bob', 'key Enter', 'key Right', 'key Up',
                    'key Enter', 'wait 30', 'click 3 38', 'wait 30', 'key Left', 'key Down', 'key Enter', 'wait 30',
                    'key Tab', 'key Right'];
    const file = path.join(served, 'stopped.cxr');
    const record = spawnSync(headless, ['--seed', '9', '--max-seconds', '100000', '--record', file, '-'],
                             { cwd: folder, input: script.join('\n') + '\n' });
    assert.equal(record.status, 0, record.stderr.toString());
    const replay = replayHeadless(folder, file, script);
    assert.equal(replay.status, 0, replay.stderr);

    const context = await watchedContext();
    const page = await openPage(context, `${server.url}?replay=stopped.cxr&replay-speed=${speed}`);
    const state = await replayDone(page);
    assert.deepEqual([state.over, state.ended, state.status], [true, false, ''], 'it ran out of input, matching');
    await expectPicture(page, replay.picture, 'where the recording stopped');
    assert.equal(await page.locator('#replay-state').textContent(), 'Replay of stopped.cxr: the recording ends here');
    // The game's keys go nowhere in a replay.
    await page.keyboard.press('Enter');
    await expectPicture(page, replay.picture, 'after a key of the page');
    assert.deepEqual(await page.evaluate(() => window.storageUse), { opened: 0, locked: 0 });
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('every recording of the catalogue replays in the page as in the headless host', async () => {
    const context = await watchedContext();
    for (const name of names) {
      const folder = temporaryFolder(`catalogue-${name}`);
      const replay = replayHeadless(folder, path.join(catalogue, `${name}.cxr`), catalogueScript(name));
      assert.equal(replay.status, 0, `${name} headless: ${replay.stderr}`);
      const page = await openPage(context, `${server.url}?replay=replays/${name}.cxr&replay-speed=${speed}`);
      const state = await replayDone(page);
      assert.equal(state.status, '', `${name}: ${state.status}`);
      if (state.ended) assert.equal(state.code, 0, name);
      // A script's input commands mark the program's looks only in the
      // headless host's own recordings: there the pictures at the end agree.
      if (!/^(page|window)_/.test(name)) await expectPicture(page, replay.picture, `${name} at its end`);
      assert.deepEqual(await page.evaluate(() => window.storageUse), { opened: 0, locked: 0 }, name);
      assert.deepEqual(page.problems, [], name);
      await page.close();
    }
    await context.close();
  });

  test('the viewer\'s keys, on the keyboard and the touch pad: N runs to the next turn and pauses, Space pauses, F runs at 4x, Esc leaves', async (t) => {
    const name = 'demonstration_easy_silent';
    const context = await browser.newContext();
    const open = async (replay, pace, extra = '') => {
      const page = await openPage(context, `${server.url}?replay=replays/${replay}.cxr&replay-speed=${pace}${extra}`);
      await page.waitForFunction(() => window.Module && Module.cannonixReplay && Module.cannonixReplay.state().pace);
      return page;
    };
    const shown = (page) => page.locator('#replay-state').textContent();
    const picture = (page) => page.evaluate(() => Module.pictureCanvas.toDataURL());
    const pausedAt = async (page) => {
      await page.waitForFunction(() => document.getElementById('replay-state').textContent.endsWith('\u2014 paused'),
                                 null, { timeout: 60000, polling: 20 });
      const first = await picture(page);
      await page.waitForTimeout(700);
      assert.equal(await picture(page), first, 'a pause holds the picture');
      assert.equal((await page.evaluate(() => Module.cannonixReplay.state())).over, false);
      return first;
    };

    const page = await open(name, 4, '&touch=1');
    assert.match(await page.locator('#help').textContent(), /Space pause.*N next turn.*F 1x or 4x.*Esc leave/);
    const pad = page.locator('#touch-pad [data-key]');
    await page.waitForFunction(() => document.querySelectorAll('#touch-pad [data-key]').length === 4);
    assert.deepEqual(await pad.evaluateAll((keys) => keys.map((k) => k.dataset.key)), ['pause', 'step', 'speed', 'leave']);
    await page.keyboard.press('n');
    const turn = await pausedAt(page);
    await page.keyboard.press('n');
    assert.notEqual(await pausedAt(page), turn, 'the next turn');
    await page.locator('#touch-pad [data-key="pause"]').click();
    await page.waitForFunction((text) => document.getElementById('replay-state').textContent === text,
                               `Replay of ${name}.cxr`);
    await page.waitForTimeout(300);
    await page.keyboard.press('Space');
    await pausedAt(page);
    await page.keyboard.press('Escape');
    await page.waitForURL((url) => !url.search.includes('replay'));
    await page.locator('#menu').waitFor({ state: 'visible' });
    assert.deepEqual(page.problems, []);
    await page.close();

    // One shot's flight at the game's pace and at 4x: the silence between
    // its launch sound and its impact, the replay's longest, takes about a
    // quarter as long (a wide band: browser timers stretch the shortest
    // steps), never next to nothing as when the short waits were skipped.
    const flight = async (keys) => {
      const page = await open('hit_at_distance_zero', 1);
      await page.waitForFunction(() => Module.cannonix);
      await page.evaluate(() => {
        const tones = Module.cannonix.tones, push = tones.push;
        window.toneTimes = [];
        tones.push = function(...entries) {
          for (const entry of entries) window.toneTimes.push(performance.now());
          return push.apply(this, entries);
        };
      });
      for (const key of keys) await page.keyboard.press(key);
      if (keys.length) assert.match(await shown(page), /\u2014 4x$/);
      await replayDone(page);
      const times = await page.evaluate(() => window.toneTimes);
      await page.close();
      return Math.max(...times.slice(1).map((t, i) => t - times[i]));
    };
    const plain = await flight([]);
    const fast = await flight(['f']);
    t.diagnostic(`the flight: 1x ${plain.toFixed(0)} ms, 4x ${fast.toFixed(0)} ms`);
    assert.ok(fast > plain / 6 && fast < plain / 2.5, `4x took ${fast} ms, 1x ${plain} ms`);
    await context.close();
  });

  test('a replay that no longer matches its recording stops, naming the round, with code 5', async () => {
    // The same demonstration with the computer aiming at another level: the
    // file is whole (its checksum made anew), its set is not the same.
    const bytes = Buffer.from(fs.readFileSync(path.join(catalogue, 'demonstration_easy_silent.cxr')));
    const level = bytes.indexOf(Buffer.from('\x05level\x04easy', 'latin1'));
    assert.ok(level > 0, 'the recording names its level');
    bytes.write('fair', level + 7, 'latin1');
    bytes.writeUInt32LE(zlib.crc32(bytes.subarray(0, bytes.length - 4)) >>> 0, bytes.length - 4);
    fs.writeFileSync(path.join(served, 'other-level.cxr'), bytes);
    const context = await browser.newContext();
    const page = await openPage(context, `${server.url}?replay=other-level.cxr&replay-speed=${speed}`);
    const state = await replayDone(page);
    assert.deepEqual([state.ended, state.code], [true, 5]);
    assert.match(state.status, /^replay: diverges in round 1 of set 1: state digest [0-9a-f]{16} after \d+ random draws, recorded [0-9a-f]{16}/);
    assert.equal(await page.locator('#replay-state').textContent(), 'Replay of other-level.cxr: it no longer matches its recording');
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('?replay= of a file that cannot be played says why on the page', async () => {
    const good = fs.readFileSync(path.join(catalogue, 'keys_as_scan_codes.cxr'));
    const damaged = Buffer.from(good);
    damaged[damaged.length - 10] ^= 0x55;
    const newer = Buffer.from(good);
    newer.writeUInt16LE(99, 8);
    const cases = [
      ['damaged.cxr', damaged, /The replay damaged\.cxr cannot be played: corrupt: its checksum does not match/],
      ['truncated.cxr', good.subarray(0, good.length - 20), /The replay truncated\.cxr cannot be played: truncated: \d+ of its \d+ bytes/],
      ['newer.cxr', newer, /cannot be played: made by a newer Cannonix: replay format 99, this one reads up to 1/],
      ['history.cxr', Buffer.alloc(36, 0x41), /The replay history\.cxr cannot be played: not a Cannonix replay/],
      ['missing.cxr', null, /The replay missing\.cxr could not be fetched: 404/],
      ['http://localhost:1/x.cxr', null, /A replay is played only from this site, not from http:\/\/localhost:1/],
    ];
    const context = await browser.newContext();
    for (const [name, bytes, message] of cases) {
      if (bytes) fs.writeFileSync(path.join(served, name), bytes);
      const page = await openPage(context, `${server.url}?replay=${encodeURIComponent(name)}`);
      await waitForProblem(page, message);
      assert.deepEqual(page.problems, [], name);
      await page.close();
    }
    await context.close();
  });

  test('"Open replay" plays a chosen file, from the menu and instead of a running game, leaving the storage as it was', async () => {
    const name = 'keys_as_scan_codes';
    const folder = temporaryFolder('open');
    const replay = replayHeadless(folder, path.join(catalogue, `${name}.cxr`), catalogueScript(name));
    const bytes = fs.readFileSync(path.join(catalogue, `${name}.cxr`));
    const context = await watchedContext();

    // From the start menu, before any game ran.
    const page = await openPage(context, server.url);
    await page.setInputFiles('#replay-file', { name: 'chosen.cxr', mimeType: 'application/octet-stream', buffer: bytes });
    let state = await replayDone(page);
    assert.deepEqual([state.ended, state.code, state.status], [true, 0, '']);
    await expectPicture(page, replay.picture, 'the chosen replay at its end');
    assert.deepEqual(await page.evaluate(() => window.storageUse), { opened: 0, locked: 0 });
    assert.equal(await page.locator('#replay-download').isVisible(), false, 'a replay offers no download of itself');

    // Instead of a game that runs: the page asks, then plays it afresh.
    await openGame(context, server.url + query, page);
    await press(page, 'Space');
    const before = await storedFiles(page);
    page.once('dialog', (dialog) => dialog.accept());
    const reloaded = page.waitForEvent('load');
    await page.setInputFiles('#replay-file', { name: 'chosen.cxr', mimeType: 'application/octet-stream', buffer: bytes });
    await reloaded;
    state = await replayDone(page);
    assert.deepEqual([state.ended, state.code, state.status], [true, 0, '']);
    assert.equal(await page.locator('#replay-state').textContent(), 'Replay of chosen.cxr: played to its end');
    assert.deepEqual(await page.evaluate(() => window.storageUse), { opened: 0, locked: 0 });
    assert.deepEqual(await storedFiles(page), before, 'the stored files are as the game left them');
    await context.close();
  });
});
