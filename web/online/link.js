// The broker as online play sees it, over mqtt.js, for the program's own
// protocol code (src/hosts/web/web_online_link.cpp): MQTT 3.1.1, QoS 1 both
// ways, a session the broker keeps (clean off; a watcher's is clean) under
// one client id per player and match, keep-alive 10 s and a last will numbered by the
// connection it belongs to. A lost connection is made again after a pause
// that starts at 200 ms and doubles up to 5 s, less a random part of up to
// half; what is published meanwhile waits here (up to 4096 messages), and
// so does what the broker had not acknowledged when the connection was lost:
// all of it goes at once on the next. (mqtt.js's own replay of its store
// sends one message a round trip and holds the new connection back until it
// is done: after a long cut on a slow link, minutes.) The window's link over
// libmosquitto does the same.
//
// mqtt is the library (the page's bundle sets globalThis.mqtt; node's tests
// hand in the package); url is ws:// or wss:// in a page.

export const defaults = { clean: false, keepalive: 10, firstRetry: 200, lastRetry: 5000, maxWaiting: 4096, connectTimeout: 10000 };

export class Link {
  // options: {mqtt, url, clientId, willTopic, will(connection) -> Promise of
  // bytes, onMessage(topic, payload, retained), onChange(link)}, and any of
  // defaults to change.
  constructor(options) {
    this.options = { ...defaults, ...options };
    this.filters = [];
    this.waiting = [];
    this.unacknowledged = new Map(); // by a number of our own, until the broker's PUBACK
    this.published = 0;
    this.connected = false;
    this.connections = 0; // times the broker has accepted this client
    this.retry = this.options.firstRetry;
    this.client = null;
    this.timer = null;
    this.closed = false;
  }

  async start() {
    const will = await this.willFor(1);
    if (this.closed) return;
    const { mqtt, url, clientId, clean, keepalive, connectTimeout } = this.options;
    this.client = mqtt.connect(url, {
      protocolVersion: 4,
      clientId,
      clean,
      keepalive,
      connectTimeout,
      will,
      reconnectPeriod: 0, // the pause is ours: see lost()
      resubscribe: false, // so is subscribing again
    });
    this.client.on('connect', () => this.opened());
    this.client.on('close', () => this.lost());
    // A failed attempt also ends in 'close', where the next one is planned.
    this.client.on('error', () => {});
    this.client.on('message', (topic, payload, packet) => {
      if (this.options.onMessage) this.options.onMessage(topic, new Uint8Array(payload), packet.retain);
    });
  }

  async willFor(connection) {
    const { willTopic, will } = this.options;
    if (!willTopic || !will) return undefined;
    return { topic: willTopic, payload: toBuffer(await will(connection)), qos: 1, retain: false };
  }

  // Kept, and made again after every reconnection.
  subscribe(filter) {
    this.filters.push(filter);
    if (this.connected) this.client.subscribe(filter, { qos: 1 });
  }

  // At least once. While the link is down the message waits, up to a
  // bound beyond which this is false.
  publish(topic, payload, retain = false) {
    if (this.connected) {
      this.send({ topic, payload, retain });
      return true;
    }
    if (this.waiting.length >= this.options.maxWaiting) return false;
    this.waiting.push({ topic, payload, retain });
    return true;
  }

  send(message) {
    const number = ++this.published;
    this.unacknowledged.set(number, message);
    this.client.publish(message.topic, toBuffer(message.payload), { qos: 1, retain: message.retain }, (error) => {
      if (!error) this.unacknowledged.delete(number);
    });
  }

  // Ends the link as a player who leaves does: what was published goes out
  // first, and the broker keeps the will (which is for a link that is lost).
  // Resolves once the client has ended.
  close() {
    this.closed = true;
    clearTimeout(this.timer);
    this.connected = false;
    return new Promise((resolve) => (this.client ? this.client.end(false, {}, () => resolve()) : resolve()));
  }

  opened() {
    this.connected = true;
    ++this.connections;
    this.retry = this.options.firstRetry;
    for (const filter of this.filters) this.client.subscribe(filter, { qos: 1 });
    const again = [...this.unacknowledged.values(), ...this.waiting];
    this.unacknowledged.clear();
    this.waiting = [];
    for (const message of again) this.send(message);
    this.changed();
  }

  // The next attempt after a pause that doubles up to lastRetry, less a
  // random part so that many clients of one broker do not come back at once.
  lost() {
    this.connected = false;
    if (this.closed || this.timer) return;
    const pause = this.retry - Math.floor(Math.random() * (Math.floor(this.retry / 2) + 1));
    this.retry = Math.min(this.retry * 2, this.options.lastRetry);
    this.timer = setTimeout(() => this.again(), pause);
    this.changed();
  }

  async again() {
    const will = await this.willFor(this.connections + 1);
    this.timer = null;
    if (this.closed) return;
    this.client.options.will = will;
    // Empty stores: what the broker has not acknowledged goes again from here (opened()).
    this.client.reconnect();
  }

  changed() {
    if (this.options.onChange) this.options.onChange(this);
  }
}

// mqtt.js writes Buffers; the page's bundle carries its own.
function toBuffer(bytes) {
  return globalThis.Buffer ? globalThis.Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength) : bytes;
}
