// The page's online handshake measured: the page in chromium hosts (over
// mosquitto's WebSockets listener, a broker of this run's own on free ports
// of 127.0.0.1, stopped by its pid) and cannonix-headless joins over TCP;
// the time from the guest's start to the page's set starting (both start
// payloads exchanged), the median of a few.
// Usage: CANNONIX_SITE=build-web/site CANNONIX_HEADLESS=build-test/cannonix-headless \
//          node bench/page_online.mjs [REPEATS]
import { spawn } from 'node:child_process';

import { headless, launchBrowser, serveSite, temporaryFolder } from '../tests/web/support.mjs';
import { startBroker, until } from '../tests/web/online_support.mjs';

const repeats = Number(process.argv[2] || 5);
const broker = await startBroker();
const server = await serveSite();
const browser = await launchBrowser();
const times = [];
try {
  for (let i = 0; i < repeats; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${server.url}?host&broker=${encodeURIComponent(`ws://127.0.0.1:${broker.wsPort}`)}`);
    const code = await until(() => page.evaluate(() => globalThis.cannonixOnline && globalThis.cannonixOnline.matchCode),
                             20000);
    const start = performance.now();
    const guest = spawn(headless, ['--join', code, '--broker', `mqtt://127.0.0.1:${broker.port}`,
                                   '--dir', temporaryFolder('bench'), '-'], { stdio: ['pipe', 'ignore', 'ignore'] });
    await until(() => page.evaluate(() => globalThis.cannonixOnline.mover !== undefined), 20000);
    times.push(performance.now() - start);
    guest.kill('SIGKILL');
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
  await broker.stop();
}
times.sort((a, b) => a - b);
console.log(`handshake, headless guest to the page host: median ${times[times.length >> 1].toFixed(0)} ms ` +
            `(${times.map((t) => t.toFixed(0)).join(', ')})`);
