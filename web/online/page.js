// The start menu's "Host a game" and "Join a friend", and a page opened
// with ?host, ?join=CODE or ?watch=CODE: what the browser and the site lack
// for online play, said in one line; then the game starts with the set's
// options in the page's address, and the program itself (the window's own
// protocol code, src/hosts/online/) makes the match over WebCrypto and
// mqtt.js, with its codes screen in the picture. A host's codes show on the
// page too, as text to copy and as links to this page.
import * as crypto from './crypto.js';
import { chooseBroker, cryptoProblem, siteSetting } from './environment.js';
import { Link } from './link.js';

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

// What the page's tests read: the state and the line, a host's codes, and
// at this machine's end of the set its digests and what it sent.
const shown = (globalThis.cannonixOnline = { state: 'starting', line: '' });

const wayParameters = ['host', 'join', 'watch'];

// This page's address for a friend: the set's way in, and the broker when
// the page was given one.
function pageLink(name, code, given) {
  const query = new URLSearchParams();
  query.set(name, code);
  if (given) query.set('broker', given);
  return `${location.origin}${location.pathname}?${query}`;
}

function showCodes(match, watch, given) {
  Object.assign(shown, { matchCode: match, watchCode: watch });
  const row = (label, id, code, name) =>
    element('span', {}, label, element('code', { id }, code), ' ',
            element('a', { id: `${id}-link`, href: pageLink(name, code, given), style: 'color:#5ff' }, 'link'));
  const codes = element('p', { id: 'online-codes', style: 'margin:0.3em 0.8em; user-select:all' },
                        row('Match code for your friend: ', 'online-match-code', match, 'join'), element('br'),
                        row('Anyone may watch with: ', 'online-watch-code', watch, 'watch'));
  document.getElementById('bar').before(codes);
}

// choice: 'host', 'join' or 'watch'; code: the code to join or watch at once.
export async function open(menu, choice, code = '') {
  const kept = Array.from(menu.children).filter((child) => child.tagName !== 'H1' && !child.hidden);
  for (const child of kept) child.hidden = true;
  const line = element('p', { id: 'online-line', role: 'status' });
  const panel = element('div', { id: 'online' }, line);
  const back = element('button', { type: 'button' }, 'Back');
  back.addEventListener('click', () => {
    panel.remove();
    for (const child of kept) child.hidden = false;
    Object.assign(shown, { state: 'closed', line: '' });
    const query = new URLSearchParams(location.search);
    for (const name of wayParameters) query.delete(name);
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

  const given = new URLSearchParams(location.search).get('broker');
  const problem = await cryptoProblem();
  const broker = problem ? null : chooseBroker(location.href, await siteSetting());
  let mqtt = null;
  try {
    if (!problem && !broker.problem) mqtt = await loadMqtt();
  } catch (error) {
    say('failed', error.message);
  }
  if (problem || broker.problem || !mqtt) {
    if (problem || broker.problem) say('failed', problem || broker.problem);
    panel.append(element('p', {}, back));
    return;
  }

  function start(way, value) {
    const query = new URLSearchParams(location.search);
    for (const name of wayParameters) query.delete(name);
    query.set(way, value);
    query.set('broker', broker.url);
    history.replaceState(null, '', `?${query}`);
    globalThis.Module.online = {
      crypto, Link, mqtt, ready: true,
      onCodes: (match, watch) => showCodes(match, watch, given),
      onLines: (waiting, mover) => Object.assign(shown, { waiting, mover }),
      onEnded: (digests, payloads, bytes) => Object.assign(shown, { digests, payloads, bytes }),
    };
    menu.hidden = true;
    say('started', '');
    globalThis.cannonixStartGame();
  }

  if (choice !== 'join' || code) return start(choice, code);

  const field = element('input', {
    id: 'online-code', size: '44', autocomplete: 'off', spellcheck: 'false', style: 'font: inherit',
    'aria-label': 'Match code', placeholder: 'XXXXX-XXXXX-XXXXX-XXXXX-XXXXX-XXXXX-XXXXX',
  });
  const go = element('button', { type: 'button' }, 'Join');
  panel.append(element('p', {}, field, ' ', go), element('p', {}, back));
  // The program reads the code, and says in its one line what is wrong with it.
  const join = () => field.value.trim() && start('join', field.value.trim());
  go.addEventListener('click', join);
  field.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') join();
  });
  say('starting', 'Type the match code your friend sent you.');
  field.focus();
}
