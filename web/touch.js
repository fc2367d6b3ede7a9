// The touch pad: on a device with a touch screen (or with ?touch=1) the keys
// the game waits for now, in the game's own colours, beside the picture in
// landscape and under it in portrait. The keys go to the game as the
// keyboard's do; names are typed with the device's own keyboard through a
// text field whose input events (not its keydown, which soft keyboards
// send as "Unidentified") become key presses. During a replay the pad holds
// the replay's keys instead.
(function() {
  'use strict';
  var query = new URLSearchParams(location.search);
  var asked = query.has('touch') && query.get('touch') !== '0' && query.get('touch') !== 'false';
  var coarse = window.matchMedia && matchMedia('(pointer: coarse)').matches;
  if (!asked && !coarse && !('ontouchstart' in window)) return;

  var repeatDelay = 500, repeatInterval = 1000 / 15;  // ms, as a keyboard's typematic

  // A key of the pad: its label, the KeyboardEvent.code it stands for and
  // the character it types (0 for none); `held` keys repeat while held.
  function key(label, code, typed, held, name) {
    return {label: label, code: code, typed: typed ? typed.codePointAt(0) : 0, held: !!held, name: name || label};
  }
  // A replay's key: one of the viewer's controls (replay.js).
  function replayKey(label, control) {
    return {label: label, control: control, held: false, name: control};
  }
  var keys = {
    up: key('\u2191', 'ArrowUp', '', true, 'up'),
    down: key('\u2193', 'ArrowDown', '', true, 'down'),
    left: key('\u2190', 'ArrowLeft', '', true, 'left'),
    right: key('\u2192', 'ArrowRight', '', true, 'right'),
    enter: key('Enter', 'Enter', '', false, 'enter'),
    fire: key('Fire', 'Enter', '', false, 'fire'),
    any: key('Any key', 'Space', ' ', false, 'any'),
    tab: key('Tab', 'Tab', '', false, 'tab'),
    esc: key('Esc', 'Escape', '', false, 'esc'),
    f2: key('F2', 'F2', '', false, 'f2'),
    f10: key('F10', 'F10', '', false, 'f10'),
    minus: key('-', 'Minus', '-', true, 'minus'),
    plus: key('+', 'Equal', '+', true, 'plus'),
    yes: key('Y', 'KeyY', 'y', false, 'yes'),
    no: key('N', 'KeyN', 'n', false, 'no'),
    pageUp: key('PgUp', 'PageUp', '', true, 'pgup'),
    pageDown: key('PgDn', 'PageDown', '', true, 'pgdn'),
    pause: replayKey('Pause', 'pause'),
    step: replayKey('Next turn', 'step'),
    speed: replayKey('1x / 4x', 'speed'),
    leave: replayKey('Leave', 'leave'),
  };
  // The keys each wait of the game needs, in rows.
  var layouts = {
    nothing: [['any', 'enter']],
    any_key: [['any', 'enter']],
    menu: [['up'], ['left', 'down', 'right'], ['minus', 'plus', 'tab'], ['esc', 'enter']],
    battle_key: [['up'], ['left', 'down', 'right'], ['minus', 'plus', 'f2'], ['esc', 'fire']],
    yes_no: [['yes', 'no'], ['enter']],
    text_field: [['type'], ['esc', 'enter']],
    scoresheet: [['up', 'pageUp'], ['down', 'pageDown'], ['f10', 'enter']],
    replay: [['pause', 'step'], ['speed', 'leave']],
  };

  document.documentElement.classList.add('touch');
  var pad = document.getElementById('touch-pad');
  pad.hidden = false;
  pad.addEventListener('contextmenu', function(e) { e.preventDefault(); });

  function replaying() {
    return typeof cannonixReplay !== 'undefined' && cannonixReplay.playing();
  }

  function send(k, repeat) {
    if (k.control) {
      if (replaying()) cannonixReplay.control(k.control);
      return;
    }
    if (window.Module && Module.cannonix) Module.cannonix.pressKey(k.code, k.typed, repeat);
  }

  // ---- the keys, with a held key's repeat ----

  var holding = null;  // {button, timer}

  function letGo() {
    if (!holding) return;
    clearTimeout(holding.timer);
    holding.button.classList.remove('down');
    holding = null;
  }

  function keyButton(k) {
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'pad-key pad-' + k.name;
    button.textContent = k.label;
    button.setAttribute('data-key', k.name);
    button.addEventListener('pointerdown', function(e) {
      e.preventDefault();  // no focus, no emulated mouse
      letGo();
      if (button.setPointerCapture) button.setPointerCapture(e.pointerId);
      button.classList.add('down');
      send(k, false);
      holding = {button: button, timer: 0};
      if (!k.held) return;
      var next = function(wait) {
        holding.timer = setTimeout(function() {
          if (!holding || holding.button !== button) return;
          send(k, true);
          next(repeatInterval);
        }, wait);
      };
      next(repeatDelay);
    });
    ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function(type) {
      button.addEventListener(type, function() { if (holding && holding.button === button) letGo(); });
    });
    // Keys of the page's keyboard go to the game, not to this button.
    button.addEventListener('keydown', function(e) { e.preventDefault(); });
    return button;
  }

  // ---- the names, typed with the device's keyboard ----

  // The field keeps one character, so that a Backspace in an empty name
  // still gives the browser something to delete and an event to send.
  var filler = ' ';
  var text = document.createElement('textarea');
  text.id = 'touch-text';
  text.rows = 1;
  text.setAttribute('data-cx-text', '');
  text.setAttribute('autocomplete', 'off');
  text.setAttribute('autocorrect', 'off');
  text.setAttribute('autocapitalize', 'words');
  text.setAttribute('spellcheck', 'false');
  text.setAttribute('aria-label', 'Name');
  text.value = filler;

  function refill() {
    text.value = filler;
    text.setSelectionRange(filler.length, filler.length);
  }

  function typeText(data) {
    for (var ch of data || '') {
      if (ch === '\n' || ch === '\r') send(keys.enter, false);
      else send({code: '', typed: ch.codePointAt(0)}, false);
    }
  }

  // True when the input was one the game takes.
  function takeInput(type, data) {
    if (type === 'insertText' || type === 'insertReplacementText' || type === 'insertFromPaste') typeText(data);
    else if (type === 'deleteContentBackward') send({code: 'Backspace', typed: 0}, false);
    else if (type === 'insertLineBreak' || type === 'insertParagraph') send(keys.enter, false);
    else return false;
    return true;
  }

  var taken = false;  // the beforeinput of the input that follows was taken
  text.addEventListener('beforeinput', function(e) {
    if (e.isComposing || e.inputType === 'insertCompositionText') return;  // taken at compositionend
    taken = takeInput(e.inputType, e.data);
    if (taken && e.cancelable) e.preventDefault();
    if (taken && !e.isTrusted) taken = false;  // no input event follows a made-up one
  });
  text.addEventListener('input', function(e) {
    if (!taken && !e.isComposing) takeInput(e.inputType, e.data);
    taken = false;
    if (!e.isComposing) refill();
  });
  text.addEventListener('compositionend', function(e) {
    typeText(e.data);
    refill();
  });
  text.addEventListener('focus', refill);

  var typeButton = document.createElement('button');
  typeButton.type = 'button';
  typeButton.className = 'pad-key pad-type';
  typeButton.setAttribute('data-key', 'type');
  typeButton.textContent = 'Tap to type';
  // Phones open their keyboard only for a focus inside the player's tap.
  typeButton.addEventListener('click', function() { text.focus(); });

  // ---- the pad for what the game waits for ----

  var shown = null;
  function show(waiting) {
    var what = replaying() ? 'replay' : layouts[waiting.what] ? waiting.what : 'nothing';
    if (what === shown) return;
    shown = what;
    letGo();
    if (what !== 'text_field' && document.activeElement === text) text.blur();  // the keyboard goes
    pad.textContent = '';
    pad.setAttribute('data-waiting', what);
    layouts[what].forEach(function(row) {
      var line = document.createElement('div');
      line.className = 'pad-row';
      row.forEach(function(name) {
        if (name === 'type') {
          line.appendChild(typeButton);
          line.appendChild(text);
        } else {
          line.appendChild(keyButton(keys[name]));
        }
      });
      pad.appendChild(line);
    });
  }

  var before = Module.onWaiting;
  Module.onWaiting = function(waiting) {
    show(waiting);
    if (before) before(waiting);
  };
  show(window.Module && Module.cannonix ? Module.cannonix.waiting() : {what: 'nothing'});
})();
