// The codes players pass to each other: a match code (to join; it carries
// the match's secret) and a watch code (to follow; it names the match and
// the host's key, never the secret). Both are 35 characters of Crockford's
// base32 in seven groups of five: 8 of match id, 26 of secret or key
// fingerprint, one check character. The window's codes are the same.

export const alphabet = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
export const matchIdLength = 8; // 40 bits: names the match in topics
export const secretLength = 26; // 130 bits
export const codeLength = matchIdLength + secretLength + 1;

// The kinds have different check characters, so one is never taken for the other.
const matchKind = 0;
const watchKind = 1;

// GF(32) with x^5 + x^2 + 1: every position has its own nonzero weight, so
// a single wrong character and two swapped characters always change the check.
function multiply(a, b) {
  let product = 0;
  for (let bit = 0; bit < 5; ++bit) {
    if (b & (1 << bit)) product ^= a;
    a <<= 1;
    if (a & 0x20) a ^= 0x25;
  }
  return product;
}

// ASCII letters only: toUpperCase would make a Turkish dotless i an I.
function valueOf(c) {
  if (c >= 'a' && c <= 'z') c = c.toUpperCase();
  if (c === 'O') return 0;
  if (c === 'I' || c === 'L') return 1;
  return c.length === 1 ? alphabet.indexOf(c) : -1;
}

function checkValue(symbols, kind) {
  let sum = kind;
  let weight = 1;
  for (const c of symbols) {
    weight = multiply(weight, 2);
    sum ^= multiply(weight, valueOf(c));
  }
  return sum;
}

// count symbols, each uniform over the alphabet: 32 divides 256, so the low
// five bits of a random byte are uniform.
function randomSymbols(count) {
  const bytes = crypto.getRandomValues(new Uint8Array(count));
  return Array.from(bytes, (b) => alphabet[b & 31]).join('');
}

function format(body, kind) {
  const all = body + alphabet[checkValue(body, kind)];
  return all.match(/.{1,5}/g).join('-');
}

// The reasons a code does not read, and the line the player sees for each.
export const codeProblems = {
  length: 'a code has 35 letters and digits',
  character: 'a code has only letters and digits',
  check: 'that code has a typo',
  watchCodeGiven: 'that is a watch code: use it to watch',
  matchCodeGiven: 'that is a match code: use it to join',
};

// {body} (the 34 canonical characters before the check) or {problem}.
function parse(text, kind) {
  let symbols = '';
  for (const c of String(text)) {
    if (c === ' ' || c === '-' || c === '\t' || c === '\n' || c === '\r') continue;
    const value = valueOf(c);
    if (value < 0) return { problem: 'character' };
    if (symbols.length === codeLength) return { problem: 'length' };
    symbols += alphabet[value];
  }
  if (symbols.length !== codeLength) return { problem: 'length' };
  const body = symbols.slice(0, codeLength - 1);
  const check = valueOf(symbols[codeLength - 1]);
  if (checkValue(body, kind) !== check) {
    if (checkValue(body, kind === matchKind ? watchKind : matchKind) !== check) return { problem: 'check' };
    return { problem: kind === matchKind ? 'watchCodeGiven' : 'matchCodeGiven' };
  }
  return { body };
}

// A new match: both parts from the browser's random source.
export function newMatchCode() {
  return { matchId: randomSymbols(matchIdLength), secret: randomSymbols(secretLength) };
}

// "XXXXX-XXXXX-XXXXX-XXXXX-XXXXX-XXXXX-XXXXX".
export function formatMatchCode(code) {
  return format(code.matchId + code.secret, matchKind);
}

export function formatWatchCode(code) {
  return format(code.matchId + code.fingerprint, watchKind);
}

// Forgiving of case, blanks and dashes, and of O, I and L for 0, 1 and 1:
// {code: {matchId, secret}} or {problem, text} with the line to show.
export function readMatchCode(text) {
  const read = parse(text, matchKind);
  if (read.problem) return { problem: read.problem, text: codeProblems[read.problem] };
  return { code: { matchId: read.body.slice(0, matchIdLength), secret: read.body.slice(matchIdLength) } };
}

export function readWatchCode(text) {
  const read = parse(text, watchKind);
  if (read.problem) return { problem: read.problem, text: codeProblems[read.problem] };
  return { code: { matchId: read.body.slice(0, matchIdLength), fingerprint: read.body.slice(matchIdLength) } };
}
