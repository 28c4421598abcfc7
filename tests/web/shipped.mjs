// The shader pair the page ships (data/), as the tests compare with it: the
// browser tests and the ones without a browser alike.
import fs from 'node:fs';

const read = (name) => fs.readFileSync(new URL(`../../data/${name}`, import.meta.url), 'utf8');

export const shipped = { vert: read('emboss_mapping.vert'), frag: read('emboss_mapping.frag') };
