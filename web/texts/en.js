// Every word the page writes, in English. pl.js holds the same keys, each
// text with the same parameters (a test checks both). A text is a string,
// or a function of the values it is made with; `code` in backticks is shown
// as code and is the same in either language. The program's own lines (its
// start-up messages, the driver's log) are not here: they stay as the
// program prints them.

const decimal = (value, digits) => value.toFixed(digits);
const degrees = (angle) => `${decimal(angle, 2)}°`;

export default {
  languageName: 'English',

  page: {
    heading: 'Emboss mapping on a cube',
    language: 'Language',
    cube: 'The cube',
    lab: 'The lab',
    about: 'A cube lit from the upper right by emboss bump mapping: the height in the bump map under a pixel, ' +
      'minus the height a short step towards the light, brightens the side of each brick that faces the light and ' +
      'darkens the far side. Change the shader pair or the images beside it and apply them to see what each part does.',
    aboutRelief: 'The relief is made in two places: in `emboss_mapping.vert`, the lines that find the step towards ' +
      'the light on each face (`lightAlongFace` and `texCoords`); in `emboss_mapping.frag`, the two reads of the bump ' +
      'map and their difference in `diffuse`.',
    runItYourself: 'To run it on your own machine:',
    downloads: 'the downloads',
    source: 'The source:',
    repository: 'the repository',
  },

  canvas: {
    picture: (shipped) => (shipped
      ? 'A cube of bricks lit from the upper right by emboss mapping, drawn with the shipped shader pair'
      : 'A cube of bricks lit from the upper right, drawn with the shader pair applied in the lab'),
    value: (name) => `The cube painted with the value \`${name}\` of the shader pair in use`,
    state: (what, angle, paused) => `${what}; ${paused ? 'paused' : 'turning'}, at ${degrees(angle)}. ` +
      'Click it, or press an arrow key, to probe a pixel.',
  },

  controls: {
    pause: 'Pause',
    goOn: 'Go on',
    step: 'One frame forward',
    angle: 'Angle',
    angleShown: degrees,
  },

  lab: {
    apply: 'Apply',
    applyKeys: 'Ctrl+Enter (Cmd+Enter on a Mac) in either editor',
    reset: 'Reset',
    download: (file) => `Download ${file}`,
    link: 'Link to the pair in use',
    linkPlaceholder: 'Apply a changed pair for a link to it',
    copyLink: 'Copy link',
    report: "The driver's report",
    images: 'Images',
    colourTexture: (file) => `${file} (the colour texture):`,
    bumpMap: (file) => `${file} (the bump map):`,
    applied: 'Applied: the cube is drawn with this pair.',
    didNotBuild: 'The pair did not build; the cube keeps the last pair that built.',
    appliedWhenBack: 'The WebGL context is gone for now; the pair is applied when it is back.',
    lostBeforeFrame: 'The WebGL context was lost before the new pair drew a frame; the cube is back on the pair before it.',
    keepsNothing: 'This browser keeps nothing for the page: edits last until the page is closed.',
    shippedHasNoLink: "The shipped pair is in use: the page's own address opens it.",
    tooLargeForLink: 'This pair is too large for a link: download it instead.',
    linkCopied: 'Link copied.',
    linkSelected: 'The link is selected: copy it with Ctrl+C (Cmd+C on a Mac).',
    imageTooLarge: (file, size, limit, name) =>
      `${file} is ${size}; the page takes an image of up to ${limit}. ${name} stays as it was.`,
    imageApplied: (file, name) => `${file} is now ${name}.`,
    imageRefused: (file, name) => `${file} was refused; ${name} stays as it was.`,
    editorRefused: (file) => `${file}: the change would make it longer than the page takes; it was not made.`,
  },

  saved: {
    stageTooLarge: (file, size, limit) => `${file} is ${size}; the page takes a shader of up to ${limit}.`,
    linkDamaged: 'This link is damaged; the shipped pair is shown.',
    linkTooLong: (size) => `This link is ${size}, more than the page reads; the shipped pair is shown.`,
    linkHoldsTooMuch: 'This link holds more than the page takes; the shipped pair is shown.',
    kilobytes: (count) => `${count} KB`,
    megabytes: (count) => `${decimal(count, 1)} MB`,
  },

  experiments: {
    heading: 'Experiments',
    intro: 'Each changes the pair in the editors and applies it; Ctrl+Z in the editor takes the change back, and ' +
      'Apply then draws the cube without it.',
    shown: (n, title) => `Experiment ${n}: ${title}`,
    noLongerApplies: (n, file, part) =>
      `Experiment ${n} no longer applies: ${file} does not hold the text it changes, \`${part}\`, once. Nothing was changed.`,
    noSuchExperiment: 'This link names an experiment the page does not have; the page opened as usual.',
    linkToIt: 'Link to this experiment',
    reliefOff: {
      title: 'The relief switched off',
      look: 'The bricks go flat, and the lighting stays: each face is as bright as n·l makes it. All that the relief ' +
        'adds is the difference of the two heights times `reliefGain`, here 0. Choose `diffuse` in Show: it is now ' +
        'the same over a whole face.',
    },
    handedness: {
      title: 'The handedness dropped',
      look: 'Tick Tangent frames: the faces ringed in white have their texture mirrored (w = −1). On those faces only, ' +
        't now points the wrong way, and so does the step towards the light along t: the top and bottom edges of ' +
        'each brick swap their bright and dark sides, and its ends stay as they were; the other faces do not ' +
        'change. This is why the program computes w for each face.',
    },
    longerStep: {
      title: 'A longer step towards the light',
      look: 'Four times the step: the bright and dark edges of the bricks grow wider, and the relief looks deeper. ' +
        'A step much longer still (try `20.0 / 256.0`) reads its second height beyond the edge, across the mortar, ' +
        'and a ghost of each edge appears beside it. Choose `heightTowardsLight` in Show, and press Wider three ' +
        'times (a height runs from 0 to 1), to see where it reads.',
    },
    lightReversed: {
      title: 'The step away from the light',
      look: 'The step now goes away from the light, so the relief is lit from the wrong side: the edges that face the ' +
        'light darken, the far ones brighten, and the bricks seem to sink into the wall. n·l does not change, so each ' +
        'face stays as bright as before. Choose `diffuse` in Show: the relief in it has changed sign.',
    },
    bumpInverted: {
      title: 'The bump map inverted',
      look: 'Each height is now one minus the bump map\'s: the mortar stands out and the bricks sink into it. The ' +
        'picture is almost that of the step away from the light: emboss mapping sees only the difference of two ' +
        'heights, so a dent lit from one side looks like a bump lit from the other. Choose `height` in Show and press ' +
        'Wider three times (a height runs from 0 to 1): the mortar is now the high ground.',
    },
    reliefOnly: {
      title: 'Only the relief',
      look: 'The colour texture, the ambient light, n·l and the highlight are taken out: what is left is the ' +
        'difference of the two heights times `reliefGain`, on mid grey (0.5), without the fade as the light grazes ' +
        'a face, so even the faces the light does not reach show it. Lighter where the surface faces the light, ' +
        'darker where it faces away, mid grey on flat ground.',
    },
    shipped: {
      title: 'Back to the shipped pair',
      look: 'Both editors hold the shipped pair again, and the cube is drawn with it. Ctrl+Z in an editor brings back ' +
        'what it held.',
    },
  },

  inspector: {
    show: 'Show',
    picture: 'the picture',
    value: (name, type, columnOf) => `${name} (${type}${columnOf ? `, a column of ${columnOf}` : ''})`,
    valueAtLine: (value, line) => `${value}, line ${line}`,
    showNote: 'A value is shown as it stands where its block ends: a local of `main` at the end of `main`.',
    frames: 'Tangent frames',
    narrower: 'Narrower',
    wider: 'Wider',
    numberLegend: (name, low, high) => `\`${name}\`: blue at ${low} or less, grey at 0, orange at ${high} or more.`,
    vectorLegend: (name, components, low, high) => `\`${name}\`: x as red, y as green` +
      `${components > 2 ? ', z as blue' : ' (blue stays at half)'}, each from none at ${low} or less to full at ` +
      `${high} or more${components > 3 ? '; w is not painted (the probe lists it)' : ''}.`,
    notANumber: "Magenta: not a number, or infinite (where this browser's GPU can tell).",
    framesKey: 'From each face\'s centre: T in red, B = w (N × T) in green, N in blue; the direction towards the ' +
      'light in yellow, from the cube\'s centre.',
    mirrored: (faces) => `Mirrored (w = −1, ringed in white): ${faces.join(', ')}.`,
    noneMirrored: 'No face in view is mirrored.',
    faces: ['front (+z)', 'back (-z)', 'top (+y)', 'bottom (-y)', 'left (-x)', 'right (+x)'],
    notListed: (items) => `Not listed: ${items.join('; ')}.`,
    notListedItem: (name, file, reason) => `\`${name}\` in ${file} (${reason})`,
    shownWhenBack: (name) => `The WebGL context is gone for now; \`${name}\` is shown once it is back.`,
    cannotShow: (name, line) => `\`${name}\` cannot be shown: the page's copy of the pair that paints it did not ` +
      `build (${line}). The picture is shown.`,
    notInPair: (name) => `\`${name}\` is not in the pair applied; the picture is shown.`,
    probe: 'Values at the pixel',
    unpin: 'Unpin the probe',
    probeHint: 'Click the cube to pin a probe there; with the canvas focused, the arrow keys move it a pixel.',
    noFloats: 'This browser cannot draw floating-point values, so the probe cannot read them back.',
    probeFailed: (line) => `The page's copy of the pair that computes every value did not build (${line}); the probe ` +
      'has no values.',
    pixel: (x, y) => `Pixel (${x}, ${y})`,
    nothingThere: (where) => `${where}: nothing of the cube is drawn there.`,
    onFace: (where, face) => `${where}, on the ${face} face:`,
    infinite: (sign) => `${sign}infinite`,
    paused: 'Paused: no frames drawn.',
    rate: (perSecond, perFrame) => `${decimal(perSecond, 1)} frames per second, ${decimal(perFrame, 1)} ms per frame.`,
  },

  // What the page's GLSL reader (pair-values.js) says of a pair it cannot
  // read, and why it leaves a name out of Show.
  values: {
    noPair: 'There is no pair of shader texts to read, so only the picture can be shown.',
    readerFailed: "The page's GLSL reader failed on this pair, so only the picture can be shown.",
    readerFailedOn: (file) => `The page's GLSL reader failed on ${file}, so only the picture can be shown.`,
    tooLong: (file) => `${file} is longer than the page takes, so only the picture can be shown.`,
    tooMuchCode: (file, count, limit) => `${file} has ${count} characters of code besides its comments; the ` +
      `page's GLSL reader reads up to ${limit}, so only the picture can be shown.`,
    noCode: (file) => `${file} holds no code, so only the picture can be shown.`,
    noMain: (file) => `${file} has no \`main\` function, so only the picture can be shown.`,
    tooDeep: (file) => `${file} is nested too deeply for the page's GLSL reader, so only the picture can be shown.`,
    atLine: (file, line, what) => `${file} line ${line}${what}, so only the picture can be shown.`,
    directive: (name) => ` uses #${name}, which the page's GLSL reader does not follow`,
    strayHash: ": a # that starts no directive: the page's GLSL reader cannot read this line",
    unreadable: ": the page's GLSL reader cannot read this line",
    objectName: (name) => ` uses the name ${name}, which the page's GLSL reader cannot take`,
    reservedName: (name) => ` uses the name ${name}, which the page keeps for its own uniform`,
    braceless: 'declared as the whole body of an `if` or a loop, without braces',
    loopCounter: "a loop's counter",
    loopCondition: "declared in a loop's condition",
    inSwitch: 'declared in a `switch`',
    array: 'an array',
    structure: 'a structure',
    sampler: 'a sampler',
    otherType: 'of a type the page cannot capture',
    notVarying: 'a variable outside `main` that is not a `varying`',
    hiddenEarly: 'hidden by an inner local of the same name where its block is left early',
    hiddenAtEnd: 'hidden at the end of `main` by a local of the same name',
    hiddenAtReturn: 'hidden at a `return` in `main` by a local of the same name',
  },

  // The editors' own words (CodeMirror's phrases): its search panel, its
  // list of marks, folding.
  editor: {
    'Find': 'Find',
    'Replace': 'Replace',
    'next': 'next',
    'previous': 'previous',
    'all': 'all',
    'match case': 'match case',
    'regexp': 'regexp',
    'by word': 'by word',
    'replace': 'replace',
    'replace all': 'replace all',
    'close': 'close',
    'current match': 'current match',
    'replaced $ matches': 'replaced $ matches',
    'replaced match on line $': 'replaced match on line $',
    'on line': 'on line',
    'Go to line': 'Go to line',
    'go': 'go',
    'Diagnostics': 'Diagnostics',
    'No diagnostics': 'No diagnostics',
    'Folded lines': 'Folded lines',
    'Unfolded lines': 'Unfolded lines',
    'to': 'to',
    'folded code': 'folded code',
    'unfold': 'unfold',
    'Fold line': 'Fold line',
    'Unfold line': 'Unfold line',
    'Selection deleted': 'Selection deleted',
    'Control character': 'Control character',
    'Completions': 'Completions',
  },
};
