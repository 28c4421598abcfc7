// notice.mjs: writes NOTICE.txt, which the page carries beside its files:
// the licence, in full, of each npm package that esbuild bundled into the
// page's scripts (as its metafile lists their inputs) and of each further
// part named on the command line. A package that declares its licence only
// in its package.json takes it from licences/ beside this file (see the
// README there). The build fails on a bundled package with neither rather
// than ship the page without its notice.
//
//   node notice.mjs OUTPUT METAFILE BASE [NAME=FILE...]
//
// BASE: the folder esbuild ran in, which the metafile's paths are relative to.
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const licenceFile = /^(licen[cs]e|copying)(\.(md|txt))?$/i;

// The folder of the package that a bundled file came from, relative to
// BASE, or null for the page's own scripts. A package's own dependencies
// may sit in a node_modules folder inside it: the last one names it.
export function packageFolder(input) {
  const parts = input.split('/');
  const at = parts.lastIndexOf('node_modules');
  if (at < 0 || at + 1 >= parts.length)
    return null;
  const nameLength = parts[at + 1].startsWith('@') ? 2 : 1;
  return parts.slice(0, at + 1 + nameLength).join('/');
}

const ownLicences = join(dirname(fileURLToPath(import.meta.url)), 'licences');

// The licence written out in `licences` for a package that ships none,
// or null; one naming another licence than the package declares is refused.
function standIn(manifest, licences) {
  const file = join(licences, `${manifest.name.replace('/', '__')}.txt`);
  if (!existsSync(file))
    return null;
  const declared = readFileSync(file, 'utf8').split('\n', 1)[0];
  if (declared !== `${manifest.license} License`)
    throw new Error(`${file} is the ${declared}, but ${manifest.name} declares ${manifest.license}`);
  return file;
}

export function bundledPackages(metafile, base, licences = ownLicences) {
  const folders = new Set();
  for (const input of Object.keys(metafile.inputs)) {
    const folder = packageFolder(input);
    if (folder)
      folders.add(folder);
  }
  return [...folders].map((folder) => {
    const manifest = JSON.parse(readFileSync(join(base, folder, 'package.json'), 'utf8'));
    const shipped = readdirSync(join(base, folder)).filter((name) => licenceFile.test(name)).sort()[0];
    const file = shipped ? join(base, folder, shipped) : standIn(manifest, licences);
    if (!file)
      throw new Error(`${folder} has no licence file, and the page bundles it`);
    return { name: `${manifest.name} ${manifest.version}`, file };
  }).sort((a, b) => a.name.localeCompare(b.name, 'en'));
}

export function noticeText(parts) {
  const heading = 'The page beside this file has these libraries built into it: the program\n' +
    '(emboss-cube.js, emboss-cube.wasm) carries the run-time and C library of the\n' +
    'compiler that built it, and the scripts carry the packages of the editors and\n' +
    'of the inspector\'s GLSL parser. Their licences ask for their notices to travel\n' +
    'with them; here they are, each in full.\n';
  return heading + parts.map(({ name, file }) => `\n\n==== ${name} ====\n\n${readFileSync(file, 'utf8')}`).join('');
}

function main([output, metafilePath, base, ...named]) {
  if (!output || !metafilePath || !base) {
    console.error('usage: node notice.mjs OUTPUT METAFILE BASE [NAME=FILE...]');
    process.exit(2);
  }
  const given = named.map((part) => {
    const at = part.indexOf('=');
    return { name: part.slice(0, at), file: part.slice(at + 1) };
  });
  const metafile = JSON.parse(readFileSync(metafilePath, 'utf8'));
  writeFileSync(output, noticeText([...given, ...bundledPackages(metafile, base)]));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  try {
    main(process.argv.slice(2));
  } catch (error) {
    console.error(`notice.mjs: ${error.message}`);
    process.exit(1);
  }
}
