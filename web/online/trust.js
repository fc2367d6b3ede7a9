// How the two players' keys come to be trusted, and the topics a match uses.
//
// The host publishes a hello: its public key with an HMAC keyed by a key
// derived from the match secret, so that only someone who has the code can
// have made it. The guest checks it and answers with a join: its own key,
// MAC'd over both keys. The host checks that and publishes a welcome, its
// signature on the guest's key. A watcher, who has no secret, trusts the
// host's key by the fingerprint in its watch code and the guest's key by the
// host's signature. Every record is an envelope signed by its sender's key.
import { alphabet, secretLength } from './codes.js';
import { concat, equalInConstantTime, hkdfSha256, hmacSha256, sha256, text } from './crypto.js';
import { kind, role, seal, signedBy, unpack } from './envelope.js';

// cannonix/1/<match id>/host/... and .../guest/...: the match's id is random
// and apart from its secret, so a topic tells nothing about the secret.
export const topicPrefix = (matchId) => `cannonix/1/${matchId}`;
export const topic = (matchId, sender, leaf) =>
  `${topicPrefix(matchId)}/${sender === role.host ? 'host' : 'guest'}/${leaf}`;

// What a watch code carries of the host's key: the first 130 bits of its
// SHA-256, five at a time from the first byte's most significant bit.
export async function fingerprint(hostKey) {
  const hash = await sha256(hostKey);
  let out = '';
  for (let i = 0, bit = 0; i < secretLength; ++i) {
    let value = 0;
    for (let b = 0; b < 5; ++b, ++bit) value = (value << 1) | ((hash[bit >> 3] >> (7 - (bit & 7))) & 1);
    out += alphabet[value];
  }
  return out;
}

export async function watchCodeFor(code, hostKey) {
  return { matchId: code.matchId, fingerprint: await fingerprint(hostKey) };
}

function bindingKey(code) {
  return hkdfSha256(text(code.secret), text(`cannonix/1 match ${code.matchId}`), text('bind'));
}

async function bindingMac(code, label, keys) {
  return hmacSha256(await bindingKey(code), concat(text(label), [0], keys));
}

// The envelope of a record of the given kind and sender, sequence 0, with
// the payload size the record has; the caller checks whose signature it bears.
function record(message, wanted, sender, payloadSize) {
  const { envelope } = unpack(message);
  if (!envelope || envelope.kind !== wanted || envelope.sender !== sender || envelope.sequence !== 0 ||
      envelope.payload.length !== payloadSize)
    return null;
  return envelope;
}

export async function makeHello(code, host) {
  const payload = concat(host.publicKey, await bindingMac(code, 'hello', host.publicKey));
  return seal({ kind: kind.hello, sender: role.host, sequence: 0, payload }, code.matchId, host);
}

// The host's key from a hello: by its MAC for a match code, by its
// fingerprint for a watch code; null when it is not the match's.
export async function checkHello(message, code) {
  const hello = record(message, kind.hello, role.host, 64);
  if (!hello) return null;
  const key = hello.payload.slice(0, 32);
  if (code.secret !== undefined) {
    const mac = await bindingMac(code, 'hello', key);
    if (!equalInConstantTime(mac, hello.payload.subarray(32))) return null;
  } else if ((await fingerprint(key)) !== code.fingerprint) {
    return null;
  }
  return (await signedBy(message, code.matchId, key)) ? key : null;
}

export async function makeJoin(code, hostKey, guest) {
  const payload = concat(guest.publicKey, await bindingMac(code, 'join', concat(hostKey, guest.publicKey)));
  return seal({ kind: kind.join, sender: role.guest, sequence: 0, payload }, code.matchId, guest);
}

export async function checkJoin(message, code, hostKey) {
  const join = record(message, kind.join, role.guest, 64);
  if (!join) return null;
  const key = join.payload.slice(0, 32);
  const mac = await bindingMac(code, 'join', concat(hostKey, key));
  if (!equalInConstantTime(mac, join.payload.subarray(32))) return null;
  return (await signedBy(message, code.matchId, key)) ? key : null;
}

export function makeWelcome(matchId, host, guestKey) {
  return seal({ kind: kind.welcome, sender: role.host, sequence: 0, payload: guestKey }, matchId, host);
}

export async function checkWelcome(message, matchId, hostKey) {
  const welcome = record(message, kind.welcome, role.host, 32);
  if (!welcome || !(await signedBy(message, matchId, hostKey))) return null;
  return welcome.payload;
}

// A last will: sealed before each connection, numbered by it.
export function makeGone(matchId, sender, connection, keys) {
  return seal({ kind: kind.gone, sender, sequence: connection, payload: new Uint8Array(0) }, matchId, keys);
}
