// What the browser tests share: the page served on 127.0.0.1, Debian's
// chromium driven by playwright-core, and the headless host as the oracle
// of what the game shows for the same input.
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

export function temporaryFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `cannonix-web-${name}-`));
}

// ---- the page, served as static files ----

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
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
export async function launchBrowser() {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
                '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: process.env.CANNONIX_CHROMIUM || '/usr/bin/chromium', args });
}

export async function openGame(context, url) {
  const page = await context.newPage();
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

export async function press(page, key) {
  await page.keyboard.press(browserKeys[key] || key);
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
