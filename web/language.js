// The page's language, English or Polish: which one is shown, and the
// elements that show a text, so that a switch puts every word into the
// other language at once, with nothing else on the page touched (the
// editors, the picture, what the student has done).
//
// The language is the one chosen on the page before, kept in the
// browser's storage; else the first of the browser's preferred languages
// that the page has; else English. The texts are in texts/, one file per
// language. page.js holds this module; lab.js's bundle reaches it through
// window.emboss.language (words.js), so that both speak one language.
import { isPhrase, phrase } from './phrase.js';
import en from './texts/en.js';
import pl from './texts/pl.js';

export const languages = { en, pl };
const storageKey = 'emboss-cube.language';

// The first of `preferred` (BCP 47 tags, as navigator.languages has them)
// that the page has, by its primary subtag; else English.
export function preferredLanguage(preferred) {
  for (const tag of preferred) {
    const primary = String(tag).toLowerCase().split('-')[0];
    if (Object.hasOwn(languages, primary))
      return primary;
  }
  return 'en';
}

function entryAt(texts, key) {
  let entry = texts;
  for (const part of key.split('.'))
    entry = entry !== null && typeof entry === 'object' && Object.hasOwn(entry, part) ? entry[part] : undefined;
  return entry;
}

const wordsOfArgument = (language, arg) =>
  isPhrase(arg) ? wordsIn(language, arg) : Array.isArray(arg) ? arg.map((a) => wordsOfArgument(language, a)) : arg;

// The words of `message` in `language`: a phrase's text, made with its
// arguments; anything else (the student's text, the driver's, a file's
// name) as it is.
export function wordsIn(language, message) {
  if (!isPhrase(message))
    return message === null || message === undefined ? '' : String(message);
  const entry = entryAt(languages[language], message.key);
  if (typeof entry === 'function')
    return entry(...message.args.map((arg) => wordsOfArgument(language, arg)));
  if (typeof entry !== 'string')
    throw new Error(`the page has no text ${message.key}`);
  return entry;
}

let current = 'en';
// Element to { slot: message }, slot '' for its text and an attribute's
// name for that attribute: what a switch writes again.
const shown = new Map();
const listeners = [];

export const text = (message) => wordsIn(current, message);
export const editorPhrases = () => languages[current].editor;

// `words` as the text of `element`, with `code` in backticks as code.
function fill(element, words) {
  element.replaceChildren(...words.split('`').map((part, i) => {
    if (i % 2 === 0)
      return part;
    const code = document.createElement('code');
    code.textContent = part;
    return code;
  }));
}

// The element is left alone where it says that already: the angle is put
// every frame, and a page that rewrote its texts each frame cost WebKit a
// few frames a second.
function write(element, slot, message) {
  const words = text(message);
  const plain = words.replaceAll('`', '');
  if (slot === '') {
    if (element.textContent !== plain)
      fill(element, words);
  } else if (element.getAttribute(slot) !== plain) {
    element.setAttribute(slot, plain);
  }
}

function remember(element, slot, message) {
  const slots = shown.get(element) ?? new Map();
  slots.set(slot, message);
  shown.set(element, slots);
  write(element, slot, message);
}

// Shows `message` in `element` (null for nothing), and again in the other
// language after a switch.
export const put = (element, message) => remember(element, '', message);
export const putAttribute = (element, name, message) => remember(element, name, message);

// listener(language) after every switch, once the remembered texts are in
// the new language.
export const onSwitch = (listener) => listeners.push(listener);

function setLanguage(code) {
  current = code;
  document.documentElement.lang = code;
  for (const [element, slots] of shown) {
    if (!element.isConnected)
      shown.delete(element);
    else
      slots.forEach((message, slot) => write(element, slot, message));
  }
  listeners.forEach((listener) => listener(code));
}

// The switch's choice, kept for the next visit where the browser keeps
// anything for the page.
function chooseLanguage(code) {
  if (code === current)
    return;
  setLanguage(code);
  try {
    localStorage.setItem(storageKey, code);
  } catch {
    // The choice then lasts until the page is closed.
  }
}

function storedLanguage() {
  try {
    const stored = localStorage.getItem(storageKey);
    return Object.hasOwn(languages, stored ?? '') ? stored : null;
  } catch {
    return null;
  }
}

// The page's own elements name their texts: data-text="key" for the text,
// data-text-NAME="key" for attribute NAME, data-arg for the one value a
// text is made with.
function putPageTexts() {
  for (const element of document.querySelectorAll('*')) {
    const arg = element.dataset.arg === undefined ? [] : [element.dataset.arg];
    for (const { name, value } of [...element.attributes]) {
      if (name === 'data-text')
        put(element, phrase(value, ...arg));
      else if (name.startsWith('data-text-'))
        putAttribute(element, name.slice('data-text-'.length), phrase(value, ...arg));
    }
  }
}

// The language switch: one button per language, named in its own.
function offerSwitch() {
  for (const button of document.querySelectorAll('button[data-language]')) {
    const code = button.dataset.language;
    button.lang = code;
    button.textContent = wordsIn(code, phrase('languageName'));
    button.addEventListener('click', () => chooseLanguage(code));
  }
  const pressed = () => document.querySelectorAll('button[data-language]').forEach((button) =>
    button.setAttribute('aria-pressed', String(button.dataset.language === current)));
  onSwitch(pressed);
  pressed();
}

export function startLanguage() {
  const preferred = navigator.languages?.length ? navigator.languages : [navigator.language];
  setLanguage(storedLanguage() ?? preferredLanguage(preferred));
  putPageTexts();
  offerSwitch();
}
