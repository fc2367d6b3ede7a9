// The page's link to the broker (web/online/link.js, over mqtt.js): the
// pauses between attempts, each connection's will, what waits while the link
// is down, first against a stand-in for mqtt.js on node's mock clock, then
// against a real mosquitto restarted under it.
import assert from 'node:assert/strict';
import { EventEmitter } from 'node:events';
import { after, before, describe, mock, test } from 'node:test';

import { haveMosquitto, mqttForNode, online, startBroker, until } from './online_support.mjs';

const { Link } = await online('link.js');
const { newKeyPair } = await online('crypto.js');
const { EnvelopeReader, role } = await online('envelope.js');
const { makeGone } = await online('trust.js');
const { GuestHandshake, HostHandshake } = await online('handshake.js');

// mqtt.js as far as the link uses it, keeping what it was asked.
function standIn() {
  const clients = [];
  return {
    clients,
    connect(url, options) {
      const client = new EventEmitter();
      Object.assign(client, { url, options: { ...options }, subscribed: [], published: [], reconnects: [] });
      client.subscribe = (filter, how) => client.subscribed.push([filter, how.qos]);
      client.publish = (topic, payload, how) =>
        client.published.push([topic, new Uint8Array(payload)[0], how.qos, how.retain]);
      client.reconnect = (stores) => client.reconnects.push({ will: client.options.will, stores });
      client.end = () => {};
      clients.push(client);
      return client;
    },
  };
}

// The clock is mocked: the link's promises (a will's signature) are let run instead.
async function settle(done = () => true) {
  for (let turn = 0; turn < 1000; ++turn) {
    await new Promise((resolve) => setImmediate(resolve));
    if (done()) return;
  }
}

describe('the link, on a mock clock', () => {
  before(() => mock.timers.enable({ apis: ['setTimeout'] }));
  after(() => mock.timers.reset());

  test('pauses double from 200 ms to 5 s, less up to half at random, and start over once connected', async () => {
    for (const [random, pauses] of [
      [0, [200, 400, 800, 1600, 3200, 5000, 5000]],
      [0.9999, [100, 200, 400, 800, 1600, 2500, 2500]],
    ]) {
      const randomness = mock.method(Math, 'random', () => random);
      const mqtt = standIn();
      const link = new Link({ mqtt, url: 'ws://127.0.0.1:1', clientId: 'cx-test' });
      await link.start();
      const [client] = mqtt.clients;
      const waited = [];
      for (let attempt = 0; attempt < pauses.length + 2; ++attempt) {
        if (attempt === pauses.length) client.emit('connect');
        client.emit('close');
        const before = client.reconnects.length;
        let pause = 0;
        while (client.reconnects.length === before && pause < 10000) {
          mock.timers.tick(50);
          pause += 50;
          await settle();
        }
        waited.push(pause);
      }
      // Each pause to the 50 ms; after the connection, 200 ms again (less the random part).
      const expected = [...pauses, pauses[0], pauses[1]].map((ms) => Math.ceil(ms / 50) * 50);
      assert.deepEqual(waited, expected, `random ${random}`);
      assert.equal(link.connections, 1);
      link.close();
      randomness.mock.restore();
    }
  });

  test('each connection has a will numbered by it; filters are made again and waiting messages sent', async () => {
    const keys = await newKeyPair();
    const mqtt = standIn();
    const link = new Link({ mqtt, url: 'ws://127.0.0.1:1', clientId: 'cx-MATCH001-guest', maxWaiting: 2,
                            willTopic: 'cannonix/1/MATCH001/guest/gone',
                            will: (connection) => makeGone('MATCH001', role.guest, connection, keys) });
    const reader = new EnvelopeReader('MATCH001');
    reader.trust(role.guest, keys.publicKey);
    link.subscribe('cannonix/1/MATCH001/host/#');
    assert.equal(link.publish('first', new Uint8Array([1])), true);
    await link.start();
    const [client] = mqtt.clients;
    const { will, ...settings } = client.options;
    assert.deepEqual(settings, { protocolVersion: 4, clientId: 'cx-MATCH001-guest', clean: false, keepalive: 10,
                                 connectTimeout: 10000, reconnectPeriod: 0, resubscribe: false });
    assert.deepEqual([will.topic, will.qos, will.retain], ['cannonix/1/MATCH001/guest/gone', 1, false]);
    assert.equal((await reader.read(new Uint8Array(will.payload))).sequence, 1);

    client.emit('connect');
    assert.deepEqual(client.subscribed, [['cannonix/1/MATCH001/host/#', 1]]);
    assert.deepEqual(client.published, [['first', 1, 1, false]]);
    assert.equal(link.publish('kept', new Uint8Array([2]), true), true);

    client.emit('close');
    assert.equal(link.publish('waits', new Uint8Array([3])), true);
    assert.equal(link.publish('waits too', new Uint8Array([4])), true);
    assert.equal(link.publish('one too many', new Uint8Array([5])), false);
    mock.timers.tick(200);
    await settle(() => client.reconnects.length > 0);
    const [again] = client.reconnects;
    // The same stores: what the broker has not acknowledged goes again.
    assert.deepEqual(Object.keys(again.stores), ['incomingStore', 'outgoingStore']);
    assert.equal((await reader.read(new Uint8Array(again.will.payload))).sequence, 2);
    client.emit('connect');
    assert.equal(link.connections, 2);
    assert.deepEqual(client.subscribed.map(([filter]) => filter), Array(2).fill('cannonix/1/MATCH001/host/#'));
    assert.deepEqual(client.published.slice(1),
                     [['kept', 2, 1, true], ['waits', 3, 1, false], ['waits too', 4, 1, false]]);
    link.close();
  });
});

