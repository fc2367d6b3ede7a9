// The page as an installed program: its manifest, and the service worker
// that keeps it so that the game starts with no network, and that replaces
// it when the page is built anew.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  expectPicture,
  HeadlessPlayer,
  launchBrowser,
  openGame,
  press,
  query,
  serveSite,
  settle,
  site,
  temporaryFolder,
} from './support.mjs';

let server, browser;

before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function untilControlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

function siteVersion(folder) {
  return /var version = '([^']+)'/.exec(fs.readFileSync(path.join(folder, 'sw.js'), 'utf8'))[1];
}

describe('the page offline', () => {
  test('after one visit starts with no network and plays a round', async () => {
    // The headless host plays the round at game speed 99, every turn firing
    // at once, and keeps the title and the round's end for the page.
    const folder = temporaryFolder('offline');
    const title = path.join(folder, 'title.png'), end = path.join(folder, 'round-end.png');
    const player = new HeadlessPlayer(folder);
    player.send(`screen ${title}`);
    for (const key of ['Space', 'Tab', '+', 'Tab', ...Array(49).fill('+')]) player.key(key);
    for (const key of ['Enter', 'A', 'n', 'n', 'Enter', 'B', 'o', 'b', 'Enter']) player.key(key);
    let screen = await player.look();
    for (let turns = 0; !screen.includes('Another round? y/n'); ++turns) {
      assert.ok(turns < 400, 'the round does not end');
      player.key('Enter');
      screen = await player.look();
    }
    player.send(`screen ${end}`);
    await player.finish([]);

    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const page = await openGame(context, server.url + query);
    await untilControlled(page);
    assert.deepEqual(await cacheNames(page), [`cannonix-${siteVersion(site)}`]);

    await context.setOffline(true);
    const response = await page.reload();
    assert.ok(response.fromServiceWorker(), 'the page came from the network');
    await settle(page);
    await expectPicture(page, title, 'title screen offline');
    for (const key of player.keys) await press(page, key);
    await expectPicture(page, end, 'the end of the round offline');
    assert.equal(await page.locator('#status').isHidden(), true);
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('a new build replaces the kept page on the next visit and says so', async () => {
    const folder = temporaryFolder('update');
    fs.cpSync(site, folder, { recursive: true });
    const own = await serveSite(folder);
    const context = await browser.newContext();
    try {
      const page = await openGame(context, own.url + query);
      await untilControlled(page);
      const first = siteVersion(folder);
      assert.deepEqual(await cacheNames(page), [`cannonix-${first}`]);

      // What a build after a change to the page leaves: another index.html
      // and a worker with another version.
      const second = `${first}-next`;
      const index = path.join(folder, 'index.html');
      fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>Cannonix</title>', '<title>Cannonix next</title>'));
      const worker = path.join(folder, 'sw.js');
      fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(`'${first}'`, `'${second}'`));

      await page.reload();
      await settle(page);
      await page.waitForFunction((version) => document.getElementById('status').textContent ===
                                   `Cannonix was updated to version ${version}; it plays from the next start of the page.`,
                                 second, { timeout: 30000 });
      assert.deepEqual(await cacheNames(page), [`cannonix-${second}`]);

      // The next start is the new page, from the new cache alone.
      await context.setOffline(true);
      await page.reload();
      await settle(page);
      assert.equal(await page.title(), 'Cannonix next');
      assert.equal(await page.locator('#status').isHidden(), true, 'the update line shows again');
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
      own.close();
    }
  });

  test('names the game in its manifest with icons at the sizes they claim, and can be installed', async () => {
    const context = await browser.newContext();
    const page = await openGame(context, server.url + query);
    const session = await context.newCDPSession(page);
    const { errors, data } = await session.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, 'Cannonix');
    assert.equal(manifest.display, 'standalone');
    const sizes = manifest.icons.map((icon) => icon.sizes);
    for (const size of ['192x192', '512x512']) assert.ok(sizes.includes(size), `no icon of ${size}`);
    const measured = await page.evaluate(async (icons) => Promise.all(icons.map(async (icon) => {
      const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
      return `${bitmap.width}x${bitmap.height}`;
    })), manifest.icons);
    assert.deepEqual(measured, sizes);
    // Chromium would offer to install the page, but for the private
    // profile the tests run in.
    await untilControlled(page);
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito'), []);
    await context.close();
  });

  test('still plays where the browser allows no service worker, and says it cannot be installed', async () => {
    const context = await browser.newContext();
    await context.addInitScript(() => Object.defineProperty(window, 'isSecureContext', { get: () => false }));
    const page = await openGame(context, server.url + query);
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('cannot be installed'));
    assert.equal(await page.evaluate(() => navigator.serviceWorker.getRegistration()), undefined);
    await press(page, 'Space');
    assert.deepEqual(page.problems, []);
    await context.close();
  });
});
