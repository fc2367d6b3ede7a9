// What the online tests share: a mosquitto of the test's own on free ports
// of 127.0.0.1 (scripts/online.sh), stopped by its pid, mqtt.js as the
// page's build installed it, and the two players of a whole set: the page
// in chromium played by its keys, the headless host by what its screen shows.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import readline from 'node:readline';
import { createRequire } from 'node:module';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, serveSite, storedHistory, temporaryFolder } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const source = path.resolve(here, '../..');
export const online = (name) => import(path.join(source, 'web/online', name));

// mqtt.js for node, from the folder the page's build installed it in (beside the site).
export function mqttForNode() {
  const site = process.env.CANNONIX_SITE;
  const folder = path.join(site ? path.dirname(path.resolve(site)) : path.join(source, 'build-web'), 'npm');
  return createRequire(path.join(folder, 'package.json'))('mqtt');
}

export async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

export const haveMosquitto = () =>
  fs.existsSync('/usr/sbin/mosquitto') || spawnSync('sh', ['-c', 'command -v mosquitto']).status === 0;

// A broker of the test's own: {port, wsPort, down(), up(), stop()}; a port
// someone took meanwhile means another try. Brought down and up again it
// keeps its ports and its database (sessions and retained messages).
export async function startBroker() {
  const dir = temporaryFolder('broker');
  let pid = 0;
  const run = (port, wsPort) => {
    const done = spawnSync('bash', [path.join(source, 'scripts/online.sh'), '--background', '--port', String(port),
                                    '--ws-port', String(wsPort), '--dir', dir], { encoding: 'utf8', timeout: 30000 });
    pid = Number((done.stdout || '').trim().split('\n').pop());
    return done.status === 0 && pid > 0;
  };
  const alive = () => {
    try {
      process.kill(pid, 0);
      return true;
    } catch {
      return false;
    }
  };
  // SIGTERM, and SIGKILL if it has not gone in 5 s.
  const end = async () => {
    if (!(pid > 0) || !alive()) return;
    process.kill(pid, 'SIGTERM');
    for (let i = 0; i < 100 && alive(); ++i) await new Promise((resolve) => setTimeout(resolve, 50));
    if (alive()) process.kill(pid, 'SIGKILL');
  };
  for (let attempt = 0; attempt < 3; ++attempt) {
    const port = await freePort();
    const wsPort = await freePort();
    if (!run(port, wsPort)) continue;
    return {
      port,
      wsPort,
      // Stopped, and started again on the same ports with what it kept.
      down: end,
      async up() {
        if (!run(port, wsPort)) throw new Error('online.sh could not start mosquitto again');
      },
      async stop() {
        await end();
        fs.rmSync(dir, { recursive: true, force: true });
      },
    };
  }
  throw new Error('online.sh could not start mosquitto');
}