describe('the link, through mosquitto', { skip: haveMosquitto() ? false : 'mosquitto is not installed' }, () => {
  let broker;
  before(async () => {
    broker = await startBroker();
  });
  after(() => broker.stop());

  test('a lost link leaves its will, comes back on its own, and what was sent meanwhile arrives', async () => {
    const mqtt = mqttForNode();
    const url = `mqtt://127.0.0.1:${broker.port}`;
    const keys = await newKeyPair();
    const heard = [];
    const base = { mqtt, url, firstRetry: 50, lastRetry: 400 };
    const watcher = new Link({ ...base, clientId: 'cx-LINKTEST-watch',
                               onMessage: (topic, payload) => heard.push({ topic, payload }) });
    watcher.subscribe('cannonix/1/LINKTEST/#');
    await watcher.start();
    const player = new Link({ ...base, clientId: 'cx-LINKTEST-host', willTopic: 'cannonix/1/LINKTEST/host/gone',
                              will: (connection) => makeGone('LINKTEST', role.host, connection, keys) });
    await player.start();
    await until(() => watcher.connected && player.connected);

    // The socket dies under the player: the broker sends the first connection's will.
    player.client.stream.destroy();
    await until(() => heard.length === 1);
    const reader = new EnvelopeReader('LINKTEST');
    reader.trust(role.host, keys.publicKey);
    assert.equal(heard[0].topic, 'cannonix/1/LINKTEST/host/gone');
    assert.equal((await reader.read(heard[0].payload)).sequence, 1);
    await until(() => player.connections === 2);

    // The broker goes away; what the player sends meanwhile waits, and
    // arrives once both are back (the watcher's session kept by the broker).
    await broker.down();
    await until(() => !player.connected && !watcher.connected);
    assert.equal(player.publish('cannonix/1/LINKTEST/host/data', new Uint8Array([7, 7])), true);
    await broker.up();
    await until(() => heard.some((message) => message.topic.endsWith('/data')), 20000);
    assert.deepEqual([...heard.find((message) => message.topic.endsWith('/data')).payload], [7, 7]);
    assert.equal(player.connections, 3);
    player.close();
    watcher.close();
  });
});

describe('the handshake, through mosquitto', { skip: haveMosquitto() ? false : 'mosquitto is not installed' }, () => {
  let broker, mqtt, url, codes, trust;
  before(async () => {
    broker = await startBroker();
    mqtt = mqttForNode();
    url = `mqtt://127.0.0.1:${broker.port}`;
    codes = await online('codes.js');
    trust = await online('trust.js');
  });
  after(() => broker.stop());

  const quick = { absentTimeout: 1500, joinAgain: 200, putBack: 50 };

  test('a guest asks again until it is let in, and gives up on a match nobody hosts', async () => {
    // A host of the test's own that lets the guest in only at its third join.
    const code = codes.newMatchCode();
    const host = await newKeyPair();
    const raw = mqtt.connect(url, { clientId: 'cx-test-host' });
    await raw.subscribeAsync(`cannonix/1/${code.matchId}/guest/join`, { qos: 1 });
    let joins = 0;
    raw.on('message', async (topic, payload) => {
      if (++joins !== 3) return;
      const guestKey = await trust.checkJoin(new Uint8Array(payload), code, host.publicKey);
      const welcome = await trust.makeWelcome(code.matchId, host, guestKey);
      raw.publish(`cannonix/1/${code.matchId}/host/welcome`, Buffer.from(welcome), { qos: 1, retain: true });
    });
    await raw.publishAsync(`cannonix/1/${code.matchId}/host/hello`, Buffer.from(await trust.makeHello(code, host)),
                           { qos: 1, retain: true });
    const guest = new GuestHandshake({ mqtt, url, timing: { ...quick, absentTimeout: 10000 } });
    await guest.start(code);
    await guest.done;
    assert.equal(guest.state, 'connected');
    assert.equal(joins, 3);
    guest.close();
    await raw.endAsync();

    const alone = new GuestHandshake({ mqtt, url, timing: quick });
    await alone.start(codes.newMatchCode());
    await alone.done;
    assert.deepEqual([alone.state, alone.line], ['failed', 'No match with this code is waiting on the broker.']);
  });

  test('a host puts back the hello a stranger overwrote, and its guest still gets in', async () => {
    const host = new HostHandshake({ mqtt, url, timing: quick });
    await host.start();
    await until(() => host.onBroker);
    const { matchId } = host.code;
    const stranger = await newKeyPair();
    const forged = await trust.makeHello({ matchId, secret: 'A'.repeat(26) }, stranger);
    const raw = mqtt.connect(url, { clientId: 'cx-stranger' });
    await raw.publishAsync(`cannonix/1/${matchId}/host/hello`, Buffer.from(forged), { qos: 1, retain: true });
    await raw.endAsync();
    await until(() => host.refused === 1);
    const guest = new GuestHandshake({ mqtt, url, timing: quick });
    await guest.start(codes.readMatchCode(host.matchCode).code);
    await Promise.all([host.done, guest.done]);
    assert.deepEqual([host.state, guest.state], ['connected', 'connected']);
    assert.deepEqual([...guest.otherKey], [...host.keys.publicKey]);
    // Given up, the host leaves no records on the broker.
    await Promise.all([host.close(), guest.close()]);
    const look = mqtt.connect(url, { clientId: 'cx-look', clean: true });
    const kept = [];
    look.on('message', (topic, payload) => kept.push([topic, payload.length]));
    await look.subscribeAsync(`cannonix/1/${matchId}/host/#`, { qos: 1 });
    await new Promise((resolve) => setTimeout(resolve, 300));
    await look.endAsync();
    assert.deepEqual(kept, []);
  });
});
