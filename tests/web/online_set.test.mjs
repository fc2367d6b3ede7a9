// Whole online sets between the page in chromium (over mosquitto's
// WebSockets listener) and cannonix-headless (over TCP), through a broker
// of the test's own: the page as host and as guest, its player typing a
// name, shooting and (as host) answering the questions, the headless
// host's side played by the computer; both record the set alike, and a
// watcher (headless, or the page by ?watch=CODE) sees the same digests.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { headless, temporaryFolder } from './support.mjs';
import { brokerSiteAndBrowser, haveMosquitto, HeadlessOnline, playPage, sameSet, until } from './online_support.mjs';

const skip = haveMosquitto() ? false : 'mosquitto is not installed';
const world = brokerSiteAndBrowser(skip);

const tcp = () => `mqtt://127.0.0.1:${world.broker.port}`;
const ws = () => encodeURIComponent(`ws://127.0.0.1:${world.broker.wsPort}`);
const shown = (page) => page.evaluate(() => ({ ...globalThis.cannonixOnline }));
const computer = ['--computer', '1', '--level', 'sharp'];

async function openPage(query) {
  const context = await world.browser.newContext();
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(`${world.server.url}${query}`);
  return page;
}

describe('whole online sets between the page and the headless host', { skip }, () => {
  test('the page hosts; a headless guest plays, a headless watcher and a watching page follow', async () => {
    const page = await openPage(`?host&seed=3&broker=${ws()}`);
    const { matchCode, watchCode } = await until(async () => {
      const now = await shown(page);
      return now.matchCode && now;
    }, 20000);
    // The codes on the page, and links to this page that take them.
    assert.equal(await page.locator('#online-match-code').textContent(), matchCode);
    const link = new URL(await page.locator('#online-watch-code-link').getAttribute('href'));
    assert.equal(link.searchParams.get('watch'), watchCode);
    // Another page follows by that link, as a friend's browser would.
    const watching = await openPage(link.search);

    const guest = new HeadlessOnline(headless, temporaryFolder('guest'), ['--join', matchCode, '--broker', tcp(),
                                                                         '--computer', '2', '--level', 'sharp']);
    const watcher = new HeadlessOnline(headless, temporaryFolder('watcher'), ['--watch', watchCode, '--broker', tcp()]);
    const ends = [guest.play(), watcher.play()];
    try {
      await playPage(page, 'Alice');
      guest.finish();
      watcher.finish();
    } catch (error) {
      guest.stop();
      watcher.stop();
      throw new Error(`${error.message}\nguest: ${guest.stderr}\nwatcher: ${watcher.stderr}`);
    }
    assert.deepEqual(await Promise.all(ends), [0, 0], guest.stderr + watcher.stderr);
    const own = await sameSet(page, guest, page.problems);
    assert.deepEqual(watcher.digests(), own.digests.trim().split('\n'));
    const followed = await until(async () => (await shown(watching)).digests, 60000);
    assert.equal(followed, own.digests);
    assert.deepEqual(watching.problems, []);
    await watching.context().close();
    console.log(`the page sent ${own.payloads} payloads, ${own.bytes} bytes in the set`);
    await page.context().close();
  });

  test('a headless host lets the page in by ?join=CODE', async () => {
    const host = new HeadlessOnline(headless, temporaryFolder('host'), ['--host', '--seed', '3', '--broker', tcp(),
                                                                       ...computer]);
    const code = await until(() => host.said('match code: '), 20000);
    const page = await openPage(`?join=${code}&broker=${ws()}`);
    const ended = host.play();
    try {
      await playPage(page, 'Bob');
      host.finish();
    } catch (error) {
      host.stop();
      throw new Error(`${error.message}\nhost: ${host.stderr}`);
    }
    assert.equal(await ended, 0, host.stderr);
    await sameSet(page, host, page.problems);
    await page.context().close();
  });
});
