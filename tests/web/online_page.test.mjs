// The page's "Host a game" and "Join a friend" in chromium, through a
// mosquitto of the test's own: the menu's panel, and the one line the page
// shows for what it lacks or what keeps a set from starting.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { chromium } from 'playwright-core';

import { waitForProblem } from './support.mjs';
import { brokerSiteAndBrowser, freePort, haveMosquitto, until } from './online_support.mjs';

const skip = haveMosquitto() ? false : 'mosquitto is not installed';
const world = brokerSiteAndBrowser(skip);

const tcp = () => `mqtt://127.0.0.1:${world.broker.port}`;
const ws = () => `ws://127.0.0.1:${world.broker.wsPort}`;

async function openPage(query, context = world.browser) {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(`${world.server.url}${query}`);
  return page;
}

const online = (page) => page.evaluate(() => ({ ...globalThis.cannonixOnline }));
const line = (page) => page.locator('#online-line').textContent();

async function reaches(page, state) {
  await until(async () => (await online(page)).state === state);
  return online(page);
}

describe('online play in the page', { skip }, () => {
  test('the menu offers online play beside its ways to play, and a code typed starts the set', async () => {
    const page = await openPage(`?broker=${encodeURIComponent(ws())}`);
    const buttons = await page.locator('#menu button').allTextContents();
    assert.deepEqual(buttons,
                     ['Two players', 'easy', 'fair', 'sharp', 'Demonstration', 'Host a game', 'Join a friend']);
    await page.getByText('Join a friend').click();
    await page.locator('#online-code').waitFor();
    await page.getByText('Back').click();
    assert.equal(await page.locator('#online').count(), 0);
    assert.deepEqual(await page.locator('#menu button:visible').allTextContents(), buttons);
    assert.equal(new URL(page.url()).searchParams.has('join'), false);

    // The program reads the code, and says in one line why it does not read.
    await page.getByText('Join a friend').click();
    await page.locator('#online-code').fill('12345-67890');
    await page.keyboard.press('Enter');
    await waitForProblem(page, /^The online set cannot start: .*35/);
    assert.equal(new URL(page.url()).searchParams.get('join'), '12345-67890');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('what the page lacks is said in one line', async () => {
    const closed = `ws://127.0.0.1:${await freePort()}`;
    const unreachable = await openPage(`?broker=${encodeURIComponent(closed)}&host&online-timeout=2`);
    await waitForProblem(unreachable, /^The online set cannot start: The broker cannot be reached\.$/, 20000);
    await unreachable.close();

    const wrong = await openPage(`?broker=${encodeURIComponent(tcp())}&host`);
    await reaches(wrong, 'failed');
    assert.equal(await line(wrong), `The broker must be a ws:// or wss:// address, and ${tcp()} is not one.`);
    await wrong.close();

    // A browser without Ed25519 in its WebCrypto.
    const old = await world.browser.newContext();
    await old.addInitScript(() => {
      const generate = crypto.subtle.generateKey.bind(crypto.subtle);
      crypto.subtle.generateKey = (algorithm, ...rest) =>
        (algorithm.name || algorithm) === 'Ed25519' ? Promise.reject(new DOMException('no', 'NotSupportedError'))
                                                    : generate(algorithm, ...rest);
    });
    const noEd25519 = await openPage(`?broker=${encodeURIComponent(ws())}&host`, old);
    await reaches(noEd25519, 'failed');
    assert.match(await line(noEd25519), /^This browser has no Ed25519 signatures/);
    await old.close();

    // Served under a name that is not the machine's own: no secure context.
    const insecure = await chromium.launch({
      executablePath: process.env.CANNONIX_CHROMIUM || '/usr/bin/chromium',
      args: ['--host-resolver-rules=MAP cannonix.test 127.0.0.1', '--disable-background-networking',
             ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
    });
    const page = await insecure.newPage();
    await page.goto(`${world.server.url.replace('127.0.0.1', 'cannonix.test')}?broker=${encodeURIComponent(ws())}&host`);
    await reaches(page, 'failed');
    assert.match(await line(page), /^Online play needs a secure page \(https, or localhost\)/);
    await insecure.close();
  });
});
