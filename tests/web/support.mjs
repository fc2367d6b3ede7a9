// What the browser tests share: the page served on 127.0.0.1, Debian's
// chromium driven by playwright-core, and the headless host as the oracle
// of what the game shows for the same input.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { chromium } from 'playwright-core';

export const site = process.env.CANNONIX_SITE;
export const headless = process.env.CANNONIX_HEADLESS;
if (!site || !headless) throw new Error('CANNONIX_SITE and CANNONIX_HEADLESS must name the page folder and the harness');

// The fixed start of every game here, so that dates and the seed agree.
export const seed = 5;
export const clock = '2000-01-01 12:00:00';
export const query = `?seed=${seed}&clock=${encodeURIComponent(clock)}`;
export const oracleOptions = ['--seed', String(seed), '--clock', clock, '--max-seconds', '100000'];

// Removed with all they hold when the test program ends, however it ends
// short of a kill: the browsers and programs that used them are gone by then.
const temporaryFolders = [];
process.on('exit', () => {
  for (const folder of temporaryFolders) fs.rmSync(folder, { recursive: true, force: true });
});
export function temporaryFolder(name) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `cannonix-web-${name}-`));
  temporaryFolders.push(folder);
  return folder;
}

// ---- the page, served as static files ----

const types = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

export async function serveSite(folder = site) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname.replace(/^\/$/, '/index.html');
    const file = path.join(folder, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      response.end(bytes);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Debian's chromium, never a downloaded one; its sandbox needs a user that
// is not root. Nothing of it reaches out to the network.
function browserOptions() {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
                '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return { executablePath: process.env.CANNONIX_CHROMIUM || '/usr/bin/chromium', args };
}

export async function launchBrowser() {
  return chromium.launch(browserOptions());
}

// A browser that keeps what the page stores in `folder` from one start to
// the next, as a player's does.
export async function launchProfile(folder) {
  return chromium.launchPersistentContext(folder, browserOptions());
}

export async function openGame(context, url, page = null) {
  page = page || (await context.newPage());
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  page.on('console', (message) => {
    // The tests' own readbacks of the canvas draw a hint about speed.
    if (message.text().startsWith('Canvas2D:')) return;
    if (message.type() === 'error' || message.type() === 'warning') page.problems.push(message.text());
  });
  await page.goto(url);
  await settle(page);
  return page;
}

// Until the game waits for input with its picture shown, twice in a row.
export async function settle(page, timeout = 60000) {
  const until = Date.now() + timeout;
  for (;;) {
    await page.waitForFunction(() => window.Module && Module.cannonix && Module.cannonix.settled(), null, {
      timeout: Math.max(1, until - Date.now()),
      polling: 10,
    });
    await page.waitForTimeout(30);
    if (await page.evaluate(() => Module.cannonix.settled())) return;
  }
}

// Script key names (as the headless host takes them) to the browser's.
const browserKeys = { Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight' };

export function browserKey(key) {
  return browserKeys[key] || key;
}

export async function press(page, key) {
  await page.keyboard.press(browserKey(key));
  await settle(page);
}

// The canvas pixel in page coordinates that shows the middle of a text cell.
export async function cellPoint(page, row, column, cellHeight) {
  const box = await page.locator('#pointer').boundingBox();
  const size = await page.evaluate(() => [Module.pictureCanvas.width, Module.pictureCanvas.height]);
  const x = (column - 1) * 8 + 4, y = (row - 1) * cellHeight + Math.floor(cellHeight / 2);
  return { x: box.x + ((x + 0.5) * box.width) / size[0], y: box.y + ((y + 0.5) * box.height) / size[1] };
}

// Pixels of the picture canvas that differ from a PNG, polled for a while:
// the text cursor blinks, and the PNG shows it in its visible phase.
// The picture on the page is the headless host's PNG, pixel for pixel.
export async function expectPicture(page, png, what) {
  const result = await pictureDifference(page, png);
  assert.equal(result.differing, 0, `${what}: ${result.differing} pixels differ, ${result.detail}`);
}

export async function pictureDifference(page, pngFile, timeout = 2000) {
  const png = fs.readFileSync(pngFile).toString('base64');
  const until = Date.now() + timeout;
  let result;
  do {
    result = await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), {
        colorSpaceConversion: 'none',
        premultiplyAlpha: 'none',
      });
      const canvas = Module.pictureCanvas;
      if (canvas.width !== bitmap.width || canvas.height !== bitmap.height) {
        return { differing: -1, detail: `canvas ${canvas.width}x${canvas.height}, PNG ${bitmap.width}x${bitmap.height}` };
      }
      const scratch = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      scratch.drawImage(bitmap, 0, 0);
      const want = scratch.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let differing = 0, detail = '';
      for (let i = 0; i < want.length; i += 4) {
        if (want[i] === got[i] && want[i + 1] === got[i + 1] && want[i + 2] === got[i + 2]) continue;
        if (differing++ === 0) {
          const p = i / 4;
          detail = `first at (${p % canvas.width}, ${Math.floor(p / canvas.width)}): ` +
                   `canvas ${got.slice(i, i + 3).join(',')}, PNG ${want.slice(i, i + 3).join(',')}`;
        }
      }
      return { differing, detail };
    }, png);
    if (result.differing === 0) return result;
    await page.waitForTimeout(50);
  } while (Date.now() < until);
  return result;
}

// ---- the headless host ----

