// The page's online modules (web/online/) against the native ones, under
// node's WebCrypto: codes, key records and envelopes made on either side
// read the same on the other, and what is tampered with is dropped for the
// same reason by both readers.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { online, startPeer } from './online_support.mjs';

const codes = await online('codes.js');
const { hex, fromHex, newKeyPair } = await online('crypto.js');
const envelope = await online('envelope.js');
const trust = await online('trust.js');
const { brokerProblem, chooseBroker } = await online('environment.js');

let peer;
before(() => {
  peer = startPeer();
});
after(() => peer.stop());

const utf8Hex = (text) => hex(new TextEncoder().encode(text)) || '-';

// What each side makes of a typed text: "ok ID BODY" or "problem NAME".
async function nativeRead(kind, typed) {
  return peer.ask(`code-read ${kind} ${utf8Hex(typed)}`);
}
function pageRead(kind, typed) {
  const read = kind === 'match' ? codes.readMatchCode(typed) : codes.readWatchCode(typed);
  if (read.problem) return `problem ${read.problem}`;
  return `ok ${read.code.matchId} ${read.code.secret ?? read.code.fingerprint}`;
}

describe('codes', () => {
  test('made on either side, they read back the same on the other', async () => {
    for (let i = 0; i < 50; ++i) {
      const made = codes.newMatchCode();
      const text = codes.formatMatchCode(made);
      assert.match(text, /^([0-9A-HJKMNP-TV-Z]{5}-){6}[0-9A-HJKMNP-TV-Z]{5}$/);
      assert.equal(await nativeRead('match', text), `ok ${made.matchId} ${made.secret}`);
      const [native] = await peer.ok('code-new');
      assert.equal(pageRead('match', native), await nativeRead('match', native));
      const watch = { matchId: made.matchId, fingerprint: made.secret };
      assert.equal((await peer.ok(`code-format watch ${made.matchId} ${made.secret}`))[0],
                   codes.formatWatchCode(watch));
    }
  });

  test('every typo, swap and odd input is judged alike', async () => {
    const text = codes.formatMatchCode({ matchId: '0123ABCD', secret: '01ZZZZZZZZZZZZZZZZZZZZZZZ1' });
    const body = text.replaceAll('-', '');
    const watch = codes.formatWatchCode({ matchId: '0123ABCD', fingerprint: '01ZZZZZZZZZZZZZZZZZZZZZZZ1' });
    const typed = [
      text.toLowerCase(), ` ${text.replaceAll('-', ' \t ')}\n`, body.replaceAll('0', 'o').replaceAll('1', 'l'),
      body.replaceAll('1', 'I'), `--${text}--`, watch, '', body.slice(1), `${body}0`,
      `${body.slice(0, 10)}U${body.slice(11)}`,
      `${body.slice(0, 3)}\u0131${body.slice(4)}`, `${body.slice(0, 3)}é${body.slice(4)}`, body.replace('Z', 'ſ'),
    ];
    for (let at = 0; at < body.length; ++at) {
      for (const c of codes.alphabet) if (c !== body[at]) typed.push(body.slice(0, at) + c + body.slice(at + 1));
      if (at + 1 < body.length && body[at] !== body[at + 1])
        typed.push(body.slice(0, at) + body[at + 1] + body[at] + body.slice(at + 2));
    }
    const outcomes = new Map();
    for (const kind of ['match', 'watch']) {
      for (const input of typed) {
        const page = pageRead(kind, input);
        assert.equal(page, await nativeRead(kind, input), `${kind} ${JSON.stringify(input)}`);
        outcomes.set(page.split(' ')[0] === 'ok' ? 'ok' : page, true);
      }
    }
    // Every reason a code does not read came up, and no typo read as a code.
    assert.deepEqual([...outcomes.keys()].sort(),
                     ['ok', 'problem character', 'problem check', 'problem length', 'problem matchCodeGiven',
                      'problem watchCodeGiven']);
    assert.equal(pageRead('match', text), `ok 0123ABCD 01ZZZZZZZZZZZZZZZZZZZZZZZ1`);
  });
});

