// The few primitives online play uses, over WebCrypto, for the program's
// own protocol code (src/hosts/web/web_online_crypto.cpp): SHA-256,
// HMAC-SHA-256, HKDF-SHA-256 and Ed25519, the same as the window's
// libsodium, without a crypto library of our own. WebCrypto is there only
// in a secure context (https, or localhost).

const subtle = () => globalThis.crypto && globalThis.crypto.subtle;

function concat(...parts) {
  const out = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

export async function sha256(data) {
  return new Uint8Array(await subtle().digest('SHA-256', data));
}

export async function hmacSha256(key, message) {
  const made = await subtle().importKey('raw', key, { name: 'HMAC', hash: 'SHA-256' }, false, ['sign']);
  return new Uint8Array(await subtle().sign('HMAC', made, message));
}

// RFC 5869, one 32-byte block.
export async function hkdfSha256(inputKey, salt, info) {
  const made = await subtle().importKey('raw', inputKey, 'HKDF', false, ['deriveBits']);
  return new Uint8Array(await subtle().deriveBits({ name: 'HKDF', hash: 'SHA-256', salt, info }, made, 256));
}

// Ed25519 from the program's 32-byte seed (its key pair's secret half), as
// PKCS#8 lays a private key out; the public half is the JWK's x.
const pkcs8Prefix = fromHex('302e020100300506032b657004220420');
const signing = new Map(); // the last seeds' keys, by the seed in hex

async function privateKey(seed) {
  const name = hex(seed);
  if (!signing.has(name)) {
    if (signing.size >= 8) signing.delete(signing.keys().next().value);
    signing.set(name, await subtle().importKey('pkcs8', concat(pkcs8Prefix, seed), { name: 'Ed25519' }, true, ['sign']));
  }
  return signing.get(name);
}

export async function publicOf(seed) {
  const { x } = await subtle().exportKey('jwk', await privateKey(seed));
  return Uint8Array.from(atob(x.replace(/-/g, '+').replace(/_/g, '/')), (c) => c.charCodeAt(0));
}

export async function sign(seed, message) {
  return new Uint8Array(await subtle().sign({ name: 'Ed25519' }, await privateKey(seed), message));
}

const verifying = new Map(); // the players' keys, by the key in hex

// False for a key that is no point of the curve as well as for a wrong signature.
export async function signatureIsValid(publicKey, message, signature) {
  try {
    const name = hex(publicKey);
    if (!verifying.has(name)) {
      if (verifying.size >= 8) verifying.delete(verifying.keys().next().value);
      verifying.set(name, await subtle().importKey('raw', publicKey, { name: 'Ed25519' }, false, ['verify']));
    }
    return await subtle().verify({ name: 'Ed25519' }, verifying.get(name), signature, message);
  } catch {
    return false;
  }
}

export const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

export function fromHex(string) {
  const out = new Uint8Array(string.length >> 1);
  for (let i = 0; i < out.length; ++i) out[i] = parseInt(string.substr(2 * i, 2), 16);
  return out;
}
