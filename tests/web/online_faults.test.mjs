// The page hosting a whole set over a bad network (online_faults.sh makes
// it, and cuts the page off once told through the mark file): the headless
// guest, its side played by the computer, ends with the page's digests and
// history.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { launchBrowser, serveSite, temporaryFolder } from './support.mjs';
import { HeadlessOnline, playPage, sameSet, until } from './online_support.mjs';

const { CANNONIX_FAULTS_GUEST: guestProgram, CANNONIX_FAULTS_MARK: mark, CANNONIX_FAULTS_TCP: tcp,
        CANNONIX_FAULTS_WS: ws } = process.env;
const skip = guestProgram ? false : 'run by online_faults.sh';

test('the page hosts a set on a network that delays and cuts it off', { skip, timeout: 360000 }, async () => {
  const server = await serveSite();
  const browser = await launchBrowser();
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`${server.url}?host&seed=3&broker=${encodeURIComponent(ws)}`);
  const { matchCode } = await until(async () => {
    const now = await page.evaluate(() => ({ ...globalThis.cannonixOnline }));
    return now.matchCode && now;
  }, 60000);
  const guest = new HeadlessOnline(guestProgram, temporaryFolder('guest'),
                                   ['--join', matchCode, '--broker', tcp, '--computer', '2', '--level', 'sharp']);
  const ended = guest.play(360000);
  // The cut 15 s into the set (of a minute or two).
  let started = 0;
  const watching = setInterval(async () => {
    const now = await page.evaluate(() => ({ ...globalThis.cannonixOnline })).catch(() => ({}));
    if (now.mover && !started) started = Date.now();
    if (started && Date.now() - started > 15000 && !fs.existsSync(mark)) fs.writeFileSync(mark, `${now.mover}\n`);
  }, 100);
  try {
    await playPage(page, 'Alice', 300000);
    guest.finish();
  } catch (error) {
    guest.stop();
    throw new Error(`${error.message}\nguest: ${guest.stderr}`);
  } finally {
    clearInterval(watching);
  }
  assert.equal(await ended, 0, guest.stderr);
  await sameSet(page, guest, problems);
  await browser.close();
  server.close();
});