// Runs a whole script; returns what the harness printed.
export function runHeadless(folder, lines, options = oracleOptions) {
  const run = spawnSync(headless, [...options, '--dir', folder, '-'], { input: lines.join('\n') + '\n' });
  if (run.status !== 0) {
    throw new Error(`cannonix-headless ended with ${run.status}: ${run.stderr} ${run.stdout}`);
  }
  return run.stdout.toString();
}

// The headless host played move by move through a pipe: it shows the
// screen's text whenever the game waits for input.
export class HeadlessPlayer {
  constructor(folder, options = oracleOptions) {
    this.folder = folder;
    this.child = spawn(headless, [...options, '--dir', folder, '-'], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.lines = readline.createInterface({ input: this.child.stdout })[Symbol.asyncIterator]();
    this.looks = 0;
    this.keys = [];
  }

  send(command) {
    this.child.stdin.write(command + '\n');
  }

  key(name) {
    this.keys.push(name);
    this.send(`key ${name}`);
  }

  async look() {
    const file = path.join(this.folder, 'screen.txt');
    const token = `looked ${++this.looks}`;
    this.send(`text ${file}`);
    this.send(`echo ${token}`);
    const line = await this.lines.next();
    if (line.done || line.value !== token) throw new Error(`the headless host answered ${line.value}`);
    return fs.readFileSync(file, 'utf8');
  }

  async finish(commands) {
    for (const command of commands) this.send(command);
    this.child.stdin.end();
    const code = await new Promise((resolve) => this.child.on('close', resolve));
    if (code !== 0) throw new Error(`cannonix-headless ended with ${code}`);
  }
}

// The tones a headless script played: start, frequency, ticks.
export function readTones(file) {
  return fs.readFileSync(file, 'utf8').trim().split('\n').filter(Boolean).map((line) => {
    const [start, frequency, ticks] = line.split(' ').map(Number);
    return { start, frequency, ticks };
  });
}

// ---- the players' history ----

// The bytes of a history file: name, sets played, won, average, highest.
export function historyBytes(records) {
  return Buffer.concat(records.map(([name, ...numbers]) => {
    const record = Buffer.alloc(18, ' ');
    record.write(name.toUpperCase(), 0, 'latin1');
    numbers.forEach((n, i) => record.writeInt16LE(n, 10 + 2 * i));
    return record;
  }));
}

export function namesIn(history) {
  const names = [];
  for (let at = 0; at + 18 <= history.length; at += 18) names.push(history.subarray(at, at + 10).toString('latin1').trim());
  return names;
}

// A whole set at game speed 99, played by the headless host answering what
// its screen shows (Esc in round 10); the page gets the same keys. `keys`
// end with the answer to "play another set"; `ending` is the index of the
// key that ends the set and changes the history.
export async function recordSet(folder, names, history = null, options = []) {
  if (history) fs.writeFileSync(path.join(folder, 'Cannonix.Dat'), history);
  const player = new HeadlessPlayer(folder, [...oracleOptions, ...options]);
  let screen = await player.look();
  for (const key of ['Space', 'Tab', '+', 'Tab']) player.key(key);
  for (let i = 0; i < 49; ++i) player.key('+');
  player.key('Enter');
  for (const name of names) {
    for (const key of name) player.key(key);
    player.key('Enter');
  }
  screen = await player.look();
  if (screen.includes('Would you like to see the scoresheet?')) {
    player.key('n');
    screen = await player.look();
  }
  let ending = -1;
  for (let moves = 0; ; ++moves) {
    if (moves >= 1000) throw new Error('the set does not end');
    if (screen.includes('Do you want to see the players\' rankings?')) {
      if (ending < 0) ending = player.keys.length - 1;
      player.key('n');
    } else if (screen.includes('Do you wish to play another set')) {
      break;
    } else if (screen.includes('Another round? y/n')) player.key('y');
    else if (screen.includes('Press any key')) player.key('Space');
    else if (/Set\s+1 Round 10/.test(screen)) player.key('Esc');
    else player.key('Enter');
    screen = await player.look();
  }
  player.key('n');
  await player.finish([]);
  return { keys: player.keys, ending, history: fs.readFileSync(path.join(folder, 'Cannonix.Dat')) };
}

// What the page's storage holds, path to bytes, read from IndexedDB itself.
export async function storedFiles(page) {
  const files = await page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/cannonix');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const files = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) {
          db.close();
          resolve(files);
          return;
        }
        if (at.value.contents) files[at.key] = Array.from(at.value.contents);
        at.continue();
      };
    };
  }));
  return Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, Buffer.from(bytes)]));
}

export async function storedHistory(page) {
  const files = await storedFiles(page);
  const name = Object.keys(files).find((n) => n.toLowerCase().endsWith('/cannonix.dat'));
  return name ? files[name] : null;
}

// The page's red problem line ('' when hidden).
export async function problemLine(page) {
  return page.evaluate(() => {
    const line = document.getElementById('status');
    return line.hidden ? '' : line.textContent;
  });
}

export async function waitForProblem(page, pattern, timeout = 10000) {
  await page.waitForFunction((source) => {
    const line = document.getElementById('status');
    return !line.hidden && new RegExp(source).test(line.textContent);
  }, pattern.source, { timeout, polling: 20 });
}

// Imports a history through the page's file input and waits for the reload.
export async function importHistory(page, bytes, name = 'history.dat') {
  // The page asks before it replaces a history.
  if (await page.evaluate(() => Module.cannonix.exportHistory() !== null)) page.once('dialog', (dialog) => dialog.accept());
  const reloaded = page.waitForEvent('load');
  await page.setInputFiles('#import-file', { name, mimeType: 'application/octet-stream', buffer: bytes });
  await reloaded;
  await settle(page);
}
