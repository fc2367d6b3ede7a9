// The one shape of every online message, and the reader that lets through
// only what the match's keys signed, in order, once.
//
//   0  version (1)            1  kind      2  sender role   3  reserved (0)
//   4  sequence, 32 bits big-endian
//   8  payload length, 16 bits big-endian (at most maxPayload)
//  10  payload               10+n  Ed25519 signature (64 bytes)
//
// The signature covers a context string, the match id and every byte
// before it, so a message of one match is worth nothing in another.
import { concat, sign, signatureIsValid, text } from './crypto.js';

export const protocolVersion = 1;
export const maxPayload = 4096;
export const headerSize = 10;
export const signatureSize = 64;
export const minMessage = headerSize + signatureSize;
export const maxMessage = minMessage + maxPayload;

// ack, resend and leave are the session's own, numbered 1, 2, 3 ... in one
// count per sender apart from the data's, so that an old one said again is dropped.
export const kind = { hello: 1, join: 2, welcome: 3, data: 4, gone: 5, ack: 6, resend: 7, leave: 8 };
const lastKind = kind.leave;
export const role = { host: 1, guest: 2 };

function signedPart(body, matchId) {
  return concat(text('cannonix/1 envelope'), [0], text(matchId), [0], body);
}

// The message signed with the sender's keys; null when the payload is over maxPayload.
export async function seal({ kind: what, sender, sequence, payload = new Uint8Array(0) }, matchId, keys) {
  if (payload.length > maxPayload) return null;
  const body = new Uint8Array(headerSize + payload.length);
  const fields = new DataView(body.buffer);
  body[0] = protocolVersion;
  body[1] = what;
  body[2] = sender;
  fields.setUint32(4, sequence >>> 0);
  fields.setUint16(8, payload.length);
  body.set(payload, headerSize);
  return concat(body, await sign(keys, signedPart(body, matchId)));
}

// {envelope: {version, kind, sender, sequence, payload}} when the shape is
// right (not the signature: that needs the sender's key), else {problem}:
// 'oversized', 'version' or 'malformed'.
export function unpack(message) {
  if (message.length > maxMessage) return { problem: 'oversized' };
  if (message.length === 0) return { problem: 'malformed' };
  // Checked first: another version may have another layout.
  if (message[0] !== protocolVersion) return { problem: 'version' };
  if (message.length < minMessage) return { problem: 'malformed' };
  const fields = new DataView(message.buffer, message.byteOffset, message.byteLength);
  const length = fields.getUint16(8);
  if (length > maxPayload) return { problem: 'oversized' };
  if (message.length !== minMessage + length || message[3] !== 0 || message[1] < 1 || message[1] > lastKind ||
      (message[2] !== role.host && message[2] !== role.guest))
    return { problem: 'malformed' };
  return {
    envelope: {
      version: message[0],
      kind: message[1],
      sender: message[2],
      sequence: fields.getUint32(4),
      payload: message.slice(headerSize, headerSize + length),
    },
  };
}

export async function signedBy(message, matchId, publicKey) {
  if (message.length < minMessage) return false;
  const body = message.subarray(0, message.length - signatureSize);
  return signatureIsValid(publicKey, signedPart(body, matchId), message.subarray(message.length - signatureSize));
}

// Why the reader dropped what it dropped, a count each.
export const dropReasons = ['oversized', 'malformed', 'version', 'sender', 'signature', 'replayed', 'outOfOrder'];

// Reads a match's data, gone, ack, resend and leave messages from the roles
// whose keys it was given. Data must come 1, 2, 3 ... from each sender; a
// gone must be newer than the last from its sender, and so must an ack,
// resend or leave in their own count. Messages are read one at a time, in the
// order they are given, even when their signatures take a while to check.
export class EnvelopeReader {
  constructor(matchId) {
    this.matchId = matchId;
    this.counts = { accepted: 0 };
    for (const reason of dropReasons) this.counts[reason] = 0;
    this.senders = { [role.host]: { trusted: false }, [role.guest]: { trusted: false } };
    this.queue = Promise.resolve();
  }

  trust(sender, publicKey) {
    Object.assign(this.senders[sender], { trusted: true, key: publicKey, nextData: 1, lastGone: 0, lastControl: 0 });
  }

  dropped() {
    return dropReasons.reduce((sum, reason) => sum + this.counts[reason], 0);
  }

  // The sequence the next data message from sender must have.
  expected(sender) {
    return this.senders[sender].nextData;
  }

  // The envelope, or null (and a count more for the reason).
  read(message) {
    const done = this.queue.then(() => this.readNow(message));
    this.queue = done.then(() => undefined);
    return done;
  }

  async readNow(message) {
    const unpacked = unpack(message);
    if (unpacked.problem) return this.drop(unpacked.problem);
    const { envelope } = unpacked;
    const from = this.senders[envelope.sender];
    const handshake = envelope.kind === kind.hello || envelope.kind === kind.join || envelope.kind === kind.welcome;
    if (!from.trusted || handshake) return this.drop('sender');
    if (!(await signedBy(message, this.matchId, from.key))) return this.drop('signature');
    if (envelope.kind === kind.data) {
      if (envelope.sequence < from.nextData) return this.drop('replayed');
      if (envelope.sequence > from.nextData) return this.drop('outOfOrder');
      ++from.nextData;
    } else {
      const count = envelope.kind === kind.gone ? 'lastGone' : 'lastControl';
      if (envelope.sequence <= from[count]) return this.drop('replayed');
      from[count] = envelope.sequence;
    }
    ++this.counts.accepted;
    return envelope;
  }

  drop(reason) {
    ++this.counts[reason];
    return null;
  }
}
