// What the online tests share: the native peer (online_interop_peer, one
// command a line), a mosquitto of the test's own on free ports of 127.0.0.1
// (scripts/online.sh), stopped by its pid, and mqtt.js as the page's build
// installed it.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const source = path.resolve(here, '../..');
export const online = (name) => import(path.join(source, 'web/online', name));

export const peerProgram = process.env.CANNONIX_ONLINE_PEER;
if (!peerProgram) throw new Error('CANNONIX_ONLINE_PEER must name online_interop_peer');

// One native peer: ask() sends a line and gives the next line it answers.
export function startPeer() {
  const child = spawn(peerProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  const early = [];
  lines.on('line', (line) => (waiting.length ? waiting.shift()(line) : early.push(line)));
  const next = () => (early.length ? Promise.resolve(early.shift()) : new Promise((resolve) => waiting.push(resolve)));
  return {
    next,
    async ask(line) {
      child.stdin.write(`${line}\n`);
      return next();
    },
    // The words after "ok", or an error with the whole answer.
    async ok(line) {
      const answer = await this.ask(line);
      if (!answer.startsWith('ok')) throw new Error(`${line} -> ${answer}`);
      return answer.split(' ').slice(1);
    },
    stop() {
      child.stdin.end('quit\n');
    },
  };
}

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
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'cannonix-online-test-'));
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