describe('key records', () => {
  const code = codes.readMatchCode(codes.formatMatchCode(codes.newMatchCode())).code;
  const codeText = codes.formatMatchCode(code);
  const other = codes.formatMatchCode({ ...code, secret: code.secret.replace(/^./, (c) => (c === '0' ? '1' : '0')) });
  let page, nativeKey;
  before(async () => {
    page = await newKeyPair();
    [nativeKey] = await peer.ok('keys');
  });

  test('fingerprints and watch codes agree', async () => {
    for (const key of [page.publicKey, fromHex(nativeKey), new Uint8Array(32), new Uint8Array(32).fill(255)]) {
      assert.equal(await trust.fingerprint(key), (await peer.ok(`fingerprint ${hex(key)}`))[0]);
    }
  });

  test('a hello made on either side binds its key for the other, and only with the secret', async () => {
    const hello = await trust.makeHello(code, page);
    assert.deepEqual(await peer.ok(`check-hello ${codeText} ${hex(hello)}`), [hex(page.publicKey)]);
    assert.equal(await peer.ask(`check-hello ${other} ${hex(hello)}`), 'refused');
    const watch = codes.formatWatchCode(await trust.watchCodeFor(code, page.publicKey));
    assert.deepEqual(await peer.ok(`check-watch ${watch} ${hex(hello)}`), [hex(page.publicKey)]);

    const [nativeHello] = await peer.ok(`hello ${codeText}`);
    assert.equal(hex(await trust.checkHello(fromHex(nativeHello), code)), nativeKey);
    assert.equal(await trust.checkHello(fromHex(nativeHello), codes.readMatchCode(other).code), null);
    const nativeWatch = codes.readWatchCode(codes.formatWatchCode(await trust.watchCodeFor(code, fromHex(nativeKey))));
    assert.equal(hex(await trust.checkHello(fromHex(nativeHello), nativeWatch.code)), nativeKey);
    assert.equal(await trust.checkHello(fromHex(nativeHello), { ...nativeWatch.code, fingerprint: '0'.repeat(26) }),
                 null);
  });

  test('joins and welcomes made on either side are read by the other', async () => {
    // The page hosts, the native peer is the guest.
    const [join] = await peer.ok(`join ${codeText} ${hex(page.publicKey)}`);
    assert.equal(hex(await trust.checkJoin(fromHex(join), code, page.publicKey)), nativeKey);
    assert.equal(await trust.checkJoin(fromHex(join), codes.readMatchCode(other).code, page.publicKey), null);
    assert.equal(await trust.checkJoin(fromHex(join), code, fromHex(nativeKey)), null);
    const welcome = await trust.makeWelcome(code.matchId, page, fromHex(nativeKey));
    assert.deepEqual(await peer.ok(`check-welcome ${code.matchId} ${hex(page.publicKey)} ${hex(welcome)}`),
                     [nativeKey]);
    assert.equal(await peer.ask(`check-welcome ${code.matchId} ${nativeKey} ${hex(welcome)}`), 'refused');

    // The native peer hosts, the page is the guest.
    const pageJoin = await trust.makeJoin(code, fromHex(nativeKey), page);
    assert.deepEqual(await peer.ok(`check-join ${codeText} ${nativeKey} ${hex(pageJoin)}`), [hex(page.publicKey)]);
    assert.equal(await peer.ask(`check-join ${other} ${nativeKey} ${hex(pageJoin)}`), 'refused');
    const [nativeWelcome] = await peer.ok(`welcome ${code.matchId} ${hex(page.publicKey)}`);
    assert.equal(hex(await trust.checkWelcome(fromHex(nativeWelcome), code.matchId, fromHex(nativeKey))),
                 hex(page.publicKey));
    assert.equal(await trust.checkWelcome(fromHex(nativeWelcome), 'ZZZZZZZZ', fromHex(nativeKey)), null);
    // A record is no other record, whatever its MAC.
    assert.equal(await peer.ask(`check-hello ${codeText} ${join}`), 'refused');
    assert.equal(await trust.checkJoin(await trust.makeHello(code, page), code, page.publicKey), null);
  });
});

