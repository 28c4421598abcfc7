// The experiments' changes to the pair (web/experiments.js), without a
// browser: what each changes in the shipped pair, that a pair the student
// has changed gets the change or none of it, and the links that name them.
// experiments.test.mjs checks them on the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { applyExperiment, experimentFromAddress, experimentGiving, experiments } from '../../web/experiments.js';
import { wordsIn } from '../../web/language.js';
import { shipped } from './shipped.mjs';


// The lines of `after` that differ from `before`'s, by stage, as
// "number: text"; a change keeps every line's number.
function changedLines(before, after) {
  const changed = {};
  for (const stage of ['vert', 'frag']) {
    const old = before[stage].split('\n');
    const now = after[stage].split('\n');
    assert.equal(now.length, old.length, `${stage}: lines added or removed`);
    changed[stage] = now.flatMap((line, i) => (line === old[i] ? [] : [`${i + 1}: ${line.trim()}`]));
  }
  return changed;
}

const number = (key) => experiments.findIndex((e) => e.key === key) + 1;

test('each experiment changes the lines it is about in the shipped pair, and no other', () => {
  const cases = [
    ['reliefOff', { vert: [], frag: ['25: const float reliefGain = 0.0;'] }],
    ['handedness', { vert: ['50: vec3 t = cross(n, s);'], frag: [] }],
    ['longerStep', { vert: ['44: const float embossShift = 6.0 / 256.0;'], frag: [] }],
    ['lightReversed', { vert: ['60: texCoords = vec4(gl_MultiTexCoord0.st, gl_MultiTexCoord0.st - lightAlongFace * embossShift);'], frag: [] }],
    ['bumpInverted', {
      vert: [],
      frag: ['30: float height = 1.0 - texture2D(bumpMap, texCoords.xy).r;',
        '31: float heightTowardsLight = 1.0 - texture2D(bumpMap, texCoords.zw).r;'],
    }],
    ['reliefOnly', { vert: [], frag: ['35: gl_FragColor = vec4(vec3(0.5 + (height - heightTowardsLight) * reliefGain), 1.0);'] }],
    ['shipped', { vert: [], frag: [] }],
  ];
  assert.deepEqual(cases.map(([key]) => key), experiments.map((e) => e.key), 'every experiment, in order');
  for (const [key, lines] of cases) {
    const made = applyExperiment(number(key), shipped, shipped);
    assert.equal(made.problem, undefined, key);
    assert.deepEqual(changedLines(shipped, made.pair), lines, key);
    assert.deepEqual(applyExperiment(number(key), made.pair, shipped), made, `${key}: made again, it changes nothing`);
  }
});

test("an experiment makes its change in the student's pair, or none of it where a line it changes is gone", () => {
  const mine = { vert: shipped.vert.replace('void main()', '// mine\nvoid main()'), frag: shipped.frag };
  const step = applyExperiment(number('longerStep'), mine, shipped);
  assert.ok(step.pair.vert.includes('// mine') && step.pair.vert.includes('6.0 / 256.0'), 'the change made beside mine');

  const halfInverted = { vert: shipped.vert, frag: shipped.frag.replace('float height = texture2D', 'float height = 1.0 - texture2D') };
  assert.deepEqual(applyExperiment(number('bumpInverted'), halfInverted, shipped),
    applyExperiment(number('bumpInverted'), shipped, shipped), 'one of its two lines made by hand: the other is made');

  const cases = [
    ['reliefOff', 'frag', 'const float reliefGain = 2.0;', 'const float reliefGain = 3.0;'],
    ['handedness', 'vert', 'vec3 t = gl_MultiTexCoord1.w * cross(n, s);', 'vec3 t = -gl_MultiTexCoord1.w * cross(n, s);'],
    // Both lines of the bump map's change must be there: the first alone is
    // not changed.
    ['bumpInverted', 'frag', 'float heightTowardsLight = texture2D', 'float heightTowardsLight = 0.5 * texture2D'],
    // Twice is as bad as not at all: which one to change?
    ['longerStep', 'vert', 'const float embossShift = 1.5 / 256.0;', 'const float embossShift = 1.5 / 256.0;\n// const float embossShift = 1.5 / 256.0;'],
  ];
  for (const [key, stage, line, changed] of cases) {
    const pair = { ...shipped, [stage]: shipped[stage].replace(line, changed) };
    const made = applyExperiment(number(key), pair, shipped);
    assert.equal(made.pair, undefined, `${key}: nothing made`);
    assert.match(wordsIn('en', made.problem), new RegExp(`^Experiment ${number(key)} no longer applies: emboss_mapping\\.${stage} does not hold the text it changes, .+, once\\. Nothing was changed\\.$`), key);
  }
});

test('a pair is told as the experiment that made it from the shipped one, if any', () => {
  experiments.forEach(({ key }, i) => {
    const made = applyExperiment(i + 1, shipped, shipped).pair;
    assert.equal(experimentGiving(made, shipped), key === 'shipped' ? 0 : i + 1, key);
  });
  const twoAtOnce = applyExperiment(number('reliefOff'), applyExperiment(number('handedness'), shipped, shipped).pair, shipped).pair;
  assert.equal(experimentGiving(twoAtOnce, shipped), 0);
});

test('a link names an experiment by its number', () => {
  const cases = [
    ['#experiment=1', { number: 1 }], [`#experiment=${experiments.length}`, { number: experiments.length }],
    ['', {}], ['#pair=abc', {}], ['#experiments=1', {}],
  ];
  for (const [fragment, expected] of cases)
    assert.deepEqual(experimentFromAddress(fragment), expected, fragment);
  for (const fragment of ['#experiment=0', `#experiment=${experiments.length + 1}`, '#experiment=01', '#experiment=',
    '#experiment=abc', '#experiment=1e0', '#experiment= 1', '#experiment=99999999999999999999', '#experiment=-1'])
    assert.equal(wordsIn('en', experimentFromAddress(fragment).problem),
      'This link names an experiment the page does not have; the page opened as usual.', fragment);
});
