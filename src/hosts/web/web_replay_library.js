// The page's side of replays (linked with --js-library beside
// web_library.js): the replay the page was given to play (Module.replay, its
// name and bytes, set by web/replay.js before the program loads), how it
// goes (Module.onReplayState, with the viewer's pace), the viewer's keys
// (Module.cannonixReplay.control('pause' | 'step' | 'speed')), and this
// run's journal for "Download replay" (Module.cannonixReplay.journal()).

mergeInto(LibraryManager.library, {
  $CxReplay__deps: ['$CxWeb'],
  $CxReplay__postset: 'CxReplay.install();',
  $CxReplay: {
    kept: null,  // the run's whole journal, once the program has ended
    state: {playing: false, over: false, ended: false, code: 0, pace: ''},
    // As replay_control numbers them.
    controls: {pause: 1, step: 2, speed: 3},

    install: function() {
      Module['cannonixReplay'] = {
        journal: CxReplay.journal,
        state: function() {
          return CxReplay.state;
        },
        control: CxReplay.control,
      };
    },

    // This run's journal as a replay file so far; null in a replay or
    // before the program runs.
    journal: function() {
      if (CxReplay.kept) return CxReplay.kept;
      if (!runtimeInitialized || ABORT) return null;
      var size = _cx_replay_encode();
      if (size === 0) return null;
      var at = _cx_replay_encoded();
      return HEAPU8.slice(at, at + size);
    },

    // Taken while the program sleeps, followed when it wakes: now.
    control: function(what) {
      if (!runtimeInitialized || ABORT || !(what in CxReplay.controls)) return;
      _cx_replay_control(CxReplay.controls[what]);
      if (CxWeb.wakeUp !== null) CxWeb.later(CxWeb.wake);
    },

    tell: function() {
      if (Module['onReplayState']) Module['onReplayState'](CxReplay.state);
    },
  },

  cx_web_replay_size__deps: ['$CxReplay'],
  cx_web_replay_size: function() {
    var replay = Module['replay'];
    return replay ? replay.bytes.length : -1;
  },

  cx_web_replay_name__deps: ['$CxReplay'],
  cx_web_replay_name: function(name, size) {
    stringToUTF8(String(Module['replay'].name), name, size);
  },

  cx_web_replay_copy__deps: ['$CxReplay'],
  cx_web_replay_copy: function(bytes) {
    HEAPU8.set(Module['replay'].bytes, bytes);
  },

  cx_web_replay_state__deps: ['$CxReplay'],
  cx_web_replay_state: function(state, code) {
    var now = CxReplay.state;
    now.playing = true;
    if (state === 2) now.over = true;
    if (state === 3) {
      now.ended = true;
      now.code = code;
    }
    CxReplay.tell();
  },

  cx_web_replay_pace__deps: ['$CxReplay'],
  cx_web_replay_pace: function(text) {
    CxReplay.state.pace = UTF8ToString(text);
    CxReplay.tell();
  },

  cx_web_replay_keep__deps: ['$CxReplay'],
  cx_web_replay_keep: function(bytes, size) {
    CxReplay.kept = HEAPU8.slice(bytes, bytes + size);
  },
});
