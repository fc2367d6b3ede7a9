// The start menu's "Host a game" and "Join a friend": what the browser and
// the site lack for online play, said in one line; then the handshake with
// the other player, hosting (the match code to send, and waiting) or
// joining (a code typed, or ?join=CODE). The panel takes the menu's place
// and its look; "Back" gives the menu back.
import { readMatchCode } from './codes.js';
import { hex } from './crypto.js';
import { chooseBroker, cryptoProblem, siteSetting } from './environment.js';
import { GuestHandshake, HostHandshake } from './handshake.js';

// mqtt.js's bundle, loaded when online play is first asked for.
let library = null;
function loadMqtt() {
  library = library || new Promise((resolve, reject) => {
    if (globalThis.mqtt) return resolve(globalThis.mqtt);
    const script = document.createElement('script');
    script.src = 'online/mqtt.min.js';
    script.onload = () => resolve(globalThis.mqtt);
    script.onerror = () => reject(new Error('The page could not load its MQTT client (online/mqtt.min.js).'));
    document.head.appendChild(script);
  });
  return library;
}

function element(name, attributes = {}, ...children) {
  const made = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  made.append(...children);
  return made;
}

// What the page's tests read: the state, the line and the keys.
const shown = (globalThis.cannonixOnline = { state: 'starting', line: '' });

// choice: 'host' or 'join'; code: a code to join at once (?join=CODE).
export async function open(menu, choice, code = '') {
  const kept = Array.from(menu.children).filter((child) => child.tagName !== 'H1' && !child.hidden);
  for (const child of kept) child.hidden = true;
  const line = element('p', { id: 'online-line', role: 'status' });
  const panel = element('div', { id: 'online' }, line);
  let handshake = null;
  // Records on the match's topics that were not the match's (a stranger's join, say).
  Object.defineProperty(shown, 'refused', { get: () => (handshake ? handshake.refused : 0), enumerable: true,
                                            configurable: true });
  const back = element('button', { type: 'button' }, 'Back');
  back.addEventListener('click', () => {
    if (handshake) handshake.close();
    panel.remove();
    for (const child of kept) child.hidden = false;
    Object.assign(shown, { state: 'closed', line: '' });
    const query = new URLSearchParams(location.search);
    query.delete('host');
    query.delete('join');
    history.replaceState(null, '', query.size > 0 ? `?${query}` : location.pathname);
    menu.querySelector('button').focus();
  });
  // The panel's buttons are not the menu's ways to start the game.
  panel.addEventListener('click', (e) => e.stopPropagation());
  menu.append(panel);

  function say(state, text) {
    line.textContent = text;
    Object.assign(shown, { state, line: text });
  }
  say('starting', 'Getting online play ready…');

  const problem = await cryptoProblem();
  const broker = problem ? null : chooseBroker(location.href, await siteSetting());
  if (problem || broker.problem) {
    say('failed', problem || broker.problem);
    panel.append(element('p', {}, back));
    return;
  }
  let mqtt;
  try {
    mqtt = await loadMqtt();
  } catch (error) {
    say('failed', error.message);
    panel.append(element('p', {}, back));
    return;
  }
  const codes = element('p', { id: 'online-codes' });
  const options = {
    mqtt,
    url: broker.url,
    onChange: (h) => {
      say(h.state, h.line);
      if (h.otherKey) shown.otherKey = hex(h.otherKey);
      // The codes are worth sending once the match is on the broker.
      if (h.onBroker && !shown.matchCode) {
        Object.assign(shown, { matchCode: h.matchCode, watchCode: h.watchCode });
        codes.append('Match code for your friend: ', element('strong', { id: 'online-match-code' }, h.matchCode),
                     element('br'), 'Watch code: ', element('span', { id: 'online-watch-code' }, h.watchCode));
      }
    },
  };
  delete shown.matchCode;

  if (choice === 'host') {
    panel.append(codes, element('p', {}, back));
    handshake = new HostHandshake(options);
    say(handshake.state, handshake.line);
    await handshake.start();
    shown.ownKey = hex(handshake.keys.publicKey);
    return;
  }

  const field = element('input', {
    id: 'online-code', size: '44', autocomplete: 'off', spellcheck: 'false', style: 'font: inherit',
    'aria-label': 'Match code', placeholder: 'XXXXX-XXXXX-XXXXX-XXXXX-XXXXX-XXXXX-XXXXX',
  });
  const go = element('button', { type: 'button' }, 'Join');
  const form = element('p', {}, field, ' ', go);
  panel.append(form, element('p', {}, back));
  function join() {
    const read = readMatchCode(field.value);
    if (read.problem) {
      say('failed', `That code does not read: ${read.text}.`);
      return;
    }
    form.hidden = true;
    handshake = new GuestHandshake(options);
    say(handshake.state, handshake.line);
    handshake.start(read.code).then(() => {
      shown.ownKey = hex(handshake.keys.publicKey);
    });
  }
  go.addEventListener('click', join);
  field.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') join();
  });
  say('starting', 'Type the match code your friend sent you.');
  field.value = code;
  if (code) join();
  else field.focus();
}