// Resolves with what() once it is true, checking every 50 ms for at most ms.
export async function until(what, ms = 10000) {
  for (let waited = 0; waited < ms; waited += 50) {
    const value = await what();
    if (value) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`not within ${ms} ms: ${what}`);
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Whichever of `promises` settles first, or nothing after `ms`; no timer is left behind.
async function firstOf(promises, ms) {
  let timer;
  try {
    return await Promise.race([...promises, new Promise((resolve) => (timer = setTimeout(resolve, ms)))]);
  } finally {
    clearTimeout(timer);
  }
}

// cannonix-headless in an online set (--host, --join CODE or --watch CODE
// among `options`), its side played by the computer, fed one command at a
// time on its standard input: the answer its screen asks for, else a short
// wait. Its keys count only at its own moments (the host's questions); at
// the other machine's the set drops them. `stdout` keeps what it printed
// (its codes, and at its end the set's digests).
export class HeadlessOnline {
  // `script`: how the program is told to read its commands from standard
  // input (the window takes `--script -`); `env`: its environment; `idle`:
  // what it is told when its screen asks nothing (a window's waits are real
  // time, and it takes a command at each of its looks).
  constructor(program, folder, options, { script = ['-'], env = process.env, idle = 'wait 0.02' } = {}) {
    this.folder = folder;
    this.idle = idle;
    this.child = spawn(program, [...options, '--dir', folder, ...script], { stdio: ['pipe', 'pipe', 'pipe'], env });
    this.stdout = [];
    this.stderr = '';
    this.lastLooked = '';
    this.looks = 0;
    this.ended = new Promise((resolve) => this.child.on('close', (code) => resolve(code)));
    this.child.stdin.on('error', () => {}); // it may end before its last command
    this.child.stderr.on('data', (data) => (this.stderr += data));
    this.tokenSeen = () => {};
    readline.createInterface({ input: this.child.stdout }).on('line', (line) => {
      if (line.startsWith('looked ')) {
        this.lastLooked = line;
        this.tokenSeen(line);
      } else {
        this.stdout.push(line);
      }
    });
  }

  said(prefix) {
    const line = this.stdout.find((l) => l.startsWith(prefix));
    return line && line.slice(prefix.length);
  }

  digests() {
    return this.stdout.filter((l) => l.startsWith('digest '));
  }

  // Plays until its program ends (at most `ms`); its exit code. Once told
  // to finish, it plays on until its own game is over too (a window follows
  // the other machine in real time, so it may still be a round behind), and
  // then ends its script.
  async play(ms = 240000) {
    let code = null;
    this.ended.then((c) => (code = c));
    const screenFile = path.join(this.folder, 'screen.txt');
    const stateFile = path.join(this.folder, 'state.txt');
    const over = () => this.finishing && fs.existsSync(stateFile) &&
                       fs.readFileSync(stateFile, 'utf8').includes('\nquit_program=-1\n');
    for (const until = Date.now() + ms; code === null && !this.stopped && Date.now() < until;) {
      const token = `looked ${++this.looks}`;
      // Woken by the line itself (or the program's end, or a stop within a
      // second): the test must not take the processor from the players.
      const seen = new Promise((resolve) => (this.tokenSeen = (line) => line === token && resolve()));
      this.child.stdin.write(`text ${screenFile}\nstate ${stateFile}\necho ${token}\n`);
      while (code === null && !this.stopped && this.lastLooked !== token && Date.now() < until)
        await firstOf([seen, this.ended], Math.min(1000, Math.max(1, until - Date.now())));
      if (code !== null || over()) break;
      const screen = fs.existsSync(screenFile) ? fs.readFileSync(screenFile, 'utf8') : '';
      this.child.stdin.write(`${answerFor(screen) || this.idle}\n`);
    }
    if (this.finishing) {
      this.child.stdin.end();
      // A bound that does not keep the test's process alive once it ended.
      let bound;
      await Promise.race([this.ended, new Promise((resolve) => (bound = setTimeout(resolve, 30000)))]);
      clearTimeout(bound);
    }
    if (code === null) this.child.kill('SIGKILL');
    return this.ended;
  }

  // The set is over on the other machine: once it is over here too, the
  // script ends, as a script's end lets the program finish (it reads its
  // script to the end first).
  finish() {
    this.finishing = true;
  }

  // Ends it, played out or not (a test that failed).
  stop() {
    this.stopped = true;
    this.child.kill('SIGKILL');
  }
}

// One keyboard's answers, by what the screen asks.
function answerFor(screen) {
  if (screen.includes("Do you want to see the players' rankings?")) return 'key n';
  if (screen.includes('Do you wish to play another set')) return 'key n';
  if (screen.includes('Another round? y/n')) return 'key y';
  if (screen.includes('Press any key')) return 'key Space';
  if (screen.includes('Game Configuration')) return 'key Enter';
  return '';
}

// The page's player, by its own keys: the title, the menu and the questions
// when it hosts, its name, and at each of its battle prompts a shot that
// lowers the gun into the ground. The page says whose move it is and what
// the game waits for; the set ends when the page has its digests.
export async function playPage(page, name, ms = 240000) {
  const shot = [...Array(65).fill('ArrowLeft'), 'ArrowDown', ...Array(200).fill('ArrowLeft'), 'Enter'];
  let questions = 0;
  const state = () => page.evaluate(() => {
    const online = globalThis.cannonixOnline || {};
    return {
      mover: online.mover,
      what: globalThis.Module && Module.cannonix ? Module.cannonix.waiting().what : 'nothing',
      settled: !!(globalThis.Module && Module.cannonix && Module.cannonix.settled()),
      ended: online.digests !== undefined,
    };
  });
  // A few keys at a time: the game's buffer holds 15. The last of them may
  // hand the set to the other machine.
  const keys = async (list) => {
    for (let at = 0; at < list.length; at += 8) {
      for (const key of list.slice(at, at + 8)) await page.keyboard.press(key);
      await page.waitForFunction(() => Module.cannonix.settled() || globalThis.cannonixOnline.mover !== 'your move' ||
                                       globalThis.cannonixOnline.digests !== undefined,
                                 null, { timeout: 30000, polling: 5 }).catch(async (error) => {
        throw new Error(`${error.message} after ${list.length} keys: ${JSON.stringify(await state())}`);
      });
    }
  };
  for (const until = Date.now() + ms; Date.now() < until;) {
    const s = await state();
    if (s.ended) return;
    if (s.mover !== 'your move' || !s.settled) {
      await pause(20);
      continue;
    }
    if (process.env.CANNONIX_TEST_TRACE) console.log(Date.now() % 1000000, JSON.stringify(s), questions);
    switch (s.what) {
      case 'any_key': await keys(['Space']); break;
      case 'menu': await keys(['Enter']); break;
      case 'text_field': await keys([...name, 'Enter']); break;
      case 'battle_key': await keys(shot); break;
      // Nine times "Another round?", then no rankings and no other set.
      case 'yes_no': await keys([++questions <= 9 ? 'y' : 'n']); break;
      default: await pause(20);
    }
  }
  throw new Error(`the page's set did not end within ${ms} ms: ${JSON.stringify(await state())}`);
}

// A broker, the served site and a browser for the tests of one file:
// started before them and stopped after (the broker by its pid), none of
// them when the file's tests are skipped.
export function brokerSiteAndBrowser(skip) {
  const made = {};
  before(async () => {
    if (skip) return;
    made.broker = await startBroker();
    made.server = await serveSite();
    made.browser = await launchBrowser();
  });
  after(async () => {
    if (skip) return;
    await made.browser.close();
    made.server.close();
    await made.broker.stop();
  });
  return made;
}

// The page and another player ended one set alike: the same digests, every
// round's and the set's, and the same history; the page had no errors
// (`problems`). What the page showed at the end comes back.
export async function sameSet(page, player, problems) {
  const own = await page.evaluate(() => ({ ...globalThis.cannonixOnline }));
  const digests = own.digests.trim().split('\n');
  assert.ok(digests.length >= 11, own.digests);
  assert.equal(own.mover, '', 'whose move it is, shown after the set');
  try {
    assert.deepEqual(player.digests(), digests);
  } catch (error) {
    throw new Error(`${error.message}\nits standard error: ${player.stderr}`);
  }
  const history = await until(() => storedHistory(page));
  assert.deepEqual(fs.readFileSync(path.join(player.folder, 'Cannonix.Dat')), history);
  assert.deepEqual(problems, []);
  return own;
}
