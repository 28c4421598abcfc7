// The page's words for lab.js's bundle: language.js lives in page.js's,
// which chose the language and switches it, and hands its functions over
// on window.emboss, so that both bundles show one language. A phrase is
// only a key and values, made alike in either bundle.
export { phrase } from './phrase.js';
export const { text, put, putAttribute, onSwitch, editorPhrases } = window.emboss.language;