describe('envelopes', () => {
  const match = 'MATCH001';
  let host, guestKey;
  before(async () => {
    host = await newKeyPair();
    [guestKey] = await peer.ok('keys');
  });

  async function pageSeal(sequence, { what = envelope.kind.data, sender = envelope.role.host, payload = [1, 2, 3],
                                      matchId = match } = {}) {
    return envelope.seal({ kind: what, sender, sequence, payload: new Uint8Array(payload) }, matchId, host);
  }

  test('sealed on either side, read on the other', async () => {
    const native = new envelope.EnvelopeReader(match);
    native.trust(envelope.role.guest, fromHex(guestKey));
    await peer.ok(`reader ${match}`);
    await peer.ok(`trust host ${hex(host.publicKey)}`);
    for (const size of [0, 1, envelope.maxPayload]) {
      const payload = new Uint8Array(size).fill(0xa5);
      const sealed = await pageSeal(native.expected(envelope.role.guest), { payload });
      assert.equal(sealed.length, envelope.minMessage + size);
      const sequence = native.expected(envelope.role.guest);
      assert.equal(await peer.ask(`read ${hex(sealed)}`), `accepted 4 host ${sequence} ${hex(payload) || '-'}`);
      const [back] = await peer.ok(`seal 4 guest ${sequence} ${match} ${hex(payload) || '-'}`);
      const read = await native.read(fromHex(back));
      assert.ok(read, `size ${size}`);
      assert.deepEqual([read.kind, read.sender, read.sequence, hex(read.payload)], [4, 2, sequence, hex(payload)]);
    }
    assert.equal(await pageSeal(1, { payload: new Uint8Array(envelope.maxPayload + 1) }), null);
    // A gone counts connections: newer ones only.
    const gone = await trust.makeGone(match, envelope.role.host, 2, host);
    assert.equal(await peer.ask(`read ${hex(gone)}`), 'accepted 5 host 2 -');
    assert.equal(await peer.ask(`read ${hex(gone)}`), 'dropped replayed');
    assert.equal(await peer.ask(`read ${hex(await trust.makeGone(match, envelope.role.host, 1, host))}`),
                 'dropped replayed');
    const [nativeGone] = await peer.ok(`gone ${match} guest 1`);
    assert.equal((await native.read(fromHex(nativeGone))).kind, envelope.kind.gone);
  });

  test('what is tampered with is dropped for the same reason on both sides', async () => {
    const good = await pageSeal(1);
    const changed = (at, value) => {
      const out = good.slice();
      out[at] = value;
      return out;
    };
    const flipped = (at) => changed(at, good[at] ^ 1);
    const claimsTooMuch = changed(8, 0x10);
    claimsTooMuch[9] = 0x04;
    const cases = [
      ['oversized', new Uint8Array(envelope.maxMessage + 1).fill(1)],
      ['oversized', claimsTooMuch],
      ['version', changed(0, 2)],
      ['version', new Uint8Array([9])],
      ['malformed', new Uint8Array(0)],
      ['malformed', good.subarray(0, good.length - 1)],
      ['malformed', new Uint8Array([...good, 0])],
      ['malformed', changed(3, 1)],
      ['malformed', changed(1, 9)],
      ['malformed', changed(1, 0)],
      ['malformed', changed(2, 3)],
      ['sender', await pageSeal(1, { sender: envelope.role.guest })],
      ['sender', await pageSeal(0, { what: envelope.kind.hello })],
      ['sender', await pageSeal(0, { what: envelope.kind.welcome })],
      ['signature', flipped(11)],
      ['signature', flipped(good.length - 1)],
      ['signature', await pageSeal(1, { matchId: 'MATCH002' })],
      ['signature', changed(7, 2)],
      ['accepted', good],
      ['replayed', good],
      ['outOfOrder', await pageSeal(3)],
      ['accepted', await pageSeal(2)],
      ['replayed', await pageSeal(1, { payload: [9] })],
      // The session's controls share one count of their own.
      ['accepted', await pageSeal(1, { what: envelope.kind.ack, payload: [0, 0, 0, 3, 0, 0, 0, 1] })],
      ['replayed', await pageSeal(1, { what: envelope.kind.ack, payload: [0, 0, 0, 3, 0, 0, 0, 1] })],
      ['accepted', await pageSeal(2, { what: envelope.kind.resend, payload: [0, 0, 0, 1, 0, 0, 0, 0] })],
      ['replayed', await pageSeal(2, { what: envelope.kind.leave, payload: [] })],
      ['accepted', await pageSeal(5, { what: envelope.kind.leave, payload: [] })],
    ];
    const page = new envelope.EnvelopeReader(match);
    page.trust(envelope.role.host, host.publicKey);
    await peer.ok(`reader ${match}`);
    await peer.ok(`trust host ${hex(host.publicKey)}`);
    for (const [reason, message] of cases) {
      const before = { ...page.counts };
      const read = await page.read(message);
      const pageSays = read ? 'accepted' : Object.keys(page.counts).find((name) => page.counts[name] > before[name]);
      const [said, nativeReason] = (await peer.ask(`read ${hex(message) || '-'}`)).split(' ');
      assert.equal(pageSays, reason, `page, ${reason} case`);
      assert.equal(said === 'accepted' ? said : nativeReason, reason, `native, ${reason} case`);
    }
    const accepted = cases.filter(([reason]) => reason === 'accepted').length;
    assert.equal(page.counts.accepted, accepted);
    assert.equal(page.dropped(), cases.length - accepted);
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
