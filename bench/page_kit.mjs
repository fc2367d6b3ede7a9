// The page against the floor page (bench/floor_page.html, a bare canvas that
// moves a 2x2 dot through 208 steps 12.5 ms apart), both in one headless
// chromium in the same run, in turns: navigation to the first picture,
// processor use at rest (the title and the names screen against the floor
// at rest), and processor use of a flight at game speed 50 against the
// floor's flight. Processor time is read from /proc: every process of the
// browser, and the renderers' main threads. Prints min / median / max over
// the repeats and the game's median as a ratio to the floor's.
//
// node bench/page_kit.mjs --site DIR [--repeats N] [--quick] [--chromium PATH]
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
// playwright-core as the browser tests install it (tests/web/setup.sh).
const { chromium } = createRequire(path.join(root, 'tests/web/package.json'))('playwright-core');

const options = { site: null, repeats: 5, idle: 3, chromium: '/usr/bin/chromium' };
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (a === '--site') options.site = path.resolve(process.argv[++i]);
  else if (a === '--repeats') options.repeats = Number(process.argv[++i]);
  else if (a === '--chromium') options.chromium = process.argv[++i];
  else if (a === '--quick') Object.assign(options, { repeats: 1, idle: 1 });
  else throw new Error(`unknown option ${a}`);
}
if (!options.site || !fs.existsSync(path.join(options.site, 'index.html'))) {
  throw new Error('--site must name the built page (build-web/site)');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const wall = () => performance.timeOrigin + performance.now();  // ms, the clock the page's times are turned into

// ---- the two pages, served from 127.0.0.1 ----

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
  const name = new URL(request.url, 'http://127.0.0.1').pathname;
  const file = name === '/floor.html' ? path.join(root, 'bench/floor_page.html')
                                      : path.join(options.site, path.normalize(name === '/' ? '/index.html' : name));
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
const base = `http://127.0.0.1:${server.address().port}/`;

// ---- processor time from /proc ----

function children() {
  const parents = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      parents.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  return parents;
}

// Every process of the browser, and which of them are renderers.
function browserProcesses(browserPid) {
  const parents = children();
  const inTree = new Set([browserPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!inTree.has(pid) && inTree.has(parent)) {
        inTree.add(pid);
        grew = true;
      }
    }
  }
  return [...inTree].map((pid) => {
    let renderer = false;
    try {
      renderer = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer');
    } catch {}
    return { pid, renderer };
  });
}

// Processor time (ns) of all threads, of the renderers' main threads, and
// of the browser's game pad polling (a thread that wakes every few
// milliseconds while a page listens for pads, which the game's page does
// and the floor does not); threads come and go, so each reading adds what
// each did since the last.
class meter {
  constructor(processes) {
    this.processes = processes;
    this.last = new Map();
    this.all = 0;
    this.main = 0;
    this.pads = 0;
    this.names = new Map();
    this.read();
  }

  read() {
    for (const { pid, renderer } of this.processes) {
      let tasks = [];
      try {
        tasks = fs.readdirSync(`/proc/${pid}/task`);
      } catch {
        continue;
      }
      for (const tid of tasks) {
        let ns;
        try {
          ns = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        } catch {
          continue;
        }
        const key = `${pid}/${tid}`;
        if (!this.names.has(key)) {
          try {
            this.names.set(key, fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim());
          } catch {
            this.names.set(key, '');
          }
        }
        const before = this.last.has(key) ? this.last.get(key) : null;
        this.last.set(key, ns);
        if (before === null) continue;
        this.all += ns - before;
        if (renderer && Number(tid) === pid) this.main += ns - before;
        if (this.names.get(key) === 'Gamepad polling') this.pads += ns - before;
      }
    }
    return { at: wall(), all: this.all, main: this.main, pads: this.pads };
  }
}

function share(a, b) {
  const seconds = (b.at - a.at) / 1000;
  const percent = (key) => (100 * (b[key] - a[key])) / 1e9 / seconds;
  return { all: percent('all'), main: percent('main'), pads: percent('pads') };
}

// ---- one run of a page ----

