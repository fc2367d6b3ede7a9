// The few primitives online play uses, over WebCrypto: SHA-256,
// HMAC-SHA-256, HKDF-SHA-256 and Ed25519, the same as the window's
// libsodium, so both speak one protocol without a crypto library of our own.
// WebCrypto is there only in a secure context (https, or localhost).

const subtle = () => globalThis.crypto && globalThis.crypto.subtle;

export const text = (string) => new TextEncoder().encode(string);

export function concat(...parts) {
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

// In time independent of where they differ.
export function equalInConstantTime(a, b) {
  if (a.length !== b.length) return false;
  let difference = 0;
  for (let i = 0; i < a.length; ++i) difference |= a[i] ^ b[i];
  return difference === 0;
}

// One player's key pair for one match: {publicKey: 32 raw bytes, privateKey: a CryptoKey}.
// The private half never leaves WebCrypto.
export async function newKeyPair() {
  const made = await subtle().generateKey({ name: 'Ed25519' }, false, ['sign', 'verify']);
  return { publicKey: new Uint8Array(await subtle().exportKey('raw', made.publicKey)), privateKey: made.privateKey };
}

export async function sign(keys, message) {
  return new Uint8Array(await subtle().sign({ name: 'Ed25519' }, keys.privateKey, message));
}

// False for a key that is no point of the curve as well as for a wrong signature.
export async function signatureIsValid(publicKey, message, signature) {
  try {
    const key = await subtle().importKey('raw', publicKey, { name: 'Ed25519' }, false, ['verify']);
    return await subtle().verify({ name: 'Ed25519' }, key, signature, message);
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
