// A pair kept outside the program: in the browser's storage, so that edits
// survive a reload, and in the page's address, so that a teacher can hand a
// pair out as a link. The address carries it in its fragment, which the
// browser never sends to a server: "#pair=" and the pair as JSON, compressed
// (deflate) and in base64url.
//
// What it says of a pair or a link it refuses is a phrase (phrase.js), for
// the page to show in its language.
import { phrase } from './phrase.js';

// More than any exercise needs, and little enough that a pasted file, a
// link or the storage cannot make the page wait on it.
export const maxStageBytes = 1024 * 1024;
const maxLinkLength = 64 * 1024;
const storageKey = 'emboss-cube.lab';
const linkPrefix = '#pair=';

export const byteLength = (text) => new TextEncoder().encode(text).length;

// Whether `a` and `b` are the same pair (either may be null: no pair).
export const samePair = (a, b) => Boolean(a && b) && a.vert === b.vert && a.frag === b.frag;

// The page's address without its fragment: what every link starts with.
export const pageAddress = () => location.href.split('#')[0];

export function sizeText(bytes) {
  return bytes < 1024 * 1024
    ? phrase('saved.kilobytes', Math.ceil(bytes / 1024))
    : phrase('saved.megabytes', bytes / (1024 * 1024));
}

// Why `text` is refused as `name`, or null when it is not.
export function stageRefusal(name, text) {
  // A UTF-16 string has at most 3 UTF-8 bytes per code unit.
  if (text.length * 3 <= maxStageBytes)
    return null;
  const bytes = byteLength(text);
  return bytes > maxStageBytes
    ? phrase('saved.stageTooLarge', name, sizeText(bytes), sizeText(maxStageBytes))
    : null;
}

function isPairShaped(value) {
  return value !== null && typeof value === 'object' && typeof value.vert === 'string' &&
    typeof value.frag === 'string';
}

function isPair(value) {
  return isPairShaped(value) && value.vert.length <= maxStageBytes && value.frag.length <= maxStageBytes;
}

// { editors, inUse }, each a pair or null.
export function loadStored() {
  try {
    const stored = JSON.parse(localStorage.getItem(storageKey));
    return { editors: isPair(stored?.editors) ? stored.editors : null, inUse: isPair(stored?.inUse) ? stored.inUse : null };
  } catch {
    return { editors: null, inUse: null };
  }
}

// False when the browser keeps nothing for the page (storage switched off,
// or full).
export function store(saved) {
  try {
    if (saved.editors || saved.inUse)
      localStorage.setItem(storageKey, JSON.stringify(saved));
    else
      localStorage.removeItem(storageKey);
    return true;
  } catch {
    return false;
  }
}

async function streamThrough(bytes, transform, limit) {
  const reader = new Blob([bytes]).stream().pipeThrough(transform).getReader();
  const chunks = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done)
      break;
    total += value.length;
    if (total > limit) {
      reader.cancel();
      return null;
    }
    chunks.push(value);
  }
  return new Uint8Array(await new Blob(chunks).arrayBuffer());
}

function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The page's address with `pair` in its fragment, or without a fragment
// for null; null when the pair makes a link longer than the page reads.
export async function addressWith(pair) {
  const base = pageAddress();
  if (!pair)
    return base;
  const json = new TextEncoder().encode(JSON.stringify({ vert: pair.vert, frag: pair.frag }));
  const fragment = linkPrefix + toBase64Url(await streamThrough(json, new CompressionStream('deflate-raw'), Infinity));
  return fragment.length <= maxLinkLength ? base + fragment : null;
}

const damaged = phrase('saved.linkDamaged');

// What the address's fragment holds: { pair } for a pair, {} for none, or
// { problem } saying why it cannot be used.
export async function pairFromAddress(fragment) {
  if (!fragment.startsWith(linkPrefix))
    return {};
  const encoded = fragment.slice(linkPrefix.length);
  if (encoded.length > maxLinkLength)
    return { problem: phrase('saved.linkTooLong', sizeText(encoded.length)) };
  try {
    const json = await streamThrough(fromBase64Url(encoded), new DecompressionStream('deflate-raw'), 2 * maxStageBytes + 64);
    const pair = json && JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(json));
    if (json && !isPairShaped(pair))
      return { problem: damaged };
    if (!json || !isPair(pair))
      return { problem: phrase('saved.linkHoldsTooMuch') };
    return { pair: { vert: pair.vert, frag: pair.frag } };
  } catch {
    return { problem: damaged };
  }
}