// The moment a picture first shows: the animation frame after the page's
// first drawing on a canvas (nothing is read back, so that the probe costs
// neither page anything). The game's presents are noted too.
const firstPictureProbe = () => {
  window.__presents = [];
  const prototype = CanvasRenderingContext2D.prototype;
  for (const name of ['putImageData', 'fillRect']) {
    const draw = prototype[name];
    prototype[name] = function(...args) {
      // A present is one burst of drawing (a few pixels are filled, more put).
      const now = performance.now(), presents = window.__presents;
      if (presents.length === 0 || now - presents[presents.length - 1] > 1) presents.push(now);
      if (window.__firstDrawing === undefined) {
        window.__firstDrawing = performance.now();
        requestAnimationFrame(() => { window.__firstPicture = performance.now(); });
      }
      return draw.apply(this, args);
    };
  }
};

async function idle(page, processes) {
  await sleep(2500);  // past the start of a screen and its sounds
  const m = new meter(processes);
  const a = m.read();
  await sleep(options.idle * 1000);
  return share(a, m.read());
}

async function press(page, key, settle = 120) {
  await page.keyboard.press(key);
  await sleep(settle);
}

// Follows the processor use from a key that starts a flight until `done`
// says it is over; returns the readings.
async function follow(page, processes, done) {
  const m = new meter(processes);
  const readings = [m.read()];
  await page.keyboard.press('Enter');
  const until = wall() + 15000;
  while (wall() < until) {
    await sleep(20);
    readings.push(m.read());
    if (await done()) break;
  }
  return readings;
}

function between(readings, from, to) {
  const near = (t) => readings.reduce((best, r) => (Math.abs(r.at - t) < Math.abs(best.at - t) ? r : best));
  return share(near(from), near(to));
}

async function runPage(browser, which) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  await context.addInitScript(firstPictureProbe);
  const page = await context.newPage();
  const result = {};
  await page.goto(base + (which === 'floor' ? 'floor.html' : '?seed=3'));
  await page.waitForFunction(() => window.__firstPicture !== undefined, null, { timeout: 30000, polling: 10 });
  result.first_picture_ms = await page.evaluate(() => window.__firstPicture);
  const processes = browserProcesses(browser.pid);
  const origin = await page.evaluate(() => performance.timeOrigin);

  if (which === 'floor') {
    const rest = await idle(page, processes);
    result.idle_title_all = rest.all;
    result.idle_title_main = rest.main;
    // The names screen blinks its text cursor: so does the floor for it.
    await page.evaluate(() => window.floor.blink());
    const names = await idle(page, processes);
    result.idle_names_all = names.all;
    result.idle_names_main = names.main;
    result.idle_names_pads = names.pads;
    result.idle_names_but_pads = names.all - names.pads;
    await page.evaluate(() => window.floor.blink(false));
    await sleep(300);
    const readings = await follow(page, processes, () => page.evaluate(() => window.floor.steps.length >= 208));
    const steps = await page.evaluate(() => window.floor.steps);
    const from = origin + steps[0] + 400, to = origin + steps[steps.length - 1];
    result.flight_ms = to - from;
    const flight = between(readings, from, to);
    result.flight_all = flight.all;
    result.flight_main = flight.main;
    result.flight_shown_per_s = steps.filter((t) => origin + t >= from && origin + t <= to).length / ((to - from) / 1000);
  } else {
    await page.waitForFunction(() => Module.cannonix && Module.cannonix.settled(), null, { timeout: 30000 });
    const title = await idle(page, processes);
    result.idle_title_all = title.all;
    result.idle_title_main = title.main;
    await press(page, 'Space', 700);
    await press(page, 'Enter', 700);
    const names = await idle(page, processes);
    result.idle_names_all = names.all;
    result.idle_names_main = names.main;
    result.idle_names_pads = names.pads;
    result.idle_names_but_pads = names.all - names.pads;
    for (const key of ['A', 'n', 'n', 'Enter', 'B', 'o', 'b', 'Enter']) await press(page, key, 60);
    await sleep(2000);
    await page.evaluate(() => {
      // When each tone was handed over, on the page's clock.
      const tones = Module.cannonix.tones;
      const push = tones.push;
      tones.push = function(...entries) {
        for (const e of entries) e.at = performance.now();
        return push.apply(this, entries);
      };
    });
    const fired = wall() - origin;
    // The launch sound, then the flight, then the impact's sound after a
    // silence: the flight is the span between, less its first 0.4 s (the
    // muzzle flash).
    const impact = () => page.evaluate((since) => {
      const at = Module.cannonix.tones.filter((t) => t.at !== undefined && t.at >= since).map((t) => t.at);
      for (let i = 1; i < at.length; ++i) if (at[i] - at[i - 1] > 300) return { launch: at[i - 1], impact: at[i] };
      return null;
    }, fired);
    const readings = await follow(page, processes, async () => (await impact()) !== null);
    const span = await impact();
    if (span) {
      const presents = await page.evaluate(() => window.__presents);
      const from = origin + span.launch + 400, to = origin + span.impact;
      result.flight_ms = to - from;
      const flight = between(readings, from, to);
      result.flight_all = flight.all;
      result.flight_main = flight.main;
      result.flight_shown_per_s = presents.filter((t) => origin + t >= from && origin + t <= to).length /
                                  ((to - from) / 1000);
    }
  }
  // A returning visit: the same profile (the game's database made by the
  // first visit), the page opened anew.
  await page.close();
  const again = await context.newPage();
  await again.goto(base + (which === 'floor' ? 'floor.html' : '?seed=3'));
  await again.waitForFunction(() => window.__firstPicture !== undefined, null, { timeout: 30000, polling: 10 });
  result.first_picture_returning_ms = await again.evaluate(() => window.__firstPicture);
  await context.close();
  return result;
}

