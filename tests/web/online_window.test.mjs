// A whole online set between the page in chromium hosting over mosquitto's
// WebSockets listener and the window (cannonix --join CODE under a virtual
// display, over the TCP listener, its side played by the computer, fed
// through `--script -`): equal digests every round and the same history
// on both machines.
// online_window.sh gives it the display and the window's program.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { storedHistory, temporaryFolder } from './support.mjs';
import { brokerSiteAndBrowser, haveMosquitto, HeadlessOnline, playPage, until } from './online_support.mjs';

const window = process.env.CANNONIX_WINDOW;
const skip = !haveMosquitto() ? 'mosquitto is not installed' : !window ? 'no window program (online_window.sh)' : false;
const world = brokerSiteAndBrowser(skip);

test('the page hosts and the window joins: one set, recorded alike', { skip }, async () => {
  const context = await world.browser.newContext();
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`${world.server.url}?host&seed=3&broker=${encodeURIComponent(`ws://127.0.0.1:${world.broker.wsPort}`)}`);
  const { matchCode } = await until(async () => {
    const now = await page.evaluate(() => ({ ...globalThis.cannonixOnline }));
    return now.matchCode && now;
  }, 20000);
  const env = { ...process.env, SDL_AUDIODRIVER: 'dummy' };
  const guest = new HeadlessOnline(window, temporaryFolder('window'),
                                   ['--join', matchCode, '--broker', `mqtt://127.0.0.1:${world.broker.port}`,
                                    '--computer', '2', '--level', 'sharp'],
                                   { script: ['--script', '-'], env, idle: 'wait 0.002' });
  const ended = guest.play();
  try {
    await playPage(page, 'Alice');
    guest.finish();
  } catch (error) {
    guest.stop();
    throw new Error(`${error.message}\nwindow: ${guest.stderr}`);
  }
  assert.equal(await ended, 0, guest.stderr);
  const digests = (await page.evaluate(() => globalThis.cannonixOnline.digests)).trim().split('\n');
  assert.ok(digests.length >= 11, digests.join('\n'));
  assert.deepEqual(guest.digests(), digests);
  const history = await until(() => storedHistory(page));
  assert.deepEqual(fs.readFileSync(path.join(guest.folder, 'Cannonix.Dat')), history);
  assert.deepEqual(problems, []);
  await context.close();
});
