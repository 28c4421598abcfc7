// The page around the program: the canvas it draws into, its printed lines
// shown on the page and in the console, and its four run-time files fetched
// from beside the page into its working folder before it starts. A file
// that cannot be fetched is left out, and the program then fails at
// start-up with its own message, as the desktop viewer does when the file
// is missing from its folder.
'use strict';

const runtimeFiles = ['emboss_mapping.vert', 'emboss_mapping.frag', 'tex0.tga', 'tex1.tga'];
const output = document.getElementById('output');

function show(line) {
  output.textContent += line + '\n';
}

var Module = {
  canvas: document.getElementById('canvas'),
  print(line) {
    show(line);
    console.log(line);
  },
  printErr(line) {
    show(line);
    console.error(line);
  },
  // Only a failed start-up ends the program (exit(1), as on the desktop);
  // its status goes on the page for whoever reads it, person or test.
  quit(status, toThrow) {
    document.body.dataset.exitStatus = String(status);
    console.error(`emboss-cube: start-up failed, status ${status}`);
    throw toThrow;
  },
  preRun: [() => {
    Module.addRunDependency('runtime files');
    Promise.all(runtimeFiles.map(async (name) => {
      const response = await fetch(name).catch(() => null);
      if (response && response.ok)
        Module.FS.writeFile(name, new Uint8Array(await response.arrayBuffer()));
    })).then(() => Module.removeRunDependency('runtime files'));
  }],
};