// ---- the table ----

const browser = await chromium.launch({
  executablePath: options.chromium,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
         '--disable-quic', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
});
// The browser is a child of this process (playwright-core starts it).
browser.pid = [...children()].find(([pid, parent]) => {
  try {
    return parent === process.pid && fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('chrom');
  } catch {
    return false;
  }
})?.[0];
if (!browser.pid) throw new Error('cannot find the browser process');

const runs = { floor: [], game: [] };
try {
  for (let r = 0; r < options.repeats; ++r) {
    // The floor and the game take turns, so that both see the same machine.
    runs.floor.push(await runPage(browser, 'floor'));
    runs.game.push(await runPage(browser, 'game'));
  }
} finally {
  await browser.close();
  server.close();
}

const rows = [
  ['navigation -> first picture, first visit (ms)', 'first_picture_ms'],
  ['navigation -> first picture, returning (ms)', 'first_picture_returning_ms'],
  ['idle at the title, CPU % all processes', 'idle_title_all'],
  ['idle at the title, CPU % main thread', 'idle_title_main'],
  ['idle at the names screen, CPU % all', 'idle_names_all'],
  ['idle at the names screen, CPU % main', 'idle_names_main'],
  ['idle at the names screen, CPU % pad polling', 'idle_names_pads'],
  ['idle at the names screen, CPU % all but pads', 'idle_names_but_pads'],
  ['flight at speed 50, CPU % all processes', 'flight_all'],
  ['flight at speed 50, CPU % main thread', 'flight_main'],
  ['flight at speed 50, pictures shown/s', 'flight_shown_per_s'],
  ['flight at speed 50, span measured (ms)', 'flight_ms'],
];
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const spread = (v) => (v.length ? `${Math.min(...v).toFixed(3)} / ${median(v).toFixed(3)} / ${Math.max(...v).toFixed(3)}` : '-');
console.log(`${'measure'.padEnd(48)} ${'floor min / median / max'.padStart(30)} ${'game min / median / max'.padStart(30)} ${'ratio'.padStart(7)}`);
for (const [label, key] of rows) {
  const f = runs.floor.map((r) => r[key]).filter((v) => v !== undefined);
  const g = runs.game.map((r) => r[key]).filter((v) => v !== undefined);
  const ratio = f.length && g.length && median(f) > 0 ? `${(median(g) / median(f)).toFixed(2)}x` : '-';
  console.log(`${label.padEnd(48)} ${spread(f).padStart(30)} ${spread(g).padStart(30)} ${ratio.padStart(7)}`);
}
