// The page hosting a whole set over a network that delays and drops
// (online_faults.sh makes it, and cuts the page off once told through the
// mark file): the headless guest, its side played by the computer, ends
// with the page's digests and history.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { launchBrowser, serveSite, temporaryFolder } from './support.mjs';
import { HeadlessOnline, playPage, sameSet, until } from './online_support.mjs';

const { CANNONIX_FAULTS_GUEST: guestProgram, CANNONIX_FAULTS_MARK: mark, CANNONIX_FAULTS_TCP: tcp,
        CANNONIX_FAULTS_WS: ws } = process.env;
const skip = guestProgram ? false : 'run by online_faults.sh';

test('the page hosts a set on a network that delays, drops and cuts it off', { skip, timeout: 360000 }, async () => {
  const server = await serveSite();
  const browser = await launchBrowser();
  let guest = null;
  let watching = null;
  let bound = null;
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    // What the page's program said, for a failure's message.
    const said = [];
    page.on('console', (message) => said.push(`${new Date().toISOString().slice(11, 23)} ${message.text()}`));
    const told = () => `\nthe page said: ${said.slice(-60).join('\n')}\nthe guest said: ${guest.stderr}`;
    await page.goto(`${server.url}?host&seed=3&broker=${encodeURIComponent(ws)}`);
    const { matchCode } = await until(async () => {
      const now = await page.evaluate(() => ({ ...globalThis.cannonixOnline }));
      return now.matchCode && now;
    }, 60000);
    guest = new HeadlessOnline(guestProgram, temporaryFolder('guest'),
                               ['--join', matchCode, '--broker', tcp, '--computer', '2', '--level', 'sharp']);
    const ended = guest.play(360000);
    // The cut 15 s into the set (of a minute or two).
    let started = 0;
    let lastLine = '';
    watching = setInterval(async () => {
      const now = await page.evaluate(() => ({ ...globalThis.cannonixOnline })).catch(() => ({}));
      const line = `${now.mover} / ${now.waiting}`;
      if (line !== lastLine) said.push(`${new Date().toISOString().slice(11, 23)} shown: ${(lastLine = line)}`);
      if (now.mover && !started) started = Date.now();
      if (started && Date.now() - started > 15000 && !fs.existsSync(mark)) fs.writeFileSync(mark, `${now.mover}\n`);
    }, 100);
    // A guest that failed, or ended while the page's set went on, ends the test.
    const guestGone = ended.then(async (code) => {
      if (code === 0) await new Promise((resolve) => setTimeout(resolve, 30000).unref());
      throw new Error(`the guest ended (code ${code}) while the page's set went on`);
    });
    guestGone.catch(() => {}); // the race sees it; after the race, nobody need
    // The page's player has no bound of its own that a stall cannot outlast.
    const stalled = new Promise((resolve, reject) => {
      bound = setTimeout(() => reject(new Error('the set did not end within 280 s')), 280000);
    });
    try {
      await Promise.race([playPage(page, 'Alice', 240000), guestGone, stalled]);
      clearTimeout(bound);
      guest.finish();
      assert.equal(await ended, 0);
      await sameSet(page, guest, problems);
    } catch (error) {
      throw new Error(`${error.message}${told()}`);
    }
  } finally {
    clearTimeout(bound);
    clearInterval(watching);
    if (guest) guest.stop();
    // A wedged browser must not hold the test past its own message.
    await Promise.race([browser.close(), new Promise((resolve) => setTimeout(resolve, 10000).unref())]);
    server.close();
  }
});
