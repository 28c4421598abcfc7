// A text of the page's, as its key in web/texts/ and the values it is
// made with: what a module hands the page to show, so that the page can
// show it in either language, and again in the other after a switch. An
// argument may itself be a phrase. language.js turns phrases into words.
export const phrase = (key, ...args) => ({ key, args });

export const isPhrase = (value) => value !== null && typeof value === 'object' && typeof value.key === 'string' &&
  Array.isArray(value.args);
