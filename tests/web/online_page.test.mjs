// The page's "Host a game" and "Join a friend" in chromium, through a
// mosquitto of the test's own: the page over its WebSockets listener, the
// native peer over TCP, each side letting the other in by the handshake;
// and the one line the page shows for what it lacks.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';

import { launchBrowser, serveSite } from './support.mjs';
import {
  freePort, haveMosquitto, mqttForNode, online as module, startBroker, startPeer, until,
} from './online_support.mjs';

const { readMatchCode } = await module('codes.js');
const { fromHex, newKeyPair } = await module('crypto.js');
const { makeJoin, makeWelcome } = await module('trust.js');

const skip = haveMosquitto() ? false : 'mosquitto is not installed';
let broker, server, browser, peer;

before(async () => {
  if (skip) return;
  broker = await startBroker();
  server = await serveSite();
  browser = await launchBrowser();
  peer = startPeer();
});

after(async () => {
  if (skip) return;
  peer.stop();
  await browser.close();
  server.close();
  await broker.stop();
});

const tcp = () => `mqtt://127.0.0.1:${broker.port}`;
const ws = () => `ws://127.0.0.1:${broker.wsPort}`;

async function openPage(query, context = browser) {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(`${server.url}${query}`);
  return page;
}

const online = (page) => page.evaluate(() => ({ ...globalThis.cannonixOnline }));
const line = (page) => page.locator('#online-line').textContent();

async function reaches(page, state) {
  await until(async () => (await online(page)).state === state);
  return online(page);
}

describe('online play in the page', { skip }, () => {
  test('the menu keeps its ways to play and offers online play beside them', async () => {
    const page = await openPage('');
    const buttons = await page.locator('#menu button').allTextContents();
    assert.deepEqual(buttons,
                     ['Two players', 'easy', 'fair', 'sharp', 'Demonstration', 'Host a game', 'Join a friend']);
    await page.getByText('Join a friend').click();
    await page.locator('#online-code').fill('12345-67890');
    await page.keyboard.press('Enter');
    assert.equal(await line(page), 'That code does not read: a code has 35 letters and digits.');
    await page.getByText('Back').click();
    assert.equal(await page.locator('#online').count(), 0);
    assert.deepEqual(await page.locator('#menu button:visible').allTextContents(), buttons);
    assert.equal(new URL(page.url()).search, '');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a page that hosts lets the native peer in by its match code', async () => {
    const page = await openPage(`?broker=${encodeURIComponent(ws())}`);
    await page.getByText('Host a game').click();
    const waiting = await reaches(page, 'waiting');
    assert.equal(await page.locator('#online-match-code').textContent(), waiting.matchCode);
    // Someone who has the match's topics but not its secret is not let in:
    // neither with a join bound to a guessed secret nor with one for another host.
    const { code } = readMatchCode(waiting.matchCode);
    const guessed = { ...code, secret: code.secret.replace(/.$/, (c) => (c === 'A' ? 'B' : 'A')) };
    const stranger = await newKeyPair();
    const intruder = mqttForNode().connect(tcp(), { clientId: 'cx-stranger' });
    const joins = [await makeJoin(guessed, fromHex(waiting.ownKey), stranger),
                   await makeJoin(code, stranger.publicKey, stranger)];
    for (const join of joins)
      await intruder.publishAsync(`cannonix/1/${code.matchId}/guest/join`, Buffer.from(join), { qos: 1 });
    await intruder.endAsync();
    await until(async () => (await online(page)).refused === joins.length);
    assert.equal((await online(page)).state, 'waiting');
    const [state, hostKey, guestKey] = (await peer.ask(`join-match ${tcp()} ${waiting.matchCode} 20`)).split(' ');
    assert.equal(state, 'connected');
    assert.equal(hostKey, waiting.ownKey);
    const connected = await reaches(page, 'connected');
    assert.equal(connected.otherKey, guestKey);
    assert.equal(await line(page), 'Connected to your friend.');
    // A reload comes back to hosting, on the same broker.
    assert.equal(new URL(page.url()).searchParams.get('broker'), ws());
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a page given ?join=CODE is let in by the native host, not put off by a forged welcome', async () => {
    const code = (await peer.ask(`host-match ${tcp()} 20`)).replace('match code: ', '');
    assert.match(await peer.next(), /^watch code: /);
    // A stranger's welcome, kept on the broker, says the match has another guest.
    const { matchId } = readMatchCode(code).code;
    const stranger = await newKeyPair();
    const forged = await makeWelcome(matchId, stranger, stranger.publicKey);
    const intruder = mqttForNode().connect(tcp(), { clientId: 'cx-stranger' });
    await intruder.publishAsync(`cannonix/1/${matchId}/host/welcome`, Buffer.from(forged), { qos: 1, retain: true });
    await intruder.endAsync();
    // Typed by hand, with blanks and in small letters.
    const typed = encodeURIComponent(` ${code.toLowerCase()} `);
    const page = await openPage(`?broker=${encodeURIComponent(ws())}&join=${typed}`);
    const [state, guestKey, hostKey] = (await peer.next()).split(' ');
    assert.equal(state, 'connected');
    const connected = await reaches(page, 'connected');
    assert.equal(connected.otherKey, hostKey);
    assert.equal(connected.ownKey, guestKey);
    assert.equal(await line(page), 'Connected to the host.');
    assert.equal(connected.refused, 1);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a second guest is told the match has its players', async () => {
    const first = await openPage(`?broker=${encodeURIComponent(ws())}&host`);
    const { matchCode } = await reaches(first, 'waiting');
    assert.equal((await peer.ask(`join-match ${tcp()} ${matchCode} 20`)).split(' ')[0], 'connected');
    const second = await openPage(`?broker=${encodeURIComponent(ws())}&join=${matchCode}`);
    await reaches(second, 'failed');
    assert.equal(await line(second), 'Another player has joined this match.');
    await first.close();
    await second.close();
  });

  test('what the page lacks is said in one line', async () => {
    const closed = `ws://127.0.0.1:${await freePort()}`;
    const unreachable = await openPage(`?broker=${encodeURIComponent(closed)}&host`);
    await until(async () => (await line(unreachable)).startsWith(`Cannot reach the broker at ${closed}`));
    await unreachable.close();

    const wrong = await openPage(`?broker=${encodeURIComponent(tcp())}&host`);
    await reaches(wrong, 'failed');
    assert.equal(await line(wrong), `The broker must be a ws:// or wss:// address, and ${tcp()} is not one.`);
    await wrong.close();

    // A browser without Ed25519 in its WebCrypto.
    const old = await browser.newContext();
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
    await page.goto(`${server.url.replace('127.0.0.1', 'cannonix.test')}?broker=${encodeURIComponent(ws())}&host`);
    await reaches(page, 'failed');
    assert.match(await line(page), /^Online play needs a secure page \(https, or localhost\)/);
    await insecure.close();
  });
});
