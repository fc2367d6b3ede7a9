// The browser side of the web host (linked with --js-library): the picture
// canvas and the pointer layer over it, keyboard and mouse events queued for
// the program, the sleeps that give the browser its turn, the speaker in
// Web Audio, and the game's folder kept in IndexedDB. The page (index.html)
// hands over its elements in Module and reads Module.cannonix.

mergeInto(LibraryManager.library, {
  $CxWeb__deps: ['$FS', '$IDBFS', '$callUserCallback'],
  $CxWeb__postset: 'CxWeb.install();',
  $CxWeb: {
    folder: '/cannonix',
    historyName: 'cannonix.dat',  // looked for without regard to case
    historyRecordLength: 18,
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
    halted: false,
    ended: false,

    audio: null,
    silent: false,  // ?no-sound
    run: null,  // the oscillator playing the tones that follow one another
    audioIdleTimer: 0,
    tones: [],

    filesReady: false,
    saving: false,
    saveAgain: false,
    savedWaiters: [],
    saveProblemShown: false,

    install: function() {
      CxWeb.channel = new MessageChannel();
      CxWeb.channel.port1.onmessage = CxWeb.onMessage;
      addOnPreRun(CxWeb.loadFiles);
      // The browser's storage is opened while the program itself still
      // loads, so that the first picture does not wait for both in turn.
      if (IDBFS.indexedDB()) IDBFS.getDB(CxWeb.folder, function() {});
      // The page hands over its canvases in Module before this script runs.
      CxWeb.picture = Module['pictureCanvas'];
      CxWeb.pointerLayer = Module['pointerCanvas'];
      CxWeb.pictureContext = CxWeb.picture.getContext('2d', {alpha: false});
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
      Module['cannonix'] = {
        tones: CxWeb.tones,
        settled: function() { return CxWeb.wakeUp !== null && CxWeb.settled && CxWeb.queue.length === 0; },
        toggleFullScreen: CxWeb.toggleFullScreen,
        exportHistory: CxWeb.exportHistory,
        historyProblem: CxWeb.historyProblem,
        importHistory: CxWeb.importHistory,
      };
    },

    report: function(text) {
      if (Module['onReport']) Module['onReport'](text);
      else console.warn(text);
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

    onKeyUp: function(e) {
      if (e.code in CxWeb.shiftKeys) CxWeb.shiftKeys[e.code] = false;
      CxWeb.push(2, [CxWeb.modifierBits(e)]);
    },

    onBlur: function() {
      CxWeb.shiftKeys.ShiftLeft = CxWeb.shiftKeys.ShiftRight = false;
      CxWeb.push(6, []);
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
      var end = start + seconds;
      var last = CxWeb.run;
      var playing = last !== null && audio.currentTime < last.contextEnd;
      var run = playing && start === last.hostEnd ? last : null;
      if (!run) {
        // After a pause the clock of the run before still holds, so the
        // pause keeps its length; after silence the clock starts afresh,
        // and a first tone handed over late (a busy machine) plays whole
        // from now instead of losing its beginning.
        var origin = playing ? last.origin : audio.currentTime + CxWeb.audioLatency - Math.min(now, start);
        var oscillator = audio.createOscillator();
        oscillator.type = 'square';
        var gain = audio.createGain();
        gain.gain.setValueAtTime(0, 0);
        oscillator.connect(gain);
        gain.connect(audio.destination);
        var first = Math.max(origin + start, audio.currentTime);
        oscillator.start(first);
        run = CxWeb.run = {oscillator: oscillator, gain: gain, origin: origin, contextEnd: first, hostEnd: start};
      }
      // A tone that follows the last one starts at that one's very end.
      var from = start === run.hostEnd ? run.contextEnd : Math.max(run.origin + start, audio.currentTime);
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
      CxWeb.suspendAudioWhenIdle(to - audio.currentTime + CxWeb.audioIdleClose);
    },

    // ---- files ----

    // IDBFS tells a changed file by its time stamp, to the millisecond, so a
    // file made and replaced within one millisecond would keep its older
    // bytes in storage (the history file's replacement does that). The
    // game's few small files are stored whole at every save instead.
    storeEveryFile: function() {
      var localSet = IDBFS.getLocalSet;
      IDBFS.getLocalSet = function(mount, callback) {
        localSet(mount, function(error, set) {
          if (!error) {
            Object.keys(set.entries).forEach(function(path) { set.entries[path] = {timestamp: new Date(NaN)}; });
          }
          callback(error, set);
        });
      };
    },

    // Before main: the game's folder, as the browser kept it. An fsync of
    // the game saves it too (Emscripten syncs the mount then).
    loadFiles: function() {
      CxWeb.storeEveryFile();
      FS.mkdir(CxWeb.folder);
      FS.mount(IDBFS, {}, CxWeb.folder);
      FS.chdir(CxWeb.folder);
      addRunDependency('cannonix-files');
      FS.syncfs(true, function(error) {
        if (error) {
          CxWeb.report('This browser keeps no files for the page: the players\' history lasts until the tab is closed.');
        } else {
          CxWeb.filesReady = true;
        }
        removeRunDependency('cannonix-files');
      });
    },

    saveFiles: function() {
      if (!CxWeb.filesReady) return;
      if (CxWeb.saving) {
        CxWeb.saveAgain = true;  // what changed meanwhile goes in the next round
        return;
      }
      CxWeb.saving = true;
      FS.syncfs(false, function(error) {
        CxWeb.saving = false;
        if (error && !CxWeb.saveProblemShown) {
          CxWeb.saveProblemShown = true;
          CxWeb.report('The players\' history could not be saved in this browser (' + (error.message || error) + ').');
        }
        if (CxWeb.saveAgain) {
          CxWeb.saveAgain = false;
          CxWeb.saveFiles();
          return;
        }
        var waiting = CxWeb.savedWaiters;
        CxWeb.savedWaiters = [];
        waiting.forEach(function(call) { call(); });
      });
    },

    whenSaved: function(call) {
      if (CxWeb.saving) CxWeb.savedWaiters.push(call);
      else call();
    },

    historyPath: function() {
      var names = FS.readdir(CxWeb.folder);
      for (var i = 0; i < names.length; ++i) {
        if (names[i].toLowerCase() === CxWeb.historyName) return CxWeb.folder + '/' + names[i];
      }
      return null;
    },

    // The history file's bytes, or null when there is none yet.
    exportHistory: function() {
      var path = CxWeb.historyPath();
      return path ? FS.readFile(path) : null;
    },

    // Why the bytes cannot be a history file, or null.
    historyProblem: function(bytes) {
      if (bytes.length > 0 && bytes.length % CxWeb.historyRecordLength === 0) return null;
      return 'That file is not a Cannonix history: its length is not a whole number of ' +
             CxWeb.historyRecordLength + '-byte records.';
    },

    // Replaces the history with the given bytes and saves it; the page then
    // starts the game afresh. The game is held where it waits, so that it
    // cannot write the old history over the new one.
    importHistory: function(bytes) {
      return new Promise(function(resolve, reject) {
        var problem = CxWeb.historyProblem(bytes);
        if (problem) {
          reject(new Error(problem));
          return;
        }
        CxWeb.halted = true;
        try {
          FS.writeFile(CxWeb.historyPath() || CxWeb.folder + '/Cannonix.Dat', bytes);
        } catch (error) {
          CxWeb.halted = false;
          reject(new Error('The history could not be written: ' + error));
          return;
        }
        CxWeb.saveFiles();
        CxWeb.whenSaved(resolve);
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
});
