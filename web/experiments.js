// The guided experiments: each one change to the shader pair, which the
// lab makes in the editors and applies, and whose text (texts/, under
// experiments.KEY) says what to look for. A teacher hands one out as a
// link, "#experiment=N", N from 1 in the order below.
//
// A change replaces pieces of the shipped pair's text, each found by its
// exact text: in a pair the student has changed, an experiment applies
// only while each piece it changes is there once (or already changed as it
// would change it), and otherwise changes nothing.
import { phrase } from './phrase.js';
import { pairFiles } from './program.js';
import { samePair } from './saved.js';

export const experiments = [
  {
    key: 'reliefOff',
    edits: [{ stage: 'frag', from: 'const float reliefGain = 2.0;', to: 'const float reliefGain = 0.0;' }],
  },
  {
    key: 'handedness',
    edits: [{ stage: 'vert', from: 'vec3 t = gl_MultiTexCoord1.w * cross(n, s);', to: 'vec3 t = cross(n, s);' }],
  },
  {
    key: 'longerStep',
    edits: [{
      stage: 'vert',
      from: 'const float embossShift = 1.5 / 256.0;',
      to: 'const float embossShift = 6.0 / 256.0;',
    }],
  },
  {
    key: 'lightReversed',
    edits: [{
      stage: 'vert',
      from: 'gl_MultiTexCoord0.st + lightAlongFace * embossShift',
      to: 'gl_MultiTexCoord0.st - lightAlongFace * embossShift',
    }],
  },
  {
    key: 'bumpInverted',
    edits: [
      {
        stage: 'frag',
        from: 'float height = texture2D(bumpMap, texCoords.xy).r;',
        to: 'float height = 1.0 - texture2D(bumpMap, texCoords.xy).r;',
      },
      {
        stage: 'frag',
        from: 'float heightTowardsLight = texture2D(bumpMap, texCoords.zw).r;',
        to: 'float heightTowardsLight = 1.0 - texture2D(bumpMap, texCoords.zw).r;',
      },
    ],
  },
  {
    key: 'reliefOnly',
    edits: [{
      stage: 'frag',
      from: 'gl_FragColor = vec4(texel.rgb * (ambientColour + diffuseColour * diffuse) + highlightColour, texel.a);',
      to: 'gl_FragColor = vec4(vec3(0.5 + (height - heightTowardsLight) * reliefGain), 1.0);',
    }],
  },
  { key: 'shipped', edits: null },
];

const linkPrefix = '#experiment=';

// The experiment a link's fragment names: { number } for one the page has,
// {} for a fragment that names none, { problem } for one it does not have.
export function experimentFromAddress(fragment) {
  if (!fragment.startsWith(linkPrefix))
    return {};
  const text = fragment.slice(linkPrefix.length);
  const number = /^[1-9]\d{0,2}$/.test(text) ? Number(text) : 0;
  return number <= experiments.length && number > 0 ? { number } : { problem: phrase('experiments.noSuchExperiment') };
}

export const experimentAddress = (base, number) => `${base}${linkPrefix}${number}`;

const occurrences = (text, part) => text.split(part).length - 1;

// What experiment `number` makes of `pair`: { pair } with the change made
// (the same pair if it is made already), or { problem } and no change.
// The last experiment gives back `shipped`.
export function applyExperiment(number, pair, shipped) {
  const { edits } = experiments[number - 1];
  if (!edits)
    return { pair: { vert: shipped.vert, frag: shipped.frag } };
  const changed = { vert: pair.vert, frag: pair.frag };
  for (const { stage, from, to } of edits) {
    const found = occurrences(changed[stage], from);
    if (found === 1)
      changed[stage] = changed[stage].replace(from, () => to);
    else if (found !== 0 || occurrences(changed[stage], to) !== 1)
      return { problem: phrase('experiments.noLongerApplies', number, pairFiles[stage], from) };
  }
  return { pair: changed };
}

// The experiment whose change to `shipped` gives `pair`, or 0 for none.
export function experimentGiving(pair, shipped) {
  const index = experiments.findIndex(({ edits }, i) => {
    if (!edits)
      return false;
    return samePair(applyExperiment(i + 1, shipped, shipped).pair, pair);
  });
  return index + 1;
}
