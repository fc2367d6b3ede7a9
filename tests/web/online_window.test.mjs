// Whole online sets between the page in chromium, over mosquitto's
// WebSockets listener, and the window (cannonix under a virtual display,
// over the TCP listener, its side played by the computer, fed through
// `--script -`), each hosting once: equal digests every round and the same
// history on both machines.
// online_window.sh gives it the display and the window's program.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { temporaryFolder } from './support.mjs';
import { brokerSiteAndBrowser, haveMosquitto, HeadlessOnline, playPage, sameSet, until } from './online_support.mjs';

const window = process.env.CANNONIX_WINDOW;
const skip = !haveMosquitto() ? 'mosquitto is not installed' : !window ? 'no window program (online_window.sh)' : false;
const world = brokerSiteAndBrowser(skip);
const env = { ...process.env, SDL_AUDIODRIVER: 'dummy' };
const tcp = () => `mqtt://127.0.0.1:${world.broker.port}`;
const ws = () => encodeURIComponent(`ws://127.0.0.1:${world.broker.wsPort}`);
// The window's side by the computer, its commands from standard input; a
// window takes a command at each of its looks, so it idles briefly.
const theWindow = (name, options) => new HeadlessOnline(window, temporaryFolder(name),
                                                        [...options, '--level', 'sharp'],
                                                        { script: ['--script', '-'], env, idle: 'wait 0.002' });

// Plays the page's side against the window to the set's end; then both
// machines hold the same digests and the same history.
async function playAgainstTheWindow(page, name, theirs) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  const ended = theirs.play();
  try {
    await playPage(page, name);
    theirs.finish();
  } catch (error) {
    theirs.stop();
    throw new Error(`${error.message}\nwindow: ${theirs.stderr}`);
  }
  assert.equal(await ended, 0, theirs.stderr);
  await sameSet(page, theirs, problems);
}

test('the page hosts and the window joins: one set, recorded alike', { skip }, async () => {
  const context = await world.browser.newContext();
  const page = await context.newPage();
  await page.goto(`${world.server.url}?host&seed=3&broker=${ws()}`);
  const { matchCode } = await until(async () => {
    const now = await page.evaluate(() => ({ ...globalThis.cannonixOnline }));
    return now.matchCode && now;
  }, 20000);
  await playAgainstTheWindow(page, 'Alice', theWindow('window', ['--join', matchCode, '--broker', tcp(), '--computer', '2']));
  await context.close();
});

test('the window hosts and the page joins: one set, recorded alike', { skip }, async () => {
  const host = theWindow('window-host', ['--host', '--seed', '3', '--broker', tcp(), '--computer', '1']);
  const code = await until(() => host.said('match code: '), 20000);
  const context = await world.browser.newContext();
  const page = await context.newPage();
  await page.goto(`${world.server.url}?join=${code}&broker=${ws()}`);
  await playAgainstTheWindow(page, 'Bob', host);
  await context.close();
});
