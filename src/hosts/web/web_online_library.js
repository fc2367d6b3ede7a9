// The page's side of online play (linked with --js-library beside
// web_library.js): WebCrypto and the broker link for the program's own
// protocol code. The page hands over, before the program starts,
// Module.online = {crypto (web/online/crypto.js), Link (web/online/link.js),
// mqtt (mqtt.js), ready (WebCrypto has Ed25519), onCodes(match, watch),
// onLines(waiting, mover), onEnded(digests, payloads, bytes)}.

mergeInto(LibraryManager.library, {
  $CxOnline__deps: ['$callUserCallback'],
  $CxOnline: {
    links: [null],  // by number; 0 is none

    // Yields until the promise `start` makes is fulfilled, and gives the
    // program its value. The program goes on as a callback of the page's,
    // so that its end (exit) is not taken for an error.
    wait: function(start) {
      return Asyncify.handleSleep(function(wakeUp) {
        start().then(function(value) { callUserCallback(function() { wakeUp(value); }); });
      });
    },

    parts: function() {
      return Module['online'] || {};
    },

    bytes: function(pointer, size) {
      return HEAPU8.slice(pointer, pointer + size);
    },

    // Results are copied after the wait: memory may have grown meanwhile.
    put: function(pointer, bytes) {
      HEAPU8.set(bytes, pointer);
    },

    wake: function(link) {
      if (!link.wakeUp) return;
      var wakeUp = link.wakeUp;
      link.wakeUp = null;
      clearTimeout(link.timer);
      callUserCallback(wakeUp);
    },
  },

  cx_online_crypto_ready__deps: ['$CxOnline'],
  cx_online_crypto_ready: function() {
    return CxOnline.parts().ready ? 1 : 0;
  },

  cx_online_random: function(out, size) {
    crypto.getRandomValues(HEAPU8.subarray(out, out + size));
  },

  cx_online_public_of__deps: ['$CxOnline'],
  cx_online_public_of: function(seed, out) {
    var given = CxOnline.bytes(seed, 32);
    return CxOnline.wait(function() {
      return CxOnline.parts().crypto.publicOf(given).then(function(key) { CxOnline.put(out, key); });
    });
  },

  cx_online_sign__deps: ['$CxOnline'],
  cx_online_sign: function(seed, message, size, out) {
    var given = CxOnline.bytes(seed, 32);
    var text = CxOnline.bytes(message, size);
    return CxOnline.wait(function() {
      return CxOnline.parts().crypto.sign(given, text).then(function(signature) { CxOnline.put(out, signature); });
    });
  },

  cx_online_verify__deps: ['$CxOnline'],
  cx_online_verify: function(key, message, size, signature, signatureSize) {
    var args = [CxOnline.bytes(key, 32), CxOnline.bytes(message, size), CxOnline.bytes(signature, signatureSize)];
    return CxOnline.wait(function() {
      return CxOnline.parts().crypto.signatureIsValid(args[0], args[1], args[2]).then(function(valid) {
        return valid ? 1 : 0;
      });
    });
  },

  cx_online_sha256__deps: ['$CxOnline'],
  cx_online_sha256: function(data, size, out) {
    var given = CxOnline.bytes(data, size);
    return CxOnline.wait(function() {
      return CxOnline.parts().crypto.sha256(given).then(function(hash) { CxOnline.put(out, hash); });
    });
  },

  cx_online_hmac__deps: ['$CxOnline'],
  cx_online_hmac: function(key, keySize, message, size, out) {
    var args = [CxOnline.bytes(key, keySize), CxOnline.bytes(message, size)];
    return CxOnline.wait(function() {
      return CxOnline.parts().crypto.hmacSha256(args[0], args[1]).then(function(mac) { CxOnline.put(out, mac); });
    });
  },

  cx_online_hkdf__deps: ['$CxOnline'],
  cx_online_hkdf: function(key, keySize, salt, saltSize, info, infoSize, out) {
    var args = [CxOnline.bytes(key, keySize), CxOnline.bytes(salt, saltSize), CxOnline.bytes(info, infoSize)];
    return CxOnline.wait(function() {
      return CxOnline.parts().crypto.hkdfSha256(args[0], args[1], args[2]).then(function(block) {
        CxOnline.put(out, block);
      });
    });
  },

  cx_online_link_open__deps: ['$CxOnline'],
  cx_online_link_open: function(url, clientId, willTopic, clean, keepalive, firstRetry, lastRetry, maxWaiting) {
    var parts = CxOnline.parts();
    var state = {inbox: [], wills: {}, wanted: 0, willGiven: null, wakeUp: null, timer: 0};
    var topic = UTF8ToString(willTopic);
    state.link = new parts.Link({
      mqtt: parts.mqtt,
      url: UTF8ToString(url),
      clientId: UTF8ToString(clientId),
      clean: clean !== 0,
      keepalive: keepalive,
      firstRetry: firstRetry,
      lastRetry: lastRetry,
      maxWaiting: maxWaiting,
      willTopic: topic || undefined,
      // The program makes the will (it is signed) the next time it looks.
      will: function(connection) {
        if (state.wills[connection]) return Promise.resolve(state.wills[connection]);
        state.wanted = connection;
        CxOnline.wake(state);
        return new Promise(function(resolve) { state.willGiven = resolve; });
      },
      onMessage: function(topic, payload, retained) {
        state.inbox.push({topic: topic, payload: payload, retained: retained});
        CxOnline.wake(state);
      },
      onChange: function() { CxOnline.wake(state); },
    });
    state.link.start();
    CxOnline.links.push(state);
    return CxOnline.links.length - 1;
  },

  cx_online_link_close__deps: ['$CxOnline'],
  cx_online_link_close: function(number) {
    var state = CxOnline.links[number];
    if (!state) return;
    CxOnline.links[number] = null;
    state.link.close();
  },

  cx_online_link_subscribe__deps: ['$CxOnline'],
  cx_online_link_subscribe: function(number, filter) {
    CxOnline.links[number].link.subscribe(UTF8ToString(filter));
  },

  cx_online_link_publish__deps: ['$CxOnline'],
  cx_online_link_publish: function(number, topic, payload, size, retain) {
    return CxOnline.links[number].link.publish(UTF8ToString(topic), CxOnline.bytes(payload, size), retain !== 0) ? 1 : 0;
  },

  cx_online_link_connected__deps: ['$CxOnline'],
  cx_online_link_connected: function(number) {
    return CxOnline.links[number].link.connected ? 1 : 0;
  },

  cx_online_link_connections__deps: ['$CxOnline'],
  cx_online_link_connections: function(number) {
    return CxOnline.links[number].link.connections;
  },

  cx_online_link_wait__deps: ['$CxOnline'],
  cx_online_link_wait: function(number, milliseconds) {
    var state = CxOnline.links[number];
    return Asyncify.handleSleep(function(wakeUp) {
      if (state.inbox.length > 0 || state.wanted) return wakeUp();
      state.wakeUp = wakeUp;
      // A timer longer than 2^31 ms would fire at once.
      state.timer = setTimeout(function() { CxOnline.wake(state); }, Math.min(Math.ceil(milliseconds), 0x7fffffff));
    });
  },

  cx_online_link_next__deps: ['$CxOnline'],
  cx_online_link_next: function(number, topicSize, payloadSize) {
    var message = CxOnline.links[number].inbox[0];
    if (!message) return -1;
    HEAP32[topicSize >> 2] = lengthBytesUTF8(message.topic);
    HEAP32[payloadSize >> 2] = message.payload.length;
    return message.retained ? 1 : 0;
  },

  cx_online_link_take__deps: ['$CxOnline'],
  cx_online_link_take: function(number, topic, payload) {
    var message = CxOnline.links[number].inbox.shift();
    var size = lengthBytesUTF8(message.topic);
    // Its bytes only: the program's string has no room for a terminating 0.
    var bytes = new Uint8Array(size + 1);
    stringToUTF8Array(message.topic, bytes, 0, size + 1);
    HEAPU8.set(bytes.subarray(0, size), topic);
    HEAPU8.set(message.payload, payload);
  },

  cx_online_link_will_wanted__deps: ['$CxOnline'],
  cx_online_link_will_wanted: function(number) {
    return CxOnline.links[number].wanted;
  },

  cx_online_link_give_will__deps: ['$CxOnline'],
  cx_online_link_give_will: function(number, connection, will, size) {
    var state = CxOnline.links[number];
    var bytes = CxOnline.bytes(will, size);
    state.wills[connection] = bytes;
    if (state.wanted !== connection) return;
    state.wanted = 0;
    var given = state.willGiven;
    state.willGiven = null;
    if (given) given(bytes);
  },

  cx_online_codes__deps: ['$CxOnline'],
  cx_online_codes: function(matchCode, watchCode) {
    var told = CxOnline.parts().onCodes;
    if (told) told(UTF8ToString(matchCode), UTF8ToString(watchCode));
  },

  cx_online_lines__deps: ['$CxOnline'],
  cx_online_lines: function(waiting, mover) {
    var told = CxOnline.parts().onLines;
    if (told) told(UTF8ToString(waiting), UTF8ToString(mover));
  },

  cx_online_set_ended__deps: ['$CxOnline'],
  cx_online_set_ended: function(digests, payloads, bytes) {
    var told = CxOnline.parts().onEnded;
    if (told) told(UTF8ToString(digests), payloads, bytes);
  },
});
