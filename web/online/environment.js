// What online play needs from the browser and the site, and the one line
// the page shows when something is missing.

export const defaultBrokerPort = 9001;
const localHosts = ['localhost', '127.0.0.1', '[::1]'];

// The broker's address: ?broker= first, then the site's own setting
// (online.json's "broker"), then, on the player's own machine only, the
// WebSockets listener of scripts/online.sh beside the page.
// {url} or {problem}.
export function chooseBroker(pageUrl, setting) {
  const page = new URL(pageUrl);
  let url = page.searchParams.get('broker') || (setting && typeof setting.broker === 'string' && setting.broker);
  if (!url) {
    if (!localHosts.includes(page.hostname))
      return { problem: 'This site names no broker for online play: add ?broker=wss://… to its address.' };
    url = `ws://${page.hostname}:${defaultBrokerPort}`;
  }
  const problem = brokerProblem(page.protocol, url);
  return problem ? { problem } : { url };
}

export function brokerProblem(pageProtocol, url) {
  let broker;
  try {
    broker = new URL(url);
  } catch {
    broker = null;
  }
  if (!broker || (broker.protocol !== 'ws:' && broker.protocol !== 'wss:'))
    return `The broker must be a ws:// or wss:// address, and ${url} is not one.`;
  if (pageProtocol === 'https:' && broker.protocol === 'ws:')
    return `An https page can reach only a wss:// broker, not ${url}.`;
  return null;
}

// What WebCrypto lacks here for online play, or null.
export async function cryptoProblem() {
  if (!globalThis.isSecureContext || !globalThis.crypto || !globalThis.crypto.subtle)
    return 'Online play needs a secure page (https, or localhost): this browser gives this one no WebCrypto.';
  try {
    await globalThis.crypto.subtle.generateKey({ name: 'Ed25519' }, false, ['sign', 'verify']);
  } catch {
    return 'This browser has no Ed25519 signatures, which online play needs: ' +
           'try a current Chromium, Firefox or Safari.';
  }
  return null;
}


// The site's setting, when it has one; a site without it (or offline) has none.
export async function siteSetting(fetchFile = globalThis.fetch) {
  try {
    const response = await fetchFile('online.json', { cache: 'no-cache' });
    return response.ok ? await response.json() : null;
  } catch {
    return null;
  }
}
