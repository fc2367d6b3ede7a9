// The page's link to the broker (web/online/link.js, over mqtt.js): the
// pauses between attempts, each connection's will, what waits while the link
// is down, first against a stand-in for mqtt.js on node's mock clock, then
// against a real mosquitto restarted under it; the broker address the page
// chooses; and the primitives crypto.js gives the program.
import assert from 'node:assert/strict';
import { EventEmitter } from 'node:events';
import { after, before, describe, mock, test } from 'node:test';

import { haveMosquitto, mqttForNode, online, startBroker, until } from './online_support.mjs';

const { Link } = await online('link.js');
const crypto = await online('crypto.js');
const { brokerProblem, chooseBroker } = await online('environment.js');

// The program makes each connection's will (a signed envelope); to the
// link it is bytes that name their connection, made a turn later.
const will = async (connection) => new Uint8Array([0xa0, connection]);
const connectionOf = (payload) => new Uint8Array(payload)[1];

// mqtt.js as far as the link uses it, keeping what it was asked.
function standIn() {
  const clients = [];
  return {
    clients,
    connect(url, options) {
      const client = new EventEmitter();
      Object.assign(client, { url, options: { ...options }, subscribed: [], published: [], reconnects: [] });
      client.subscribe = (filter, how) => client.subscribed.push([filter, how.qos]);
      client.acks = [];
      client.publish = (topic, payload, how, acknowledged) => {
        client.published.push([topic, new Uint8Array(payload)[0], how.qos, how.retain]);
        client.acks.push(acknowledged);
      };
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

  test('each connection has a will numbered by it; filters are made again, and what the broker has not ' +
       'acknowledged and what waits go at once', async () => {
    const mqtt = standIn();
    const link = new Link({ mqtt, url: 'ws://127.0.0.1:1', clientId: 'cx-MATCH001-guest', maxWaiting: 2,
                            willTopic: 'cannonix/1/MATCH001/guest/gone', will });
    link.subscribe('cannonix/1/MATCH001/host/#');
    assert.equal(link.publish('first', new Uint8Array([1])), true);
    await link.start();
    const [client] = mqtt.clients;
    const { will: first, ...settings } = client.options;
    assert.deepEqual(settings, { protocolVersion: 4, clientId: 'cx-MATCH001-guest', clean: false, keepalive: 10,
                                 connectTimeout: 10000, reconnectPeriod: 0, resubscribe: false });
    assert.deepEqual([first.topic, first.qos, first.retain], ['cannonix/1/MATCH001/guest/gone', 1, false]);
    assert.equal(connectionOf(first.payload), 1);

    client.emit('connect');
    assert.deepEqual(client.subscribed, [['cannonix/1/MATCH001/host/#', 1]]);
    assert.deepEqual(client.published, [['first', 1, 1, false]]);
    client.acks[0]();  // the broker has 'first'
    assert.equal(link.publish('kept', new Uint8Array([2]), true), true);

    client.emit('close');
    assert.equal(link.publish('waits', new Uint8Array([3])), true);
    assert.equal(link.publish('waits too', new Uint8Array([4])), true);
    assert.equal(link.publish('one too many', new Uint8Array([5])), false);
    mock.timers.tick(200);
    await settle(() => client.reconnects.length > 0);
    const [again] = client.reconnects;
    // Empty stores: mqtt.js's own replay of them would hold the connection back.
    assert.equal(again.stores, undefined);
    assert.equal(connectionOf(again.will.payload), 2);
    client.emit('connect');
    assert.equal(link.connections, 2);
    assert.deepEqual(client.subscribed.map(([filter]) => filter), Array(2).fill('cannonix/1/MATCH001/host/#'));
    assert.deepEqual(client.published.slice(2),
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
    const heard = [];
    const base = { mqtt, url, firstRetry: 50, lastRetry: 400 };
    const watcher = new Link({ ...base, clientId: 'cx-LINKTEST-watch',
                               onMessage: (topic, payload) => heard.push({ topic, payload }) });
    watcher.subscribe('cannonix/1/LINKTEST/#');
    await watcher.start();
    const player = new Link({ ...base, clientId: 'cx-LINKTEST-host', willTopic: 'cannonix/1/LINKTEST/host/gone', will });
    await player.start();
    await until(() => watcher.connected && player.connected);

    // The socket dies under the player: the broker sends the first connection's will.
    player.client.stream.destroy();
    await until(() => heard.length === 1);
    assert.equal(heard[0].topic, 'cannonix/1/LINKTEST/host/gone');
    assert.equal(connectionOf(heard[0].payload), 1);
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

describe('the broker address', () => {
  test('comes from the page, the site or the machine, and must fit the page', () => {
    const cases = [
      ['http://127.0.0.1:8000/', null, { url: 'ws://127.0.0.1:9001' }],
      ['http://localhost/?broker=ws://10.0.0.1:1234', null, { url: 'ws://10.0.0.1:1234' }],
      ['https://example.org/', { broker: 'wss://b.example.org/mqtt' }, { url: 'wss://b.example.org/mqtt' }],
      ['https://example.org/?broker=wss://q.example.org', { broker: 'wss://b.example.org' },
       { url: 'wss://q.example.org' }],
      ['https://example.org/', null, 'names no broker'],
      ['https://example.org/', { broker: 7 }, 'names no broker'],
      ['https://example.org/?broker=ws://b.example.org:9001', null, 'https page can reach only a wss://'],
      ['http://127.0.0.1/?broker=mqtt://127.0.0.1:1883', null, 'must be a ws:// or wss://'],
      ['http://127.0.0.1/?broker=not%20a%20url', null, 'must be a ws:// or wss://'],
    ];
    for (const [page, setting, expected] of cases) {
      const chosen = chooseBroker(page, setting);
      if (typeof expected === 'string') assert.ok(chosen.problem.includes(expected), `${page}: ${chosen.problem}`);
      else assert.deepEqual(chosen, expected, page);
    }
    assert.equal(brokerProblem('http:', 'ws://h:1'), null);
    assert.equal(brokerProblem('https:', 'wss://h:1'), null);
  });
});

// What the program's protocol code gets from WebCrypto through crypto.js,
// held to the published test vectors (RFC 8032 test 1, RFC 5869 case 1,
// RFC 4231 case 2), node's WebCrypto standing in for the browser's.
describe('the page\'s primitives', () => {
  const { fromHex, hex } = crypto;
  test('Ed25519 from a seed, SHA-256, HMAC and HKDF give the published values', async () => {
    const seed = fromHex('9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60');
    const publicKey = await crypto.publicOf(seed);
    assert.equal(hex(publicKey), 'd75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a');
    const signature = await crypto.sign(seed, new Uint8Array());
    assert.equal(hex(signature), 'e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155' +
                                 '5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b');
    assert.equal(await crypto.signatureIsValid(publicKey, new Uint8Array(), signature), true);
    const tampered = signature.slice();
    tampered[0] ^= 1;
    assert.equal(await crypto.signatureIsValid(publicKey, new Uint8Array(), tampered), false);
    // A key that is no point of the curve is refused, not thrown on.
    assert.equal(await crypto.signatureIsValid(new Uint8Array(32).fill(0xff), new Uint8Array(), signature), false);

    const text = (string) => new TextEncoder().encode(string);
    assert.equal(hex(await crypto.sha256(text('abc'))),
                 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
    assert.equal(hex(await crypto.hmacSha256(text('Jefe'), text('what do ya want for nothing?'))),
                 '5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843');
    const okm = await crypto.hkdfSha256(fromHex('0b'.repeat(22)), fromHex('000102030405060708090a0b0c'),
                                        fromHex('f0f1f2f3f4f5f6f7f8f9'));
    assert.equal(hex(okm), '3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf');
  });
});
