// The browser side of the web host (linked with --js-library): the picture
// canvas and the pointer layer over it, keyboard and mouse events queued for
// the program, the sleeps that give the browser its turn, the speaker in
// Web Audio, and the game's folder kept in IndexedDB. The page (index.html)
// hands over its elements in Module and reads Module.cannonix.

mergeInto(LibraryManager.library, {
  $CxWeb__deps: ['$FS', '$MEMFS', '$PATH', '$callUserCallback'],
  $CxWeb__postset: 'CxWeb.install();',
  $CxWeb: {
    folder: '/cannonix',
    historyName: 'cannonix.dat',  // looked for without regard to case
    historyRecordLength: 18,
    historyLimit: 1 << 20,  // bytes of a history the page takes in
    storeTable: '',  // in the IndexedDB database the page opens (Module.store)
    storeDeadline: 4000,  // ms a reading or a change of the storage may take
    storeGiveUp: 30000,   // ms the history's lock waits for a change that has not ended
    lockName: 'cannonix-history',
    lockGrace: 2000,      // ms a lock granted to a game that stopped waiting is kept
    pageLockWait: 10000,  // ms a button of the page waits for the lock
    tabAnswerWait: 250,   // ms a starting tab waits to hear of another one
    volume: 0.08,
    audioLatency: 0.02,  // seconds between handing a tone over and its first sample
    audioIdleClose: 2,   // seconds of silence before the audio device is let go
    tonesKept: 4000,

    picture: null,
    pictureContext: null,
    pictureImage: null,  // ImageData over the frame's bytes
    fewPixels: 64,       // a change this small is filled rather than put
    pointerLayer: null,
    pointerContext: null,
    pointerBox: null,

    queue: [],
    shiftKeys: {ShiftLeft: false, ShiftRight: false},
    channel: null,
    channelCalls: [],
    wakeUp: null,
    sleepNumber: 0,
    sleepTimer: 0,
    settled: false,
    waiting: {what: 'nothing', fieldLength: 0},  // what the game waits for, as the host last said
    padsConnected: 0,
    padsListening: false,
    padPoll: 16,  // ms between looks at the pads while one is connected
    padsSeen: [],  // per pad the page numbers: its buttons pressed and its stick, as last queued
    halted: false,
    ended: false,

    audio: null,
    silent: false,  // ?no-sound
    run: null,  // the oscillator playing the tones that follow one another
    audioIdleTimer: 0,
    tones: [],

    filesReady: false,
    stored: {},  // path to bytes: what this tab knows the storage holds
    db: null,
    storeWaiters: null,  // calls of withStore while the storage opens
    saving: false,
    saveAgain: false,
    savedWaiters: [],
    writing: 0,  // changes of the storage not yet ended
    writtenWaiters: [],
    pageHolds: false,  // a button of the page holds the history's lock and changes it
    news: null,

    install: function() {
      CxWeb.storeTable = Module['store'].table;
      CxWeb.channel = new MessageChannel();
      CxWeb.channel.port1.onmessage = CxWeb.onMessage;
      addOnPreRun(CxWeb.loadFiles);
      // The stored files are read while the program itself still loads, so
      // that the first picture does not wait for both in turn.
      CxWeb.readEarly();
      // Closing the history file lets its lock go, as on the desktop.
      var close = FS.close;
      FS.close = function(stream) {
        var fd = stream.fd;
        close(stream);
        CxWeb.unlockHistory(fd);
      };
      // A rename over a file leaves the file it replaced among the names
      // the file system looks up, where it comes back once the new one is
      // removed: it goes here.
      var rename = FS.rename;
      FS.rename = function(from, to) {
        var replaced = null;
        try {
          replaced = FS.lookupPath(to).node;
        } catch (error) {
        }
        rename(from, to);
        if (replaced && replaced !== FS.lookupPath(to).node) FS.hashRemoveNode(replaced);
      };
      // The page hands over its canvases in Module before this script runs.
      CxWeb.picture = Module['pictureCanvas'];
      CxWeb.pointerLayer = Module['pointerCanvas'];
      // Desynchronized: the canvas hands its frames to the display itself,
      // with no frame of the whole page each time (a cursor's blink costs
      // the page's compositor nothing).
      CxWeb.pictureContext = CxWeb.picture.getContext('2d', {alpha: false, desynchronized: true});
      CxWeb.pointerContext = CxWeb.pointerLayer.getContext('2d');
      CxWeb.pointerLayer.style.opacity = '0';  // until a pointer is shown on it
      window.addEventListener('keydown', CxWeb.onKeyDown, true);
      window.addEventListener('keyup', CxWeb.onKeyUp, true);
      window.addEventListener('blur', CxWeb.onBlur);
      var layer = CxWeb.pointerLayer;
      layer.addEventListener('pointermove', CxWeb.onPointerMove);
      layer.addEventListener('pointerdown', CxWeb.onPointerButton);
      layer.addEventListener('pointerup', CxWeb.onPointerButton);
      layer.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      new ResizeObserver(CxWeb.onLayerResized).observe(layer);
      CxWeb.listenForPads(true);
      Module['cannonix'] = {
        tones: CxWeb.tones,
        settled: function() { return CxWeb.wakeUp !== null && CxWeb.settled && CxWeb.queue.length === 0; },
        toggleFullScreen: CxWeb.toggleFullScreen,
        exportHistory: CxWeb.exportHistory,
        historyProblem: CxWeb.historyProblem,
        importHistory: CxWeb.importHistory,
        clearHistory: CxWeb.clearHistory,
        // For the touch pad: a key as the keyboard would send it (its
        // KeyboardEvent.code and the character it types, 0 for none), and
        // what the game waits for.
        pressKey: CxWeb.pressKey,
        waiting: function() { return CxWeb.waiting; },
      };
    },

    // A line for the player; `kind` says what it is about ('game': the
    // game's own report), so that it goes when that is over.
    report: function(text, kind) {
      if (Module['onReport']) Module['onReport'](text, kind || 'game');
      else console.warn(text);
    },

    solved: function(kind) {
      if (Module['onSolved']) Module['onSolved'](kind);
    },

    // ---- turns of the event loop ----

    // A call in a task of its own, after what the browser has waiting (a
    // message is not held back like a timer of a timer).
    later: function(call) {
      CxWeb.channelCalls.push(call);
      CxWeb.channel.port2.postMessage(0);
    },

    onMessage: function() {
      var call = CxWeb.channelCalls.shift();
      if (call) call();
    },

    sleep: function(milliseconds, settled, wakeUp) {
      var number = ++CxWeb.sleepNumber;
      CxWeb.wakeUp = wakeUp;
      CxWeb.settled = settled && CxWeb.queue.length === 0;
      if (CxWeb.queue.length > 0) milliseconds = 0;
      if (CxWeb.padsPolled()) milliseconds = Math.min(milliseconds, CxWeb.padPoll);
      // Browsers stretch a short timer set from a timer's callback to 4 ms:
      // such a timer is set from a task of its own. A longer one is set at
      // once, one task less a wait.
      if (milliseconds >= 4) {
        CxWeb.sleepTimer = setTimeout(CxWeb.wake, Math.min(milliseconds, 0x7FFFFFFF));
        return;
      }
      CxWeb.later(function() {
        if (number !== CxWeb.sleepNumber || CxWeb.wakeUp === null) return;
        // Timers take at most 2^31 - 1 ms; anything longer waits for an event.
        if (milliseconds > 0) CxWeb.sleepTimer = setTimeout(CxWeb.wake, Math.min(milliseconds, 0x7FFFFFFF));
        else CxWeb.wake();
      });
    },

    wake: function() {
      if (CxWeb.halted || CxWeb.wakeUp === null) return;
      clearTimeout(CxWeb.sleepTimer);
      CxWeb.sleepTimer = 0;
      var wakeUp = CxWeb.wakeUp;
      CxWeb.wakeUp = null;
      CxWeb.settled = false;
      callUserCallback(wakeUp);
    },

    // ---- input ----

    push: function(kind, values, code) {
      if (CxWeb.ended) return;
      var last = CxWeb.queue[CxWeb.queue.length - 1];
      if (kind === 3 && last && last.kind === 3) {
        last.values = values;  // one move stands for all since the last reading
      } else {
        CxWeb.queue.push({kind: kind, values: values, code: code || ''});
      }
      CxWeb.settled = false;
      if (CxWeb.wakeUp !== null) CxWeb.later(CxWeb.wake);
      if (kind === 1 || (kind === 4 && values[1])) CxWeb.solved('action');  // a key or a click for the game
    },

    modifierBits: function(e) {
      var altGr = e.getModifierState && e.getModifierState('AltGraph');
      var left = CxWeb.shiftKeys.ShiftLeft, right = CxWeb.shiftKeys.ShiftRight;
      if (e.shiftKey && !left && !right) left = true;
      if (!e.shiftKey) left = right = false;
      return (left ? 1 : 0) | (right ? 2 : 0) | (e.ctrlKey ? 4 : 0) | (e.altKey ? 8 : 0) | (altGr ? 16 : 0);
    },

    // What the key types: one character, or 0 ("Shift", "ArrowUp", "Dead").
    typedCharacter: function(key) {
      if (typeof key !== 'string' || key.length === 0) return 0;
      var code = key.codePointAt(0);
      return key.length === (code > 0xFFFF ? 2 : 1) ? code : 0;
    },

    onKeyDown: function(e) {
      if (CxWeb.ended || e.isComposing) return;
      // The touch pad's text field takes what a key types through its input
      // events (soft keyboards send no usable keydown); the other keys go on.
      if (e.target && e.target.hasAttribute && e.target.hasAttribute('data-cx-text') &&
          (e.key === 'Unidentified' || e.key === 'Enter' || e.key === 'Backspace' ||
           CxWeb.typedCharacter(e.key) !== 0)) return;
      CxWeb.unlockAudio();
      if (e.code in CxWeb.shiftKeys) CxWeb.shiftKeys[e.code] = true;
      if ((e.code === 'Enter' || e.code === 'NumpadEnter') && e.altKey) {
        e.preventDefault();
        if (!e.repeat) CxWeb.toggleFullScreen();
        return;
      }
      // The browser keeps F5 (reload), F11 (full screen), F12 (its tools)
      // and its Ctrl and Meta shortcuts; Ctrl with Alt is AltGr on some
      // desktops and types characters, so that goes to the game.
      if (e.code === 'F5' || e.code === 'F11' || e.code === 'F12') return;
      if (e.metaKey || (e.ctrlKey && !e.altKey)) return;
      e.preventDefault();  // Tab, Backspace, arrows, Space, F1-F10, Alt: the game's
      CxWeb.push(1, [CxWeb.typedCharacter(e.key), CxWeb.modifierBits(e), e.repeat ? 1 : 0], e.code);
    },

    pressKey: function(code, typed, repeat) {
      if (CxWeb.ended) return;
      CxWeb.unlockAudio();
      CxWeb.push(1, [typed || 0, 0, repeat ? 1 : 0], code || '');
    },

    onKeyUp: function(e) {
      if (e.code in CxWeb.shiftKeys) CxWeb.shiftKeys[e.code] = false;
      CxWeb.push(2, [CxWeb.modifierBits(e)]);
    },

    onBlur: function() {
      CxWeb.shiftKeys.ShiftLeft = CxWeb.shiftKeys.ShiftRight = false;
      CxWeb.push(6, []);
    },

    // ---- gamepads: the Gamepad API has no events for buttons, so the
    // program's pump looks at the pads, and only while one is connected ----

    readPads: function() {
      if (!navigator.getGamepads) return [];
      try {
        return navigator.getGamepads() || [];
      } catch (e) {
        return [];  // a page the browser does not let see the pads
      }
    },

    // While a page listens for pads the browser polls them hundreds of
    // times a second, so the page listens only while the game waits for
    // something a pad can give: never at a text field. What a pad held
    // then is let go, and seen anew at the next prompt.
    listenForPads: function(listen) {
      if (listen === CxWeb.padsListening) return;
      CxWeb.padsListening = listen;
      var change = listen ? window.addEventListener : window.removeEventListener;
      change.call(window, 'gamepadconnected', CxWeb.countPads);
      change.call(window, 'gamepaddisconnected', CxWeb.countPads);
      if (listen) {
        CxWeb.countPads();
        return;
      }
      for (var i = 0; i < CxWeb.padsSeen.length; ++i) {
        if (CxWeb.padsSeen[i]) CxWeb.push(9, [i]);
        CxWeb.padsSeen[i] = null;
      }
    },

    padsPolled: function() { return CxWeb.padsListening && CxWeb.padsConnected > 0; },

    countPads: function() {
      var pads = CxWeb.readPads(), count = 0;
      for (var i = 0; i < pads.length; ++i) if (pads[i]) ++count;
      CxWeb.padsConnected = count;
      if (CxWeb.wakeUp !== null) CxWeb.later(CxWeb.wake);  // the sleep is cut to the polls
    },

    // Queues the pads' changes: 7 a button [pad, index, down], 8 the left
    // stick [pad, axis, value of -32768 to 32767], 9 a pad gone [pad].
    pollPads: function() {
      if (!CxWeb.padsPolled()) return 0;
      var pads = CxWeb.readPads();
      for (var i = 0; i < 4; ++i) {
        var pad = i < pads.length ? pads[i] : null, seen = CxWeb.padsSeen[i];
        if (!pad || !pad.connected) {
          if (seen) CxWeb.push(9, [i]);
          CxWeb.padsSeen[i] = null;
          continue;
        }
        if (!seen) seen = CxWeb.padsSeen[i] = {buttons: [], axes: [0, 0]};
        for (var b = 0; b < 17; ++b) {
          var button = pad.buttons[b];
          var down = !!button && (typeof button === 'object' ? button.pressed : button > 0.5);
          if (down !== !!seen.buttons[b]) CxWeb.push(7, [i, b, down ? 1 : 0]);
          seen.buttons[b] = down;
        }
        for (var a = 0; a < 2; ++a) {
          var value = Math.round(Math.max(-1, Math.min(1, pad.axes[a] || 0)) * 32767);
          if (value !== seen.axes[a]) CxWeb.push(8, [i, a, value]);
          seen.axes[a] = value;
        }
      }
      return 1;
    },

    layerPoint: function(e) {
      var layer = CxWeb.pointerLayer;
      var x = e.offsetX * layer.width / Math.max(1, layer.clientWidth);
      var y = e.offsetY * layer.height / Math.max(1, layer.clientHeight);
      return [Math.floor(x), Math.floor(y)];
    },

    onPointerMove: function(e) {
      CxWeb.push(3, CxWeb.layerPoint(e));
    },

    onPointerButton: function(e) {
      var bit = {0: 1, 1: 4, 2: 2}[e.button];
      if (!bit) return;
      var down = e.type === 'pointerdown';
      if (down) {
        CxWeb.unlockAudio();
        CxWeb.pointerLayer.setPointerCapture(e.pointerId);
        e.preventDefault();
      }
      var point = CxWeb.layerPoint(e);
      CxWeb.push(4, [bit, down ? 1 : 0, point[0], point[1]]);
    },

    onLayerResized: function(entries) {
      var entry = entries[entries.length - 1];
      var layer = CxWeb.pointerLayer;
      var width, height;
      if (entry.devicePixelContentBoxSize) {
        width = entry.devicePixelContentBoxSize[0].inlineSize;
        height = entry.devicePixelContentBoxSize[0].blockSize;
      } else {
        width = Math.round(entry.contentRect.width * devicePixelRatio);
        height = Math.round(entry.contentRect.height * devicePixelRatio);
      }
      if (width === layer.width && height === layer.height) return;
      layer.width = Math.max(1, width);
      layer.height = Math.max(1, height);
      CxWeb.pointerBox = null;  // resizing cleared the layer
      CxWeb.push(5, []);
    },

    toggleFullScreen: function() {
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else {
        var box = Module['fullScreenElement'] || document.documentElement;
        if (box.requestFullscreen) box.requestFullscreen().catch(function() {});
      }
    },

    // ---- sound ----

    // Browsers let a page make sound only after the player's first key or click.
    unlockAudio: function() {
      if (CxWeb.audio || CxWeb.silent) return;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        CxWeb.audio = new Context();
      } catch (e) {
        return;
      }
      CxWeb.audio.resume();
      CxWeb.suspendAudioWhenIdle(CxWeb.audioIdleClose);  // a running context costs a core's percents even when silent
    },

    // Lets the audio device go `seconds` from now unless a tone plays then;
    // the next tone resumes it.
    suspendAudioWhenIdle: function(seconds) {
      clearTimeout(CxWeb.audioIdleTimer);
      CxWeb.audioIdleTimer = setTimeout(function() {
        var audio = CxWeb.audio;
        if (audio.state !== 'running') return;
        if (!CxWeb.run || audio.currentTime >= CxWeb.run.contextEnd) audio.suspend();
      }, seconds * 1000);
    },

    // Each tone starts where the tone queue says, on the audio clock: a run
    // of tones that follow one another is one oscillator whose frequency
    // changes at the exact times, so it plays without gaps.
    tone: function(start, frequency, ticks, seconds, now) {
      var entry = {start: start, frequency: frequency, ticks: ticks, contextStart: null, contextEnd: null};
      CxWeb.tones.push(entry);
      if (CxWeb.tones.length > CxWeb.tonesKept) CxWeb.tones.splice(0, CxWeb.tones.length - CxWeb.tonesKept);
      var audio = CxWeb.audio;
      if (!audio || audio.state === 'closed') return;  // silent, with the same timing
      if (audio.state === 'suspended') audio.resume();
      // The audio clock moves on while this runs (a busy machine): read once,
      // or a first tone can start later than its end was reckoned from.
      var clock = audio.currentTime;
      var end = start + seconds;
      var last = CxWeb.run;
      var playing = last !== null && clock < last.contextEnd;
      var run = playing && start === last.hostEnd ? last : null;
      if (!run) {
        // After a pause the clock of the run before still holds, so the
        // pause keeps its length; after silence the clock starts afresh,
        // and a first tone handed over late (a busy machine) plays whole
        // from now instead of losing its beginning.
        var origin = playing ? last.origin : clock + CxWeb.audioLatency - Math.min(now, start);
        var oscillator = audio.createOscillator();
        oscillator.type = 'square';
        var gain = audio.createGain();
        gain.gain.setValueAtTime(0, 0);
        oscillator.connect(gain);
        gain.connect(audio.destination);
        var first = Math.max(origin + start, clock);
        oscillator.start(first);
        run = CxWeb.run = {oscillator: oscillator, gain: gain, origin: origin, contextEnd: first, hostEnd: start};
      }
      // A tone that follows the last one starts at that one's very end.
      var from = start === run.hostEnd ? run.contextEnd : Math.max(run.origin + start, clock);
      var to = Math.max(from, run.origin + end);
      if (frequency < 20000) {
        run.oscillator.frequency.setValueAtTime(frequency, from);
        run.gain.gain.setValueAtTime(CxWeb.volume, from);
      } else {
        run.gain.gain.setValueAtTime(0, from);
      }
      run.gain.gain.setValueAtTime(0, to);
      run.oscillator.stop(to);
      run.contextEnd = to;
      run.hostEnd = end;
      entry.contextStart = from;
      entry.contextEnd = to;
      CxWeb.suspendAudioWhenIdle(to - clock + CxWeb.audioIdleClose);
    },

    // ---- files ----

    // The game's folder lives in memory and is kept in IndexedDB, laid out
    // as earlier versions of the page kept it (one entry a file, keyed by its
    // path), so that a history stored by them is still found. Each save
    // stores what changed since the last one in one transaction: all of it
    // or, when the browser refuses (a full storage, a deadline passed),
    // nothing, and the player is told.
    filesRead: null,  // what readEarly found: [allowed, error, entries], or a call waiting for it

    readEarly: function() {
      // A replay runs on scratch files in memory: nothing stored is read.
      if (Module['replay']) {
        CxWeb.filesRead = [true, null, null];
        return;
      }
      CxWeb.oneTabOnly(function(allowed) {
        var found = function(error, entries) {
          var waiting = CxWeb.filesRead;
          CxWeb.filesRead = [allowed, error, entries];
          if (typeof waiting === 'function') waiting();
        };
        if (!allowed) return found(null, null);
        // When the browser says the database is new (a first visit), the
        // game starts with no files at once; the opening goes on for the
        // first save. Otherwise the reading's outcome decides.
        var decided = false;
        var once = function(error, entries) {
          if (!decided) {
            decided = true;
            found(error, entries);
          } else if (error && CxWeb.filesReady) {
            // The new database could not be made after all: nothing is kept.
            CxWeb.filesReady = false;
            CxWeb.noFilesKept(error);
          }
        };
        var listed = Module['storeListed'];
        Module['storeListed'] = null;
        if (listed) {
          listed.then(function(there) {
            if (!there) once(null, {});
          });
        }
        CxWeb.readStore(once);
      });
    },

    noFilesKept: function(error) {
      CxWeb.report('This browser keeps no files for the page (' + CxWeb.reason(error) +
                   '): the players\' history lasts until the tab is closed.', 'files');
    },

    loadFiles: function() {
      FS.mkdir(CxWeb.folder);
      FS.mount(CxWeb.folderType(), {}, CxWeb.folder);
      FS.chdir(CxWeb.folder);
      var take = function() {
        var allowed = CxWeb.filesRead[0], error = CxWeb.filesRead[1], entries = CxWeb.filesRead[2];
        if (!allowed) return false;  // the game does not start
        if (Module['replay']) return true;  // nor stored: filesReady stays false
        if (error) {
          CxWeb.noFilesKept(error);
        } else {
          Object.keys(entries).forEach(function(path) {
            FS.writeFile(path, entries[path]);
            CxWeb.stored[path] = entries[path];
          });
          CxWeb.filesReady = true;
          CxWeb.listenForNews();
        }
        return true;
      };
      if (Array.isArray(CxWeb.filesRead)) {
        if (!take()) addRunDependency('cannonix-files');
        return;
      }
      addRunDependency('cannonix-files');
      CxWeb.filesRead = function() {
        if (take()) removeRunDependency('cannonix-files');
      };
    },

    // The folder's kind: the memory's, with an fsync of the game waiting for
    // the save it starts (the save's own outcome is told on the page).
    folderType: function() {
      var type = Object.assign({}, MEMFS);
      type.syncfs = function(mount, populate, callback) {
        CxWeb.saveFiles();
        CxWeb.whenSaved(function() { callback(null); });
      };
      return type;
    },

    isHistory: function(path) { return PATH.basename(path).toLowerCase() === CxWeb.historyName; },

    sameBytes: function(a, b) {
      if (!a || !b) return !a && !b;
      if (a.length !== b.length) return false;
      for (var i = 0; i < a.length; ++i) {
        if (a[i] !== b[i]) return false;
      }
      return true;
    },

    // The folder's files, path to bytes; scratch copies (".tmp") are the
    // game's work in progress, never kept.
    localFiles: function() {
      var files = {};
      FS.readdir(CxWeb.folder).forEach(function(name) {
        var path = CxWeb.folder + '/' + name;
        if (/\.tmp$/i.test(name) || !FS.isFile(FS.stat(path).mode)) return;
        files[path] = FS.readFile(path);
      });
      return files;
    },

    localHistoryPaths: function() {
      return Object.keys(CxWeb.localFiles()).filter(CxWeb.isHistory);
    },

    // ---- the storage ----

    deadlineError: function() { return new DOMException('the browser did not answer in time', 'TimeoutError'); },

    // What went wrong, in a player's words.
    reason: function(error) {
      if (error && error.name === 'QuotaExceededError') return 'the browser\'s storage for this page is full';
      if (error && error.name === 'TimeoutError') return 'the browser did not answer in time';
      return 'the browser refused: ' + ((error && error.message) || error);
    },

    // Calls done(error) once: at the first of the outcome and the deadline.
    once: function(done, milliseconds) {
      var called = false;
      var timer = setTimeout(function() { call(CxWeb.deadlineError()); }, milliseconds);
      var call = function(error, value) {
        if (called) return;
        called = true;
        clearTimeout(timer);
        done(error, value);
      };
      return call;
    },

    withStore: function(call) {
      if (CxWeb.db) {
        call(null, CxWeb.db);
        return;
      }
      // Callers while the storage opens share the one opening.
      if (CxWeb.storeWaiters) {
        CxWeb.storeWaiters.push(call);
        return;
      }
      CxWeb.storeWaiters = [call];
      var done = CxWeb.once(function(error, db) {
        var waiters = CxWeb.storeWaiters;
        CxWeb.storeWaiters = null;
        waiters.forEach(function(waiter) { waiter(error, db); });
      }, CxWeb.storeDeadline);
      // The page began the first opening before this script loaded.
      var request = Module['storeRequest'];
      Module['storeRequest'] = null;
      try {
        if (!request) request = Module['openStore']();
      } catch (error) {
        done(error);
        return;
      }
      var opened = function() {
        var db = request.result;
        if (CxWeb.db) {
          db.close();
        } else {
          CxWeb.db = db;
          // Let go for a newer layout of another tab, or when the browser
          // closes it: the next save opens it again.
          db.onversionchange = function() {
            db.close();
            CxWeb.db = null;
          };
          db.onclose = function() { CxWeb.db = null; };
        }
        done(null, CxWeb.db);
      };
      if (request.ended) {
        if (request.error) done(request.error);
        else opened();
        return;
      }
      request.onsuccess = opened;
      request.onerror = function(e) {
        e.preventDefault();
        done(request.error);
      };
    },

    // The files the storage holds, path to bytes.
    readStore: function(call) {
      var done = CxWeb.once(call, CxWeb.storeDeadline);
      CxWeb.withStore(function(error, db) {
        if (error) return done(error);
        var files = {};
        try {
          var transaction = db.transaction([CxWeb.storeTable], 'readonly');
          transaction.objectStore(CxWeb.storeTable).openCursor().onsuccess = function(e) {
            var cursor = e.target.result;
            if (!cursor) return;
            var path = String(cursor.key), entry = cursor.value;
            if (PATH.dirname(path) === CxWeb.folder && entry && entry.contents) {
              files[path] = new Uint8Array(entry.contents);
            }
            cursor.continue();
          };
          transaction.oncomplete = function() { done(null, files); };
          transaction.onabort = function() { done(transaction.error || new Error('reading was cut short')); };
        } catch (error) {
          done(error);
        }
      });
    },

    // Stores `puts` (path to bytes) and removes `removes` in one transaction.
    // outcome(error) comes at the first of its end and the deadline; ended()
    // when it has truly ended, so that no late write lands after another
    // tab's (or, should it never end, after a long while).
    writeStore: function(puts, removes, outcome, ended) {
      var late = false;
      var done = CxWeb.once(outcome, CxWeb.storeDeadline);
      var finish = CxWeb.once(ended, CxWeb.storeGiveUp);
      var transaction = null;
      setTimeout(function() {
        late = true;
        if (transaction) try { transaction.abort(); } catch (e) {}  // too late to stop
      }, CxWeb.storeDeadline);
      CxWeb.withStore(function(error, db) {
        if (error || late) {  // a change told as failed is not made later
          done(error);
          finish();
          return;
        }
        try {
          transaction = db.transaction([CxWeb.storeTable], 'readwrite');
          var table = transaction.objectStore(CxWeb.storeTable);
          Object.keys(puts).forEach(function(path) {
            table.put({timestamp: new Date(), mode: 33206, contents: puts[path]}, path);
          });
          removes.forEach(function(path) { table.delete(path); });
          transaction.oncomplete = function() {
            done(null);
            finish();
          };
          // A full storage ends the transaction with an abort, not an error.
          transaction.onabort = function() {
            done(transaction.error || new DOMException('the change was cut short', 'AbortError'));
            finish();
          };
          transaction.onerror = function(e) { e.preventDefault(); };  // the abort follows
        } catch (error) {
          done(error);
          finish();
        }
      });
    },

    // ---- saving ----

    // What changed in the folder since it was last stored. The history goes
    // into storage only while this tab holds its lock.
    changes: function() {
      var withHistory = CxWeb.holdsHistory();
      var files = CxWeb.localFiles();
      var puts = {}, removes = [], history = false;
      Object.keys(files).forEach(function(path) {
        if (!withHistory && CxWeb.isHistory(path)) return;
        if (CxWeb.sameBytes(files[path], CxWeb.stored[path])) return;
        puts[path] = files[path];
        history = history || CxWeb.isHistory(path);
      });
      Object.keys(CxWeb.stored).forEach(function(path) {
        if ((!withHistory && CxWeb.isHistory(path)) || path in files) return;
        removes.push(path);
        history = history || CxWeb.isHistory(path);
      });
      if (Object.keys(puts).length === 0 && removes.length === 0) return null;
      return {puts: puts, removes: removes, history: history};
    },

    saveFiles: function() {
      if (!CxWeb.filesReady) return;
      if (CxWeb.saving) {
        CxWeb.saveAgain = true;  // what changes meanwhile goes in the next round
        return;
      }
      var change = CxWeb.changes();
      if (!change) {
        CxWeb.saved(null);
        return;
      }
      CxWeb.saving = true;
      ++CxWeb.writing;
      CxWeb.writeStore(change.puts, change.removes, function(error) {
        CxWeb.saving = false;
        if (!error) {
          Object.keys(change.puts).forEach(function(path) { CxWeb.stored[path] = change.puts[path]; });
          change.removes.forEach(function(path) { delete CxWeb.stored[path]; });
          CxWeb.solved('storage');
          if (change.history) {
            CxWeb.solved('storage-history');
            CxWeb.solved('game');
            if (CxWeb.news) CxWeb.news.postMessage('history');
          }
        } else if (!CxWeb.pageHolds) {  // the page's own actions say what failed
          var what = change.history ? 'the players\' history' : 'the game\'s settings';
          CxWeb.report('Could not save ' + what + ' in this browser: ' + CxWeb.reason(error) +
                       '. The game goes on; what was saved before is kept.',
                       change.history ? 'storage-history' : 'storage');
        }
        if (CxWeb.saveAgain) {
          CxWeb.saveAgain = false;
          CxWeb.saveFiles();
          return;
        }
        CxWeb.saved(error);
      }, function() {
        --CxWeb.writing;
        CxWeb.written();
      });
    },

    saved: function(error) {
      var waiting = CxWeb.savedWaiters;
      CxWeb.savedWaiters = [];
      waiting.forEach(function(call) { call(error); });
      CxWeb.written();
    },

    // call(error) after the save under way, if any, with its outcome.
    whenSaved: function(call) {
      if (CxWeb.saving) CxWeb.savedWaiters.push(call);
      else call(null);
    },

    written: function() {
      if (CxWeb.saving || CxWeb.writing > 0) return;
      var waiting = CxWeb.writtenWaiters;
      CxWeb.writtenWaiters = [];
      waiting.forEach(function(call) { call(); });
    },

    // call() when no write of the storage is under way any more.
    whenWritten: function(call) {
      CxWeb.writtenWaiters.push(call);
      CxWeb.written();
    },

    // ---- one change of the history at a time, across tabs ----

    // The game locks the history file (flock) before it reads it for a
    // change and lets go when it closes it, as on the desktop. Here the lock
    // is the browser's (Web Locks), one for every tab of the page; once it
    // is granted the history is read again from the storage, so that the
    // change builds on what another tab stored meanwhile, and it is let go
    // only after the change is stored. Without Web Locks (a page that is not
    // served securely) only one tab may play.
    lock: {state: 'free', fds: [], release: null, timer: 0, turn: 0},

    haveLocks: function() { return typeof navigator !== 'undefined' && !!navigator.locks; },

    holdsHistory: function() {
      var state = CxWeb.lock.state;
      return !CxWeb.haveLocks() || state === 'held' || state === 'releasing' || CxWeb.pageHolds;
    },

    // 0: held, 1: asked for, 2: cannot be had.
    lockHistory: function(fd, operation) {
      var lock = CxWeb.lock;
      if (operation & 8) {  // LOCK_UN
        CxWeb.unlockHistory(fd);
        return 0;
      }
      if (!CxWeb.haveLocks() || !CxWeb.filesReady) return 0;
      switch (lock.state) {
        case 'ready':
          CxWeb.followReplaced(fd);  // falls through
        case 'releasing':
        case 'held':
          clearTimeout(lock.timer);
          lock.state = 'held';
          if (lock.fds.indexOf(fd) < 0) lock.fds.push(fd);
          return 0;
        case 'failed':
          clearTimeout(lock.timer);
          lock.state = 'free';
          return 2;
        case 'free':
          CxWeb.askForLock();
          return lock.state === 'failed' ? 2 : 1;
        default:
          return 1;
      }
    },

    // The history may have been replaced since the game opened it (by the
    // reading under the lock, or by news from another tab). On the desktop
    // the game sees that and opens the new file; here its open file is made
    // the new one, since the game cannot tell them apart (the browser's
    // fstat looks the name up).
    followReplaced: function(fd) {
      var stream = FS.getStream(fd);
      if (!stream) return;
      var node;
      try {
        node = FS.lookupPath(stream.path).node;
      } catch (error) {
        FS.writeFile(stream.path, new Uint8Array(0));  // removed: it starts empty, as the desktop's does
        node = FS.lookupPath(stream.path).node;
      }
      stream.node = node;
    },

    askForLock: function() {
      var lock = CxWeb.lock;
      lock.state = 'asked';
      // Given to a game that stopped waiting, the lock goes back soon.
      var leaveIfUnused = function(release) {
        lock.timer = setTimeout(function() {
          if (lock.state !== 'ready' && lock.state !== 'failed') return;
          lock.state = 'free';
          release();
        }, CxWeb.lockGrace);
      };
      try {
        navigator.locks.request(CxWeb.lockName, function() {
          return new Promise(function(release) {
            CxWeb.refreshHistory(function(error) {
              if (error) {
                CxWeb.report('The players\' history could not be read from this browser\'s storage (' +
                             CxWeb.reason(error) + '), so the set is not added to it.', 'storage-history');
                lock.state = 'failed';
                release();
                leaveIfUnused(function() {});
              } else {
                lock.state = 'ready';
                lock.release = release;
                leaveIfUnused(release);
              }
              CxWeb.later(CxWeb.wake);  // the game waits for the lock
            });
          });
        }).catch(function() {});
      } catch (error) {
        lock.state = 'failed';
        leaveIfUnused(function() {});
      }
    },

    // The game closed a file: with the last one it held the lock for, the
    // lock goes, once what it changed is stored.
    unlockHistory: function(fd) {
      var lock = CxWeb.lock;
      var at = lock.fds.indexOf(fd);
      if (at < 0) return;
      lock.fds.splice(at, 1);
      if (lock.fds.length > 0 || lock.state !== 'held') return;
      lock.state = 'releasing';
      var turn = ++lock.turn;
      // The game may take it again at once (it reopens a replaced file).
      CxWeb.later(function() {
        if (lock.state !== 'releasing' || turn !== lock.turn) return;
        CxWeb.saveFiles();
        CxWeb.whenWritten(function() {
          if (lock.state !== 'releasing' || turn !== lock.turn) return;
          lock.state = 'free';
          var release = lock.release;
          lock.release = null;
          if (release) release();
        });
      });
    },

    // Runs task(done) while this tab holds the history's lock; `writes`: the
    // task stores the history. done(false) when the lock did not come.
    withHistoryLock: function(task, writes, done) {
      var run = function(finished) {
        CxWeb.pageHolds = writes;
        task(function() {
          CxWeb.pageHolds = false;
          finished();
        });
      };
      if (!CxWeb.haveLocks()) {
        run(function() {});
        return;
      }
      var giveUp = new AbortController();
      var timer = setTimeout(function() { giveUp.abort(); }, CxWeb.pageLockWait);
      navigator.locks.request(CxWeb.lockName, {signal: giveUp.signal}, function() {
        clearTimeout(timer);
        return new Promise(run);
      }).catch(function() {
        if (done) done(new Error('Another tab is changing the players\' history: try again.'));
      });
    },

    // Under the lock: when the storage holds another history than this tab
    // last knew, another tab stored it, and it replaces the one here (as a
    // new file: the game reads on in one it has open). The game's own
    // change that could not be stored stays when nobody else's came.
    refreshHistory: function(done) {
      CxWeb.readStore(function(error, files) {
        if (error) return done(error);
        var theirs = Object.keys(files).filter(CxWeb.isHistory);
        var known = Object.keys(CxWeb.stored).filter(CxWeb.isHistory);
        var theirBytes = theirs.length ? files[theirs[0]] : null;
        if (CxWeb.sameBytes(theirBytes, known.length ? CxWeb.stored[known[0]] : null)) return done(null);
        try {
          CxWeb.localHistoryPaths().forEach(function(path) { FS.unlink(path); });
          known.forEach(function(path) { delete CxWeb.stored[path]; });
          theirs.forEach(function(path) {
            FS.writeFile(path, files[path]);
            CxWeb.stored[path] = files[path];
          });
        } catch (error) {
          return done(error);
        }
        done(null);
      });
    },

    // Another tab stored a new history: it is here the next time the game
    // opens it.
    listenForNews: function() {
      if (typeof BroadcastChannel === 'undefined' || !CxWeb.haveLocks()) return;
      CxWeb.news = new BroadcastChannel(CxWeb.lockName);
      CxWeb.news.onmessage = function() {
        CxWeb.withHistoryLock(function(done) { CxWeb.refreshHistory(done); }, false);
      };
    },

    // Without Web Locks, a second tab of the page would lose the first one's
    // sets: the tab that came first plays, a later one says why it does not.
    oneTabOnly: function(done) {
      if (CxWeb.haveLocks() || typeof BroadcastChannel === 'undefined') {
        done(true);
        return;
      }
      var me = {id: Math.random(), since: Date.now()};
      var channel = new BroadcastChannel('cannonix-tabs');
      var decided = false, refused = false;
      channel.onmessage = function(e) {
        var other = e.data || {};
        if (other.kind === 'here') {
          if (!decided) refused = true;
        } else if (other.kind === 'who') {
          var before = other.since < me.since || (other.since === me.since && other.id < me.id);
          if (decided || !before) channel.postMessage({kind: 'here'});
          else refused = true;
        }
      };
      channel.postMessage({kind: 'who', id: me.id, since: me.since});
      setTimeout(function() {
        decided = true;
        if (!refused) {
          done(true);
          return;
        }
        channel.close();
        var text = 'Cannonix is open in another tab of this browser. This page is not served securely (https or ' +
                   'localhost), so two tabs cannot share the players\' history: play in the other tab, or close ' +
                   'it and reload this one.';
        if (Module['onRefused']) Module['onRefused'](text);
        else CxWeb.report(text, 'tabs');
        done(false);
      }, CxWeb.tabAnswerWait);
    },

    // ---- the page's history buttons ----

    historyPath: function() {
      var paths = CxWeb.localHistoryPaths();
      return paths.length ? paths[0] : null;
    },

    // The history file's bytes, or null when it holds no record yet.
    exportHistory: function() {
      var path = CxWeb.historyPath();
      var bytes = path ? FS.readFile(path) : null;
      return bytes && bytes.length > 0 ? bytes : null;
    },

    // Why the bytes (or a file of `length` bytes) cannot be a history file, or null.
    historyProblem: function(bytes, length) {
      var size = bytes ? bytes.length : length;
      if (size === 0) return 'That file is empty: there is no history in it.';
      if (size > CxWeb.historyLimit) {
        return 'That file is too big for a Cannonix history (over 1 MB, some 58,000 records).';
      }
      if (bytes && bytes.length % CxWeb.historyRecordLength !== 0) {
        return 'That file is not a Cannonix history: its length is not a whole number of ' +
               CxWeb.historyRecordLength + '-byte records.';
      }
      return null;
    },

    // Under the lock: the history becomes `bytes` (null: none) and is
    // stored; what was there comes back when that fails.
    replaceHistory: function(bytes, what, done) {
      CxWeb.refreshHistory(function(error) {
        if (error) return done(new Error(what + ': ' + CxWeb.reason(error) + '.'));
        var paths = CxWeb.localHistoryPaths();
        var before = paths.map(function(path) { return [path, FS.readFile(path)]; });
        var restore = function() {
          CxWeb.localHistoryPaths().forEach(function(path) { FS.unlink(path); });
          before.forEach(function(file) { FS.writeFile(file[0], file[1]); });
        };
        try {
          paths.forEach(function(path) { FS.unlink(path); });
          if (bytes) FS.writeFile(paths[0] || CxWeb.folder + '/Cannonix.Dat', bytes);
        } catch (error) {
          restore();
          return done(new Error(what + ': ' + error + '.'));
        }
        if (!CxWeb.filesReady) return done(null);
        CxWeb.saveFiles();
        CxWeb.whenSaved(function(error) {
          if (error) restore();
          done(error ? new Error(what + ': ' + CxWeb.reason(error) + '.') : null);
        });
      });
    },

    // Replaces the history with the given bytes and stores it; the page
    // then starts the game afresh (the game is held where it waits meanwhile).
    importHistory: function(bytes) {
      return new Promise(function(resolve, reject) {
        var problem = CxWeb.historyProblem(bytes);
        if (problem) {
          reject(new Error(problem));
          return;
        }
        CxWeb.withHistoryLock(function(finished) {
          CxWeb.replaceHistory(bytes, 'The history was not imported', function(error) {
            if (!error) CxWeb.halted = true;
            finished();
            if (error) reject(error);
            else resolve();
          });
        }, true, reject);
      });
    },

    // Removes the history here and from the storage; the game goes on.
    clearHistory: function() {
      return new Promise(function(resolve, reject) {
        CxWeb.withHistoryLock(function(finished) {
          CxWeb.replaceHistory(null, 'The history was not cleared', function(error) {
            finished();
            if (error) reject(error);
            else resolve();
          });
        }, true, reject);
      });
    },
  },

  cx_web_present__deps: ['$CxWeb'],
  cx_web_present: function(rgba, width, height, x, y, w, h) {
    var canvas = CxWeb.picture;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    // A few pixels (a shell's step, the cursor) are filled as runs of one
    // colour: the browser then makes its next frame as cheaply as for any
    // drawing, where putImageData costs it a copy of the canvas.
    if (w * h <= CxWeb.fewPixels) {
      var context = CxWeb.pictureContext;
      for (var row = y; row < y + h; ++row) {
        var at = rgba + (row * width + x) * 4;
        for (var column = 0; column < w;) {
          var colour = HEAPU8[at] << 16 | HEAPU8[at + 1] << 8 | HEAPU8[at + 2];
          var run = 1;
          while (column + run < w && (HEAPU8[at + run * 4] << 16 | HEAPU8[at + run * 4 + 1] << 8 |
                                      HEAPU8[at + run * 4 + 2]) === colour) {
            ++run;
          }
          context.fillStyle = '#' + (0x1000000 | colour).toString(16).slice(1);
          context.fillRect(x + column, row, run, 1);
          column += run;
          at += run * 4;
        }
      }
      return;
    }
    // The frame's bytes in the program's memory, wrapped once (again when
    // the memory grew or the frame moved or changed its size).
    var image = CxWeb.pictureImage;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba || image.width !== width ||
        image.height !== height) {
      image = CxWeb.pictureImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                                 width, height);
    }
    CxWeb.pictureContext.putImageData(image, 0, 0, x, y, w, h);
  },

  cx_web_pointer_layer_width__deps: ['$CxWeb'],
  cx_web_pointer_layer_width: function() { return CxWeb.pointerLayer.width; },
  cx_web_pointer_layer_height__deps: ['$CxWeb'],
  cx_web_pointer_layer_height: function() { return CxWeb.pointerLayer.height; },

  cx_web_show_pointer__deps: ['$CxWeb'],
  cx_web_show_pointer: function(rgba, w, h, x, y) {
    var context = CxWeb.pointerContext;
    var box = CxWeb.pointerBox;
    if (box) context.clearRect(box[0], box[1], box[2], box[3]);
    CxWeb.pointerBox = null;
    // A layer the browser shows costs it a copy at every frame of the
    // picture under it, though nothing on it changed: it is see-through
    // (opacity 0, still taking the mouse) while no pointer is on it.
    CxWeb.pointerLayer.style.opacity = w > 0 ? '' : '0';
    if (w <= 0) return;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
    context.putImageData(new ImageData(pixels, w, h), x, y);
    CxWeb.pointerBox = [x, y, w, h];
  },

  cx_web_next_event__deps: ['$CxWeb'],
  cx_web_next_event: function(values, code, codeSize) {
    var event = CxWeb.queue.shift();
    if (!event) return 0;
    for (var i = 0; i < 6; ++i) HEAP32[(values >> 2) + i] = event.values[i] | 0;
    stringToUTF8(event.code, code, codeSize);
    return event.kind;
  },

  cx_web_poll_pads__deps: ['$CxWeb'],
  cx_web_poll_pads: function() { return CxWeb.pollPads(); },

  cx_web_waiting__deps: ['$CxWeb'],
  cx_web_waiting: function(what, fieldLength) {
    CxWeb.waiting = {what: UTF8ToString(what), fieldLength: fieldLength};
    CxWeb.listenForPads(CxWeb.waiting.what !== 'text_field');
    if (Module['onWaiting']) Module['onWaiting'](CxWeb.waiting);
  },

  cx_web_sleep__deps: ['$CxWeb'],
  cx_web_sleep: function(milliseconds, settled) {
    return Asyncify.handleSleep(function(wakeUp) { CxWeb.sleep(milliseconds, settled !== 0, wakeUp); });
  },

  cx_web_wait_shown__deps: ['$CxWeb'],
  cx_web_wait_shown: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var fallback = 0;
      // The frame after the next animation frame has been painted; a hidden
      // page paints none, so a timer stands in.
      var finish = function() {
        if (done) return;
        done = true;
        clearTimeout(fallback);
        CxWeb.later(function() { if (!CxWeb.halted) callUserCallback(wakeUp); });
      };
      requestAnimationFrame(finish);
      fallback = setTimeout(finish, 100);
    });
  },

  cx_web_silence__deps: ['$CxWeb'],
  cx_web_silence: function() { CxWeb.silent = true; },

  cx_web_tone__deps: ['$CxWeb'],
  cx_web_tone: function(start, frequency, ticks, seconds, now) {
    CxWeb.tone(start, frequency, ticks, seconds, now);
  },

  cx_web_files_changed__deps: ['$CxWeb'],
  cx_web_files_changed: function() { CxWeb.saveFiles(); },

  cx_web_program_ended__deps: ['$CxWeb'],
  cx_web_program_ended: function(code) {
    return Asyncify.handleSleep(function(wakeUp) {
      CxWeb.ended = true;
      CxWeb.queue = [];
      CxWeb.whenSaved(function() {
        if (Module['onEnded']) Module['onEnded'](code);
        callUserCallback(wakeUp);
      });
    });
  },

  cx_web_report__deps: ['$CxWeb'],
  cx_web_report: function(text) { CxWeb.report(UTF8ToString(text)); },

  cx_web_lock_history__deps: ['$CxWeb'],
  cx_web_lock_history: function(fd, operation) { return CxWeb.lockHistory(fd, operation); },

  cx_web_history_lock_ready__deps: ['$CxWeb'],
  cx_web_history_lock_ready: function() { return CxWeb.lock.state === 'asked' ? 0 : 1; },
});
