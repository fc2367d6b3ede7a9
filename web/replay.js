// Replays on the page. Every run is recorded in memory: "Download replay"
// saves it so far as a file. "Open replay" plays a file the player chooses,
// ?replay=URL one from this site. A replay runs on scratch files in memory:
// the history and settings kept in this browser are neither read nor
// written. The program plays one run a page, so a replay chosen while a
// game runs is handed to a fresh page (through this tab's session storage).
// While a replay plays, its keys are the viewer's: Space pauses and goes on,
// N runs to the next turn and pauses there, F switches between 1x and 4x,
// Esc leaves for the start menu.
'use strict';

var cannonixReplay = (function() {
  // As the replay file's format bounds it.
  var largest = 32 << 20;
  var handOver = 'cannonix-replay';
  var bar = document.getElementById('bar');
  var download = document.getElementById('replay-download');
  var open = document.getElementById('replay-file');
  var shown = document.getElementById('replay-state');
  var playing = null;  // the name of the replay being played

  function say(text) {
    if (typeof report === 'function') report(text, 'replay');
    var notice = document.getElementById('notice');
    if (notice && !(window.Module && Module.cannonix)) {
      notice.textContent = text;
      notice.hidden = false;
    }
  }

  function twoDigits(n) { return (n < 10 ? '0' : '') + n; }

  // cannonix-YYYYMMDD-HHMMSS.cxr, in the player's time.
  function fileName(when) {
    return 'cannonix-' + when.getFullYear() + twoDigits(when.getMonth() + 1) + twoDigits(when.getDate()) + '-' +
           twoDigits(when.getHours()) + twoDigits(when.getMinutes()) + twoDigits(when.getSeconds()) + '.cxr';
  }

  function save(bytes) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = fileName(new Date());
    link.click();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
  }

  download.addEventListener('click', function(e) {
    e.preventDefault();
    download.blur();
    var journal = window.Module && Module.cannonixReplay && Module.cannonixReplay.journal();
    if (!journal) {
      say('There is no replay yet: start a game first.');
      return;
    }
    save(journal);
  });

  // The whole body of a response, refused past the format's bound.
  function readBounded(response) {
    var length = Number(response.headers.get('Content-Length'));
    if (length > largest || !response.body) {
      return length > largest ? Promise.reject(new Error('it is too large for a replay (more than 32 MiB)'))
                              : response.arrayBuffer().then(function(buffer) { return new Uint8Array(buffer); });
    }
    var reader = response.body.getReader(), parts = [], size = 0;
    var next = function() {
      return reader.read().then(function(step) {
        if (step.done) {
          var bytes = new Uint8Array(size), at = 0;
          parts.forEach(function(part) {
            bytes.set(part, at);
            at += part.length;
          });
          return bytes;
        }
        size += step.value.length;
        if (size > largest) {
          reader.cancel();
          throw new Error('it is too large for a replay (more than 32 MiB)');
        }
        parts.push(step.value);
        return next();
      });
    };
    return next();
  }

  // ?replay=URL: a replay of this site's own, so that a link plays it.
  function fetchReplay(address) {
    var url;
    try {
      url = new URL(address, location.href);
    } catch (error) {
      return Promise.reject(new Error('The replay address "' + address + '" is not an address.'));
    }
    if (url.origin !== location.origin) {
      return Promise.reject(new Error('A replay is played only from this site, not from ' + url.origin + '.'));
    }
    var name = decodeURIComponent(url.pathname.split('/').pop() || url.pathname);
    var failed = function(why) { return new Error('The replay ' + name + ' could not be fetched: ' + why + '.'); };
    return fetch(url.href, {mode: 'same-origin', credentials: 'same-origin'}).then(function(response) {
      if (!response.ok) throw failed(response.status + ' ' + response.statusText);
      return readBounded(response).catch(function(error) { throw failed(error.message); });
    }, function(error) {
      throw failed(error.message);
    }).then(function(bytes) { return {name: name, bytes: bytes}; });
  }

  function takeHandedOver() {
    var kept = null;
    try {
      kept = JSON.parse(sessionStorage.getItem(handOver));
      sessionStorage.removeItem(handOver);
    } catch (error) {
      return null;
    }
    if (!kept || typeof kept.data !== 'string') return null;
    var text = atob(kept.data), bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return {name: String(kept.name), bytes: bytes};
  }

  function showState(state) {
    var text = 'Replay of ' + playing;
    if (state.ended) {
      text += state.code === 0 ? ': played to its end' : ': it no longer matches its recording';
    } else if (state.over) {
      text += ': the recording ends here';
    } else if (state.pace && state.pace !== 'replay') {
      text += ' \u2014 ' + state.pace.replace(/^replay, /, '');  // "paused", "4x, to the next turn" ...
    }
    shown.textContent = text;
  }

  // The viewer's controls: 'pause', 'step', 'speed' and 'leave'.
  function control(what) {
    if (what === 'leave') {
      location.href = './';  // the start menu, as "Leave replay"
    } else if (window.Module && Module.cannonixReplay) {
      Module.cannonixReplay.control(what);
    }
  }

  // Before the game's own keys (this listener comes first): a replay's keys
  // never reach its program.
  var replayKeys = {Space: 'pause', KeyN: 'step', KeyF: 'speed', Escape: 'leave'};
  window.addEventListener('keydown', function(e) {
    var what = replayKeys[e.code];
    if (!playing || !what || e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (!e.repeat || what === 'step') control(what);
  }, true);

  var replayHelp = '<span><kbd>Space</kbd> pause</span> \u00b7 <span><kbd>N</kbd> next turn</span> \u00b7 ' +
      '<span><kbd>F</kbd> 1x or 4x</span> \u00b7 <span><kbd>Esc</kbd> leave</span>';

  // Starts the program on the replay instead of live input.
  function play(replay, start) {
    playing = replay.name;
    Module.replay = replay;
    Module.onReplayState = showState;
    // What belongs to the stored history and to recording makes no sense here.
    bar.classList.add('replaying');
    document.getElementById('help').innerHTML = replayHelp;
    shown.hidden = false;
    var leave = document.createElement('a');
    leave.id = 'replay-leave';
    leave.href = './';  // the start menu
    leave.textContent = 'Leave replay';
    bar.appendChild(leave);
    showState({});
    start();
  }

  function handedOver() {
    try {
      return sessionStorage.getItem(handOver) !== null;
    } catch (error) {
      return false;
    }
  }

  open.addEventListener('change', function(e) {
    var file = e.target.files[0];
    e.target.value = '';
    open.blur();
    if (!file) return;
    if (file.size > largest) {
      say('The replay ' + file.name + ' cannot be played: it is too large for a replay (more than 32 MiB).');
      return;
    }
    file.arrayBuffer().then(function(buffer) {
      var replay = {name: file.name, bytes: new Uint8Array(buffer)};
      var menu = document.getElementById('menu');
      // Before the program loads, it is this page's to play.
      if (!document.querySelector('script[src="cannonix.js"]')) {
        menu.hidden = true;
        play(replay, startGame);
        return;
      }
      if (!playing && !confirm('Leave this game to play the replay ' + file.name + '?')) return;
      var text = '';
      for (var i = 0; i < replay.bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, replay.bytes.subarray(i, i + 0x8000));
      }
      try {
        sessionStorage.setItem(handOver, JSON.stringify({name: file.name, data: btoa(text)}));
      } catch (error) {
        say('The replay ' + file.name + ' is too large to open while a game runs: open it from the start menu.');
        return;
      }
      location.href = location.pathname;
    }, function(error) {
      say('The replay ' + file.name + ' could not be read: ' + error.message + '.');
    });
  });

  return {
    // Whether this page plays a replay, and the viewer's controls for it.
    playing: function() {
      return playing !== null;
    },
    control: control,
    // Whether the page plays a replay rather than a game.
    wanted: function() {
      return handedOver() || new URLSearchParams(location.search).has('replay');
    },
    // Plays the replay handed over or named by ?replay=, through start().
    play: function(start) {
      var replay = takeHandedOver();
      if (replay) {
        play(replay, start);
        return;
      }
      var address = new URLSearchParams(location.search).get('replay');
      if (address === null) {
        say('The replay opened before could not be taken over: open it again.');
        return;
      }
      fetchReplay(address).then(function(replay) {
        play(replay, start);
      }, function(error) {
        say(error.message);
      });
    },
  };
})();
