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
    this.options = options; // {mqtt, url, onChange, link: options for the Link, timing: see below}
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

  // An empty retained message is a record cleared: each side sees to it.
  heard(name, payload) {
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
    return this.link ? this.link.close() : Promise.resolve();
  }
}

// The handshake's times, as the window's session has them (ms).
export const timing = {
  absentTimeout: 60000, // how long a guest looks for the match, and waits to be let in
  joinAgain: 2000, // a join with no welcome goes again
  putBack: 250, // a record of the host's overwritten on the broker goes back no sooner
};

const same = (a, b) => a.length === b.length && a.every((byte, at) => byte === b[at]);

// Makes a match, puts its hello on the broker and waits for one guest. The
// codes are for the friend once the hello has come back from the broker;
// a record of the host's that comes back changed (overwritten) is put back.
export class HostHandshake extends Handshake {
  async start() {
    this.code = newMatchCode();
    this.keys = await newKeyPair();
    this.matchCode = formatMatchCode(this.code);
    this.watchCode = formatWatchCode(await watchCodeFor(this.code, this.keys.publicKey));
    this.records = { hello: await makeHello(this.code, this.keys), welcome: null };
    this.putBackAt = { hello: 0, welcome: 0 };
    this.onBroker = false;
    const { matchId } = this.code;
    const link = this.openLink(matchId, role.host, this.keys);
    link.subscribe(`${topicPrefix(matchId)}/guest/#`);
    link.subscribe(topic(matchId, role.host, 'hello'));
    link.subscribe(topic(matchId, role.host, 'welcome'));
    link.publish(topic(matchId, role.host, 'hello'), this.records.hello, true);
    await link.start();
    return this;
  }

  reached() {
    if (this.onBroker) this.tell('waiting', 'Waiting for your friend: send them the match code.');
    else this.tell('connecting', 'Putting the match on the broker…');
  }

  // A match given up leaves no records behind on the broker.
  close() {
    if (this.link && !this.link.closed) {
      for (const leaf of ['hello', 'welcome'])
        this.link.publish(topic(this.code.matchId, role.host, leaf), new Uint8Array(0), true);
    }
    return super.close();
  }

  // Publishes one of its records again, no sooner than putBack after the last time.
  putBack(leaf, now = Date.now()) {
    const record = this.records[leaf];
    if (!record || this.link.closed) return;
    if (now - this.putBackAt[leaf] < (this.options.timing || timing).putBack) return;
    this.putBackAt[leaf] = now;
    this.link.publish(topic(this.code.matchId, role.host, leaf), record, true);
  }

  async take(name, payload) {
    if (this.state === 'failed') return;
    const { matchId } = this.code;
    for (const leaf of ['hello', 'welcome']) {
      if (name !== topic(matchId, role.host, leaf)) continue;
      const record = this.records[leaf];
      if (leaf === 'hello' && record && same(payload, record) && !this.onBroker) {
        this.onBroker = true;
        if (this.state !== 'connected') this.reached();
      } else if (record && !same(payload, record)) {
        if (payload.length > 0) ++this.refused;
        this.putBack(leaf);
      }
      return;
    }
    if (name !== topic(matchId, role.guest, 'join') || payload.length === 0) return;
    const guestKey = await checkJoin(payload, this.code, this.keys.publicKey);
    if (!guestKey || (this.otherKey && !equalInConstantTime(this.otherKey, guestKey))) {
      ++this.refused;
      return;
    }
    // The first guest is the one; its join again means it has not seen the welcome.
    if (this.otherKey) {
      this.putBack('welcome');
      return;
    }
    this.records.welcome = await makeWelcome(matchId, this.keys, guestKey);
    this.putBackAt.welcome = Date.now();
    this.link.publish(topic(matchId, role.host, 'welcome'), this.records.welcome, true);
    this.onBroker = true;
    this.connected(guestKey, 'Connected to your friend.');
  }
}

// Joins the match of a code: takes the host's key from its hello, answers
// with a join (again every joinAgain until it is let in) and waits for the
// host's welcome of this guest's key; gives up after absentTimeout.
export class GuestHandshake extends Handshake {
  // code: {matchId, secret}, as readMatchCode gives it.
  async start(code) {
    this.code = code;
    this.keys = await newKeyPair();
    this.welcomes = [];
    const times = this.options.timing || timing;
    this.giveUp = setTimeout(() => {
      if (!this.link.connections) this.fail('The broker cannot be reached.');
      else this.fail(this.hostKey ? 'The host did not answer.' : 'No match with this code is waiting on the broker.');
    }, times.absentTimeout);
    const { matchId } = code;
    const link = this.openLink(matchId, role.guest, this.keys);
    link.subscribe(`${topicPrefix(matchId)}/host/#`);
    await link.start();
    return this;
  }

  reached() {
    if (this.hostKey) this.tell('waiting', 'Found the match: waiting for the host to let you in…');
    else this.tell('waiting', 'Looking for the match on the broker…');
  }

  async take(name, payload) {
    if (this.state === 'connected' || this.state === 'failed' || payload.length === 0) return;
    const { matchId } = this.code;
    if (name === topic(matchId, role.host, 'hello') && !this.hostKey) {
      const hostKey = await checkHello(payload, this.code);
      if (!hostKey) {
        ++this.refused;
        return;
      }
      this.hostKey = hostKey;
      const join = await makeJoin(this.code, hostKey, this.keys);
      const joinTopic = topic(matchId, role.guest, 'join');
      this.link.publish(joinTopic, join);
      this.joinAgain = setInterval(() => this.link.publish(joinTopic, join),
                                   (this.options.timing || timing).joinAgain);
      this.reached();
      // A welcome that came before the hello is read now.
      for (const welcome of this.welcomes.splice(0)) await this.welcomed(welcome);
    } else if (name === topic(matchId, role.host, 'welcome')) {
      if (this.hostKey) await this.welcomed(payload);
      else this.welcomes.push(payload);
    }
  }

  async welcomed(payload) {
    if (this.state === 'connected' || this.state === 'failed') return;
    const guestKey = await checkWelcome(payload, this.code.matchId, this.hostKey);
    if (!guestKey) {
      ++this.refused;
    } else if (equalInConstantTime(guestKey, this.keys.publicKey)) {
      this.stopTimers();
      this.connected(this.hostKey, 'Connected to the host.');
    } else {
      // The host has let another guest in: the retained welcome says whom.
      this.fail('Another player has joined this match.');
    }
  }

  stopTimers() {
    clearTimeout(this.giveUp);
    clearInterval(this.joinAgain);
  }

  close() {
    this.stopTimers();
    return super.close();
  }
}
