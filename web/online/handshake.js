// The start of a match over the broker: the host makes a match and waits
// for the friend its code was sent to; a guest joins with that code. Each
// ends with the other player's key bound to the match, or a line saying why
// not. The records and topics are trust.js's; the link is link.js's.
import { formatMatchCode, formatWatchCode, newMatchCode } from './codes.js';
import { equalInConstantTime, newKeyPair } from './crypto.js';
import { role } from './envelope.js';
import { Link } from './link.js';
import { checkHello, checkJoin, checkWelcome, makeGone, makeHello, makeJoin, makeWelcome, topic, topicPrefix,
         watchCodeFor } from './trust.js';
import { unreachable } from './environment.js';

// What a handshake tells its page, through onChange(handshake):
//   state  'connecting', 'waiting' (on the broker, for the other), 'connected' or 'failed'
//   line   one line for the player about where it stands
class Handshake {
  constructor(options) {
    this.options = options; // {mqtt, url, onChange, link: options for the Link}
    this.state = 'connecting';
    this.line = `Connecting to the broker at ${options.url}…`;
    this.otherKey = null;
    this.refused = 0; // records on our topics that are not the match's
    this.done = new Promise((resolve) => (this.settle = resolve));
  }

  openLink(matchId, sender, keys) {
    this.link = new Link({
      ...this.options.link,
      mqtt: this.options.mqtt,
      url: this.options.url,
      clientId: `cx-${matchId}-${sender === role.host ? 'host' : 'guest'}`,
      willTopic: topic(matchId, sender, 'gone'),
      will: (connection) => makeGone(matchId, sender, connection, keys),
      onMessage: (name, payload) => this.heard(name, payload),
      onChange: (link) => this.linkChanged(link),
    });
    // Records are checked one at a time, in the order they came.
    this.queue = Promise.resolve();
    return this.link;
  }

  heard(name, payload) {
    // An empty retained message is a record cleared, not one to check.
    if (payload.length === 0) return;
    this.queue = this.queue.then(() => this.take(name, payload)).catch((error) => this.fail(String(error)));
  }

  linkChanged(link) {
    if (this.state === 'connected' || this.state === 'failed') return;
    if (link.connected) this.reached();
    else if (link.connections === 0) this.tell(this.state, unreachable(this.options.url));
    else this.tell(this.state, 'The connection to the broker was lost: trying again…');
  }

  tell(state, line) {
    this.state = state;
    this.line = line;
    if (this.options.onChange) this.options.onChange(this);
  }

  connected(otherKey, line) {
    this.otherKey = otherKey;
    this.tell('connected', line);
    this.settle(this);
  }

  fail(line) {
    this.tell('failed', line);
    this.settle(this);
    this.close();
  }

  close() {
    if (this.link) this.link.close();
  }
}

// Makes a match, puts its hello on the broker and waits for one guest.
export class HostHandshake extends Handshake {
  async start() {
    this.code = newMatchCode();
    this.keys = await newKeyPair();
    this.matchCode = formatMatchCode(this.code);
    this.watchCode = formatWatchCode(await watchCodeFor(this.code, this.keys.publicKey));
    const { matchId } = this.code;
    const link = this.openLink(matchId, role.host, this.keys);
    link.subscribe(`${topicPrefix(matchId)}/guest/#`);
    link.publish(topic(matchId, role.host, 'hello'), await makeHello(this.code, this.keys), true);
    await link.start();
    return this;
  }

  reached() {
    this.tell('waiting', 'Waiting for your friend: send them the match code.');
  }

  // A match given up leaves no records behind on the broker.
  close() {
    if (this.link && !this.link.closed) {
      for (const leaf of ['hello', 'welcome'])
        this.link.publish(topic(this.code.matchId, role.host, leaf), new Uint8Array(0), true);
    }
    super.close();
  }

  async take(name, payload) {
    if (name !== topic(this.code.matchId, role.guest, 'join') || this.state === 'failed') return;
    const guestKey = await checkJoin(payload, this.code, this.keys.publicKey);
    if (!guestKey) {
      ++this.refused;
      return;
    }
    // The first guest is the one; the same join again is answered again.
    if (this.otherKey && !equalInConstantTime(this.otherKey, guestKey)) {
      ++this.refused;
      return;
    }
    const welcome = await makeWelcome(this.code.matchId, this.keys, guestKey);
    this.link.publish(topic(this.code.matchId, role.host, 'welcome'), welcome, true);
    if (!this.otherKey) this.connected(guestKey, 'Connected to your friend.');
  }
}

// Joins the match of a code: takes the host's key from its hello, answers
// with a join and waits for the host's welcome of this guest's key.
export class GuestHandshake extends Handshake {
  // code: {matchId, secret}, as readMatchCode gives it.
  async start(code) {
    this.code = code;
    this.keys = await newKeyPair();
    this.welcomes = [];
    const { matchId } = code;
    const link = this.openLink(matchId, role.guest, this.keys);
    link.subscribe(`${topicPrefix(matchId)}/host/#`);
    await link.start();
    return this;
  }

  reached() {
    if (this.hostKey) {
      this.tell('waiting', 'Found the match: waiting for the host to let you in…');
      return;
    }
    this.tell('waiting', 'Looking for the match on the broker…');
    clearTimeout(this.patienceTimer);
    this.patienceTimer = setTimeout(() => {
      if (!this.hostKey && this.state === 'waiting')
        this.tell('waiting',
                  'No match with that code is waiting on this broker (has the host left?): still looking…');
    }, this.options.patience ?? 10000);
  }

  async take(name, payload) {
    if (this.state === 'connected' || this.state === 'failed') return;
    const { matchId } = this.code;
    if (name === topic(matchId, role.host, 'hello') && !this.hostKey) {
      const hostKey = await checkHello(payload, this.code);
      if (!hostKey) {
        ++this.refused;
        return;
      }
      this.hostKey = hostKey;
      clearTimeout(this.patienceTimer);
      this.link.publish(topic(matchId, role.guest, 'join'), await makeJoin(this.code, hostKey, this.keys));
      this.reached();
      // A welcome that came before the hello is read now.
      for (const welcome of this.welcomes.splice(0)) await this.welcomed(welcome);
    } else if (name === topic(matchId, role.host, 'welcome')) {
      if (this.hostKey) await this.welcomed(payload);
      else this.welcomes.push(payload);
    }
  }

  async welcomed(payload) {
    if (this.state === 'connected') return;
    const guestKey = await checkWelcome(payload, this.code.matchId, this.hostKey);
    if (!guestKey) {
      ++this.refused;
    } else if (equalInConstantTime(guestKey, this.keys.publicKey)) {
      this.connected(this.hostKey, 'Connected to the host.');
    } else {
      // The host has let another guest in: the retained welcome says whom.
      this.fail('That match already has its second player.');
    }
  }

  close() {
    clearTimeout(this.patienceTimer);
    super.close();
  }
}
