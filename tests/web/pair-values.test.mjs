// The lab's values (web/pair-values.js): which values of a shader pair the
// student can look at, and the copies of the pair that show them. No
// browser: the copies are checked as text, and compiled and linked as the
// page compiles them (behind the page's preamble, as GLSL ES 1.00) by
// Khronos' reference compiler, glslangValidator, when it is installed.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';

import { wordsIn } from '../../web/language.js';
import { analysePair as readPair, paint, paintedColour, probePair, showPair, uniformNames } from '../../web/pair-values.js';
import { shipped } from './shipped.mjs';

// The analysis with its problem and its reasons in the page's English, as
// a student reads them there (code as code, without its backticks); the
// same object, which showPair and probePair know.
function analysePair(pair) {
  const analysis = readPair(pair);
  const read = (message) => wordsIn('en', message).replaceAll('`', '');
  analysis.problem = analysis.problem && read(analysis.problem);
  for (const entry of analysis.left)
    entry.reason = read(entry.reason);
  return analysis;
}

const root = new URL('../../', import.meta.url);
const read = (path) => readFileSync(new URL(path, root), 'utf8');
const preambles = { vert: read('web/preamble.vert'), frag: read('web/preamble.frag') };

// ---------------------------------------------------------------------
// Helpers

// What web/main.cpp's behindPreamble hands the driver, with the #version
// that the page's WebGL 1 context implies written out for glslang.
function behindPreamble(preamble, stage) {
  const firstLineEnd = stage.indexOf('\n');
  const firstLine = (firstLineEnd < 0 ? stage : stage.slice(0, firstLineEnd)).replace(/[\r \t]+$/, '');
  const text = firstLine === '#version 110' ? (firstLineEnd < 0 ? '' : stage.slice(firstLineEnd)) : stage;
  return `#version 100\n${preamble}${text}`;
}

const glslangMissing = spawnSync('glslangValidator', ['--version']).error
  ? 'glslangValidator (Debian: glslang-tools) is not installed' : false;
const scratch = mkdtempSync(join(tmpdir(), 'pair-values-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// glslang's log when the pair does not compile and link, or null.
function buildLog(pair) {
  const vert = join(scratch, 'copy.vert');
  const frag = join(scratch, 'copy.frag');
  writeFileSync(vert, behindPreamble(preambles.vert, pair.vert));
  writeFileSync(frag, behindPreamble(preambles.frag, pair.frag));
  const run = spawnSync('glslangValidator', ['-l', vert, frag], { encoding: 'utf8' });
  return run.status === 0 ? null : `${run.stdout}${run.stderr}`;
}

function assertBuilds(pair, label) {
  const log = buildLog(pair);
  assert.equal(log, null, `${label} does not build:\n${log}\n--- vert ---\n${pair.vert}\n--- frag ---\n${pair.frag}`);
}

// The copy is the original with text put in: nothing taken out or changed,
// and no newline put in, so each line of the original is a subsequence of
// the same line of the copy.
function assertOnlyInserted(original, copy, label) {
  const lines = original.split('\n');
  const copyLines = copy.split('\n');
  assert.equal(copyLines.length, lines.length, `${label}: the copy has ${copyLines.length} lines, not ${lines.length}`);
  lines.forEach((line, i) => {
    let at = 0;
    for (const c of line) {
      at = copyLines[i].indexOf(c, at) + 1;
      assert.ok(at > 0, `${label}, line ${i + 1}: the student's text is changed:\n${line}\n${copyLines[i]}`);
    }
  });
  if (lines[0].trim() === '#version 110')
    assert.equal(copyLines[0], lines[0], `${label}: the first line is changed`);
}

function assertCopiesKeepThePair(pair, copy, label) {
  assertOnlyInserted(pair.vert, copy.vert, `${label}, vertex stage`);
  assertOnlyInserted(pair.frag, copy.frag, `${label}, fragment stage`);
}

// Every copy the page can ask for: one for each value, and the probe.
function everyCopy(pair) {
  const analysis = analysePair(pair);
  assert.equal(analysis.problem, null, `the pair should be read: ${analysis.problem}`);
  return [
    ...analysis.values.map((value, index) => ({ label: `showing ${value.stage} ${value.label}`, copy: showPair(pair, analysis, index) })),
    { label: 'the probe', copy: probePair(pair, analysis) },
  ];
}

const count = (text, piece) => text.split(piece).length - 1;
const lineOf = (text, offset) => text.slice(0, offset).split('\n').length;
const valueNamed = (analysis, stage, label) => analysis.values.findIndex((value) => value.stage === stage && value.label === label);

// A fragment stage that reads the vertex stage's one varying, for pairs
// about the vertex stage.
const plainVert = `#version 110
varying vec3 colour;
void main()
{
    colour = gl_Normal;
    gl_Position = ftransform();
}
`;
const plainFrag = `#version 110
varying vec3 colour;
void main()
{
    gl_FragColor = vec4(colour, 1.0);
}
`;

// ---------------------------------------------------------------------
// The listing

test('the shipped pair lists its varyings and the locals of main, fragment stage first', () => {
  const varyings = [['ambientColour', 'vec3'], ['nl', 'float'], ['highlightColour', 'vec3'], ['texCoords', 'vec4'], ['diffuseColour', 'vec3']];
  const expected = [
    ...varyings.map(([name, type]) => ['frag', 'varying', name, type]),
    ...[['height', 'float'], ['heightTowardsLight', 'float'], ['gain', 'float'], ['diffuse', 'float'], ['texel', 'vec4']]
      .map(([name, type]) => ['frag', 'local', name, type]),
    ...[['n', 'vec3'], ['s', 'vec3'], ['t', 'vec3'], ['toLight', 'vec3'], ['toViewer', 'vec3'], ['halfway', 'vec3'],
      ['lightAlongFace', 'vec2'], ['highlight', 'float']].map(([name, type]) => ['vert', 'local', name, type]),
    ...varyings.map(([name, type]) => ['vert', 'varying', name, type]),
  ];
  const analysis = analysePair(shipped);
  assert.equal(analysis.problem, null);
  assert.deepEqual(analysis.left, []);
  assert.deepEqual(analysis.values.map(({ stage, origin, name, type }) => [stage, origin, name, type]), expected);
  for (const value of analysis.values) {
    assert.equal(value.label, value.name);
    assert.equal(value.declaredType, value.type);
    assert.equal(value.components, { float: 1, vec2: 2, vec3: 3, vec4: 4 }[value.type]);
    const line = shipped[value.stage].split('\n')[value.line - 1];
    assert.match(line, new RegExp(`\\b${value.type} ${value.name}\\b`), `${value.stage} ${value.name} is not declared on line ${value.line}`);
  }
});

test('matrices are offered as their columns, several declarators as one value each', () => {
  const frag = `#version 110
varying vec3 colour;
void main()
{
    mat3 basis = mat3(1.0), spare;
    float a, b = 1.0,
        c;
    mat2 turn = mat2(0.0, 1.0, -1.0, 0.0);
    gl_FragColor = vec4(basis * colour * a * b * c, turn[0].x);
}
`;
  const analysis = analysePair({ vert: plainVert, frag });
  assert.equal(analysis.problem, null);
  const locals = analysis.values.filter((value) => value.origin === 'local');
  assert.deepEqual(locals.map(({ label, name, type, declaredType, components, line }) => [label, name, type, declaredType, components, line]), [
    ['basis[0]', 'basis', 'vec3', 'mat3', 3, 5], ['basis[1]', 'basis', 'vec3', 'mat3', 3, 5], ['basis[2]', 'basis', 'vec3', 'mat3', 3, 5],
    ['spare[0]', 'spare', 'vec3', 'mat3', 3, 5], ['spare[1]', 'spare', 'vec3', 'mat3', 3, 5], ['spare[2]', 'spare', 'vec3', 'mat3', 3, 5],
    ['a', 'a', 'float', 'float', 1, 6], ['b', 'b', 'float', 'float', 1, 6], ['c', 'c', 'float', 'float', 1, 7],
    ['turn[0]', 'turn', 'vec2', 'mat2', 2, 8], ['turn[1]', 'turn', 'vec2', 'mat2', 2, 8],
  ]);
  // Each column is captured on its own.
  const copy = showPair({ vert: plainVert, frag }, analysis, valueNamed(analysis, 'frag', 'basis[2]'));
  assert.match(copy.frag, /= vec4\(basis\[2\], 0\.0\);/);
  assert.doesNotMatch(copy.frag, /basis\[[01]\]/);
});

test('qualified declarations are read: precision, const, invariant', () => {
  const vert = `#version 110
invariant varying highp vec3 colour;
varying mediump float shade;
void main()
{
    highp vec3 n = gl_Normal;
    const float half = 0.5;
    lowp int steps = 4;
    colour = n * half;
    shade = float(steps);
    gl_Position = ftransform();
}
`;
  const frag = `#version 110
invariant varying highp vec3 colour;
varying mediump float shade;
void main()
{
    gl_FragColor = vec4(colour * shade, 1.0);
}
`;
  const analysis = analysePair({ vert, frag });
  assert.equal(analysis.problem, null);
  assert.deepEqual(analysis.values.map(({ stage, origin, name, type }) => [stage, origin, name, type]), [
    ['frag', 'varying', 'colour', 'vec3'], ['frag', 'varying', 'shade', 'float'],
    ['vert', 'local', 'n', 'vec3'], ['vert', 'local', 'half', 'float'], ['vert', 'local', 'steps', 'int'],
    ['vert', 'varying', 'colour', 'vec3'], ['vert', 'varying', 'shade', 'float'],
  ]);
});

test('locals of nested blocks are listed in the order they are declared', () => {
  const frag = `#version 110
varying vec3 colour;
void main()
{
    float first = colour.x;
    if (first > 0.5) {
        float inIf = 1.0;
        {
            vec2 deeper = vec2(inIf);
            first += deeper.x;
        }
    } else {
        float inElse = 2.0;
        first += inElse;
    }
    for (int i = 0; i < 2; i++) {
        float inLoop = float(i);
        first += inLoop;
    }
    float last = first;
    gl_FragColor = vec4(last);
}
`;
  const analysis = analysePair({ vert: plainVert, frag });
  assert.deepEqual(analysis.values.filter((value) => value.origin === 'local').map((value) => value.name),
    ['first', 'inIf', 'deeper', 'inElse', 'inLoop', 'last']);
  assert.deepEqual(analysis.left.map(({ name, reason }) => [name, reason]), [['i', "a loop's counter"]]);
});

test('values that cannot be captured are left out, each with its reason', () => {
  const cases = [
    ['an array', { frag: 'void main() { float weights[3]; weights[0] = 1.0; gl_FragColor = vec4(weights[0]); }' }, 'frag', 'weights', 'float[]', 'an array'],
    ['an array varying', { frag: 'varying vec2 corners[2]; void main() { gl_FragColor = vec4(corners[0], 0.0, 1.0); }' }, 'frag', 'corners', 'vec2[]', 'an array'],
    ['a structure', { frag: 'struct Light { vec3 colour; }; void main() { Light light; light.colour = vec3(1.0); gl_FragColor = vec4(light.colour, 1.0); }' }, 'frag', 'light', 'Light', 'a structure'],
    ['a structure declared in place', { frag: 'void main() { struct { float a; } anon; anon.a = 1.0; gl_FragColor = vec4(anon.a); }' }, 'frag', 'anon', 'struct', 'a structure'],
    ['a sampler', { frag: 'void main() { sampler2D picture; gl_FragColor = vec4(1.0); }' }, 'frag', 'picture', 'sampler2D', 'a sampler'],
    ["a loop's counter", { frag: 'void main() { float sum = 0.0; for (int k = 0; k < 3; k++) sum += 1.0; gl_FragColor = vec4(sum); }' }, 'frag', 'k', 'int', "a loop's counter"],
    ['a vertex varying hidden at the end of main', {
      vert: 'varying vec3 colour;\nvoid main() { colour = gl_Normal; vec3 colour = vec3(1.0); gl_Position = ftransform(); }',
    }, 'vert', 'colour', 'vec3', 'hidden at the end of main by a local of the same name'],
    ['a declaration that is the whole body of an if', { frag: 'void main() { if (true) float lonely = 1.0; gl_FragColor = vec4(1.0); }' }, 'frag', 'lonely', 'float', /without braces/],
    ['a global that is not a varying', { frag: 'vec3 kept; void main() { kept = vec3(1.0); gl_FragColor = vec4(kept, 1.0); }' }, 'frag', 'kept', 'vec3', /not a varying/],
  ];
  for (const [label, stages, stage, name, type, reason] of cases) {
    const analysis = analysePair({ vert: stages.vert ?? plainVert, frag: stages.frag ?? plainFrag });
    assert.equal(analysis.problem, null, label);
    assert.ok(!analysis.values.some((value) => value.stage === stage && value.name === name && value.line === 1), `${label}: ${name} is offered`);
    const left = analysis.left.filter((entry) => entry.name === name);
    assert.equal(left.length, 1, `${label}: ${name} is not left out once`);
    assert.deepEqual([left[0].stage, left[0].type, left[0].line], [stage, type, 1], label);
    if (reason instanceof RegExp)
      assert.match(left[0].reason, reason, label);
    else
      assert.equal(left[0].reason, reason, label);
  }
});

test('uniforms, attributes, global constants and the locals of other functions are neither offered nor left', () => {
  const vert = `#version 110
attribute vec3 extra;
uniform float strength;
const float third = 1.0 / 3.0;
varying vec3 colour;
vec3 tint(vec3 c) { vec3 helperLocal = c * third; return helperLocal; }
void main()
{
    colour = tint(gl_Normal + extra * strength);
    gl_Position = ftransform();
}
`;
  const analysis = analysePair({ vert, frag: plainFrag });
  assert.equal(analysis.problem, null);
  const named = [...analysis.values, ...analysis.left].map((entry) => entry.name);
  for (const name of ['extra', 'strength', 'third', 'helperLocal', 'c'])
    assert.ok(!named.includes(name), `${name} is listed`);
  assert.deepEqual(analysis.values.map((value) => `${value.stage} ${value.name}`), ['frag colour', 'vert colour']);
});

test('a vertex value hidden at a return, or a local hidden where its block is left early, is left out', () => {
  const vert = `#version 110
varying vec3 colour;
void main()
{
    float outer = 1.0;
    colour = gl_Normal;
    gl_Position = ftransform();
    if (gl_Normal.x > 0.0) {
        float outer = 2.0;
        vec3 colour = vec3(outer);
        return;
    }
}
`;
  const analysis = analysePair({ vert, frag: plainFrag });
  assert.equal(analysis.problem, null);
  const left = Object.fromEntries(analysis.left.map((entry) => [`${entry.name} ${entry.line}`, entry.reason]));
  assert.match(left['colour 2'], /hidden at a return in main by a local of the same name/);
  assert.match(left['outer 5'], /hidden by an inner local of the same name/);
  // The inner ones are in a block that ends with them: nothing hides them.
  assert.deepEqual(analysis.values.filter((value) => value.stage === 'vert').map((value) => `${value.name} ${value.line}`),
    ['outer 9', 'colour 10']);
});

// ---------------------------------------------------------------------
// Preprocessor lines

test('#version, #extension, #pragma and #line lines are read past, and a # inside a comment is no directive', () => {
  const frag = `#version 110
#extension GL_OES_standard_derivatives : enable
#pragma optimize(on)
varying vec3 colour;
// #define LATER 1
/* #ifdef
   LATER */
void main()
{
    #pragma debug(off)
    vec3 slope = dFdx(colour);
    gl_FragColor = vec4(slope, 1.0);
}
`;
  const analysis = analysePair({ vert: plainVert, frag });
  assert.equal(analysis.problem, null);
  assert.deepEqual(analysis.values.filter((value) => value.stage === 'frag').map(({ name, line }) => [name, line]), [['colour', 4], ['slope', 11]]);
  const withLine = analysePair({ vert: plainVert, frag: frag.replace('#pragma optimize(on)', '#line 3') });
  assert.deepEqual(withLine.values, analysis.values);
});

test('#define, #if and a stray # give a problem that names the line', () => {
  const body = (directive) => `#version 110\nvarying vec3 colour;\n${directive}\nvoid main() { gl_FragColor = vec4(colour, 1.0); }\n`;
  const cases = [
    ['#define SCALE 2.0', /emboss_mapping\.frag line 3 uses #define, which the page's GLSL reader does not follow/],
    ['#ifdef GL_ES\n#endif', /emboss_mapping\.frag line 3 uses #ifdef/],
    ['  #  undef X', /line 3 uses #undef/],
    ['#### heading', /line 3 uses ####/],
    ['/* first */ #if 1\n#endif', /line 3 uses #if\b/],
    ['float f; #define X 1', /emboss_mapping\.frag line 3: a # that starts no directive/],
  ];
  for (const [directive, problem] of cases) {
    const analysis = analysePair({ vert: plainVert, frag: body(directive) });
    assert.match(analysis.problem ?? '', problem, directive);
    assert.deepEqual([analysis.values, analysis.left], [[], []], directive);
  }
  assert.match(analysePair({ vert: body('#define X 1').replace('gl_FragColor = vec4(colour, 1.0)', 'gl_Position = ftransform()'), frag: plainFrag }).problem,
    /^emboss_mapping\.vert line 3 uses #define/);
});

// ---------------------------------------------------------------------
// The page's names

test("a pair that uses the page's uniform names gives a problem; other inspector names make the page's move aside", (t) => {
  for (const name of Object.values(uniformNames)) {
    const frag = `#version 110\nvarying vec3 colour;\nuniform float ${name};\nvoid main() { gl_FragColor = vec4(colour, 1.0); }\n`;
    assert.match(analysePair({ vert: plainVert, frag }).problem ?? '', new RegExp(`^emboss_mapping\\.frag line 3 uses the name ${name}, which the page keeps`));
  }
  const vert = `#version 110
varying vec3 colour;
vec3 inspectorFromVertex_1 = vec3(1.0);
void main()
{
    vec3 inspectorPaint = gl_Normal * inspectorFromVertex_1;
    colour = inspectorPaint;
    gl_Position = ftransform();
}
`;
  const frag = `#version 110
varying vec3 colour;
const float inspectorValue = 1.0;
void main()
{
    float inspectorLevel = inspectorValue;
    gl_FragColor = vec4(colour * inspectorLevel, 1.0);
}
`;
  const pair = { vert, frag };
  const copies = everyCopy(pair);
  for (const { label, copy } of copies)
    assertCopiesKeepThePair(pair, copy, label);
  if (glslangMissing)
    return t.skip(glslangMissing);
  for (const { label, copy } of copies)
    assertBuilds(copy, label);
});

// ---------------------------------------------------------------------
// The copies: text

test('every copy of the shipped pair only inserts text, and keeps every line where it was', () => {
  for (const { label, copy } of everyCopy(shipped))
    assertCopiesKeepThePair(shipped, copy, label);
});

test("the page's declarations go on main's own line, just before main", () => {
  const analysis = analysePair(shipped);
  const copies = {
    'a fragment value': showPair(shipped, analysis, 0),
    'a vertex value': showPair(shipped, analysis, analysis.values.length - 1),
    'the probe': probePair(shipped, analysis),
  };
  const declaration = /\b(uniform|varying)\b[^;]*\binspector\w*;|\bvec4 inspectorValue\w* = |\b(bool|float|vec4) inspector\w*\(/;
  for (const [label, copy] of Object.entries(copies))
    for (const stage of ['vert', 'frag']) {
      if (copy[stage] === shipped[stage])
        continue;
      const mainLine = lineOf(shipped[stage], shipped[stage].indexOf('void main()'));
      copy[stage].split('\n').forEach((line, i) => {
        if (i + 1 === mainLine)
          assert.match(line, new RegExp(`^ ${declaration.source}.* void main\\(\\)$`), `${label}, ${stage}`);
        else
          assert.doesNotMatch(line, declaration, `${label}, ${stage}, line ${i + 1}`);
      });
    }
  assert.match(copies['a fragment value'].frag, /uniform float inspectorScale;[^\n]*void main\(\)/);
  for (const stage of ['vert', 'frag'])
    assert.match(copies['the probe'][stage], /uniform highp int inspectorSlot;[^\n]*void main\(\)/, stage);
  // A fragment-stage value needs nothing from the vertex stage.
  assert.equal(copies['a fragment value'].vert, shipped.vert);
});

const returning = {
  vert: `#version 110
varying vec3 colour;
varying float side;
uniform float cut;
void main()
{
    vec3 n = gl_Normal;
    colour = n * 0.5 + 0.5;
    side = 1.0;
    gl_Position = ftransform();
    if (n.x > cut) return;
    float lean = n.y;
    if (lean > 0.0) {
        side = lean;
        return;
    }
    side = -1.0;
}
`,
  frag: `#version 110
varying vec3 colour;
varying float side;
void main()
{
    float s = side;
    if (s < 0.0) {
        vec3 back = colour * -s;
        gl_FragColor = vec4(back, 1.0);
        return;
    }
    vec3 c = colour * s;
    if (c.x > 2.0) discard;
    gl_FragColor = vec4(c, 1.0);
}
`,
};

test('a value is captured where its block ends and before each return after it that leaves the block', () => {
  const analysis = analysePair(returning);
  // [stage, value, where the capture goes: main's end or a block's end,
  //  and the returns, by line, that come after it inside its block]
  const cases = [
    ['vert', 'n', [18], [11, 15]],
    ['vert', 'lean', [18], [15]],
    // A vertex varying: whatever main leaves in it, at its end or a return.
    ['vert', 'side', [18], [11, 15]],
    ['frag', 's', [15], [10]],
    ['frag', 'back', [11], [10]],
    ['frag', 'c', [15], []],
  ];
  for (const [stage, label, ends, returns] of cases) {
    const copy = showPair(returning, analysis, valueNamed(analysis, stage, label))[stage];
    // Not the page's declaration of its global, nor its varying's start.
    const capture = stage === 'frag' ? /(?<!vec4 )inspectorValue\w* = [^;]*;/g : /inspectorFromVertex\w* = (?!vec4\(0\.0\))[^;]*;/g;
    const lines = [...copy.matchAll(capture)].map((found) => lineOf(copy, found.index));
    assert.deepEqual(lines.sort((a, b) => a - b), [...ends, ...returns].sort((a, b) => a - b), `${stage} ${label}`);
    // A wrapped return stays one statement: `if (c) return;` keeps its if.
    for (const line of returns)
      assert.match(copy.split('\n')[line - 1], /\{ [^{}]*inspector[^{}]* return; \}/, `${stage} ${label}, line ${line}`);
    // Where the fragment's output is set, the value is captured first.
    for (const line of lines.map((n) => copy.split('\n')[n - 1]).filter((text) => text.includes('gl_FragColor = inspectorPaint')))
      assert.match(line, /inspectorValue = [^;]*; gl_FragColor = inspectorPaint\(inspectorValue\);( return;)? \}/, `${stage} ${label}`);
  }
  // The fragment's output is set at main's end and before every return.
  const frag = showPair(returning, analysis, 0).frag;
  assert.deepEqual([...frag.matchAll(/gl_FragColor = inspectorPaint/g)].map((found) => lineOf(frag, found.index)), [10, 15]);
  // A fragment varying is captured as main starts, before anything can hide it.
  assert.match(frag.split('\n')[4], /^\{ inspectorValue = vec4\(colour, 0\.0\);/);
});

test('a local in a loop is also captured before a break or continue that leaves its block', () => {
  const frag = `#version 110
varying vec3 colour;
void main()
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 3; i++) {
        vec3 step = colour * float(i);
        if (step.x > 0.5) break;
        for (int j = 0; j < 2; j++) {
            if (step.y > 0.5) break;
        }
        sum += step;
        if (sum.y > 1.0) continue;
        sum *= 0.5;
    }
    gl_FragColor = vec4(sum, 1.0);
}
`;
  const pair = { vert: plainVert, frag };
  const analysis = analysePair(pair);
  const copy = showPair(pair, analysis, valueNamed(analysis, 'frag', 'step')).frag;
  // The break on line 10 leaves only the inner loop, inside step's block.
  assert.deepEqual([...copy.matchAll(/inspectorValue = vec4\(step, 0\.0\);/g)].map((found) => lineOf(copy, found.index)), [8, 13, 15]);
});

test('the fragment output goes to gl_FragData[0] when the stage writes gl_FragData', () => {
  const frag = plainFrag.replace('gl_FragColor', 'gl_FragData[0]');
  const pair = { vert: plainVert, frag };
  const analysis = analysePair(pair);
  for (const copy of [showPair(pair, analysis, 0), showPair(pair, analysis, 1), probePair(pair, analysis)]) {
    assert.doesNotMatch(copy.frag, /gl_FragColor/);
    assert.match(copy.frag, /gl_FragData\[0\] = inspector/);
  }
  assert.match(showPair(shipped, analysePair(shipped), 0).frag, /gl_FragColor = inspectorPaint\(inspectorValue\);/);
});

test('each value is captured as a vec4, ints and bools converted to floats', () => {
  const declarations = [
    ['float', 'f', 'vec4(f, 0.0, 0.0, 0.0)'],
    ['vec2', 'v2', 'vec4(v2, 0.0, 0.0)'],
    ['vec3', 'v3', 'vec4(v3, 0.0)'],
    ['vec4', 'v4', 'v4'],
    ['int', 'i', 'vec4(float(i), 0.0, 0.0, 0.0)'],
    ['ivec2', 'i2', 'vec4(vec2(i2), 0.0, 0.0)'],
    ['ivec4', 'i4', 'vec4(i4)'],
    ['bool', 'b', 'vec4(float(b), 0.0, 0.0, 0.0)'],
    ['bvec3', 'b3', 'vec4(vec3(b3), 0.0)'],
    ['mat4', 'm', 'm[3]'],
  ];
  const frag = `#version 110
varying vec3 colour;
void main()
{
${declarations.map(([type, name]) => `    ${type} ${name} = ${type}(${type.startsWith('b') ? 'true' : '1'});`).join('\n')}
    gl_FragColor = vec4(colour, 1.0);
}
`;
  const pair = { vert: plainVert, frag };
  const analysis = analysePair(pair);
  for (const [type, name, captured] of declarations) {
    const label = type === 'mat4' ? `${name}[3]` : name;
    const show = showPair(pair, analysis, valueNamed(analysis, 'frag', label)).frag;
    assert.ok(show.includes(` inspectorValue = ${captured};`), `${type} ${name} is not captured as ${captured}`);
    const k = valueNamed(analysis, 'frag', label);
    assert.ok(probePair(pair, analysis).frag.includes(`if (inspectorSlot == ${k}) inspectorValue = ${captured};`), `${type} ${name} in the probe`);
  }
});

test('the probe captures values[k] for slot k in its own stage, and the normal for slot -1', () => {
  const analysis = analysePair(shipped);
  const probe = probePair(shipped, analysis);
  const fragValues = analysis.values.filter((value) => value.stage === 'frag').length;
  analysis.values.forEach((value, k) => {
    const target = value.stage === 'frag' ? 'inspectorValue' : 'inspectorFromVertex';
    const [own, other] = value.stage === 'frag' ? [probe.frag, probe.vert] : [probe.vert, probe.frag];
    assert.ok(new RegExp(`if \\(inspectorSlot == ${k}\\) ${target} = [^;]*\\b${value.name}\\b`).test(own), `slot ${k}, ${value.stage} ${value.name}`);
    assert.ok(!other.includes(`inspectorSlot == ${k})`), `slot ${k} is captured in both stages`);
  });
  assert.match(probe.vert, /void main\(\)\n\{ inspectorFromVertex = vec4\(gl_Normal, 1\.0\);/);
  assert.ok(probe.frag.includes(`gl_FragColor = inspectorSlot >= 0 && inspectorSlot < ${fragValues} ? inspectorValue : inspectorFromVertex;`));
  for (const stage of ['vert', 'frag'])
    assert.equal(count(probe[stage], 'uniform highp int inspectorSlot;'), 1, stage);
  assert.doesNotMatch(probe.frag, /inspectorScale|inspectorPaint/);
});

test('showPair and probePair give the same copies for an analysis that has been copied', () => {
  const analysis = analysePair(returning);
  const copied = structuredClone(analysis);
  assert.deepEqual(probePair(returning, copied), probePair(returning, analysis));
  analysis.values.forEach((_, index) => assert.deepEqual(showPair(returning, copied, index), showPair(returning, analysis, index)));
});

// ---------------------------------------------------------------------
// The copies: compiled

const tricky = {
  'returns in main': returning,
  'gl_FragData': { vert: plainVert, frag: plainFrag.replace('gl_FragColor', 'gl_FragData[0]') },
  'values in nested blocks and loops, matrices, ints and bools': {
    vert: `#version 110
varying vec3 colour;
void main()
{
    mat4 place = mat4(1.0);
    vec3 n = gl_Normal;
    for (int i = 0; i < 2; i++) {
        mat3 turn = mat3(place);
        n = turn * n;
        if (n.x > 2.0) break;
    }
    {
        ivec3 cell = ivec3(n * 4.0);
        bvec2 flags = bvec2(cell.x > 0, cell.y > 0);
        colour = vec3(flags.x ? 1.0 : 0.0, float(cell.y), 0.0);
    }
    gl_Position = place * ftransform();
}
`,
    frag: `#version 110
#extension GL_OES_standard_derivatives : enable
varying vec3 colour;
void main()
{
    mat2 turn = mat2(0.0, 1.0, -1.0, 0.0);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 3; i++) {
        vec3 step = colour * float(i);
        if (step.x > 0.5) break;
        sum += step;
        if (sum.y > 1.0) continue;
        int whole = int(sum.x);
        bool bright = sum.z > 0.5;
    }
    if (sum.x > 4.0) {
        vec2 turned = turn * sum.xy;
        if (turned.x > 1.0) return;
        sum.xy = turned;
    }
    gl_FragColor = vec4(sum + dFdx(colour), 1.0);
}
`,
  },
};

test('every copy of the shipped pair compiles and links as GLSL ES 1.00 behind the preamble', (t) => {
  if (glslangMissing)
    return t.skip(glslangMissing);
  assertBuilds(shipped, 'the shipped pair itself');
  for (const { label, copy } of everyCopy(shipped))
    assertBuilds(copy, label);
});

test('every copy of a tricky pair compiles, links and keeps the lines', async (t) => {
  for (const [name, pair] of Object.entries(tricky))
    await t.test(name, (t) => {
      const copies = everyCopy(pair);
      for (const { label, copy } of copies)
        assertCopiesKeepThePair(pair, copy, label);
      if (glslangMissing)
        return t.skip(glslangMissing);
      assertBuilds(pair, 'the pair itself');
      for (const { label, copy } of copies)
        assertBuilds(copy, label);
    });
});

test('glslang refuses a probe whose two stages declare the slot with different precisions, as a link does', (t) => {
  // The checks above are worth something only if glslang's link compares
  // the stages as the page's driver does.
  if (glslangMissing)
    return t.skip(glslangMissing);
  const probe = probePair(shipped, analysePair(shipped));
  assert.notEqual(buildLog({ vert: probe.vert.replace('uniform highp int', 'uniform mediump int'), frag: probe.frag }), null);
});

// ---------------------------------------------------------------------
// The paint

test('the paint: a number from blue through grey to orange, a vector as levels around mid-grey, magenta for NaN and infinities', () => {
  const scale = 2;
  const mid = paintedColour([0, 0, 0, 0], 4, scale);
  assert.equal(new Set(mid.slice(0, 3)).size, 1);
  assert.equal(mid[3], 255);
  assert.deepEqual(paintedColour([scale, -10 * scale, 0, 1], 4, scale), [255, 0, mid[2], 255]);
  assert.deepEqual(paintedColour([0], 1, scale), mid, 'zero is the same grey for a number and a vector');
  assert.deepEqual(paintedColour([5 * scale], 1, scale), [...paint.above, 255]);
  assert.deepEqual(paintedColour([-5 * scale], 1, scale), [...paint.below, 255]);
  const halfUp = paintedColour([scale / 2], 1, scale);
  halfUp.slice(0, 3).forEach((level, c) =>
    assert.ok(Math.abs(level - (mid[c] + paint.above[c]) / 2) <= 1, `half way up, channel ${c}: ${level}`));
  for (const x of [-3 * scale, -scale / 4, 0, scale / 3, 7 * scale])
    assert.notDeepEqual(paintedColour([x], 1, scale).slice(0, 3), [255, 255, 255], `${x} paints the background's white`);
  assert.equal(paintedColour([scale, scale], 2, scale)[2], Math.round(255 * paint.vec2Blue));
  assert.equal(paint.vec2Blue, paint.zero, "a vec2's blue is the level of zero");
  for (const bad of [NaN, Infinity, -Infinity, 2 * paint.largest])
    for (const at of [0, 1, 2, 3])
      assert.deepEqual(paintedColour([0, 0, 0, 0].map((x, i) => (i === at ? bad : x)), 4, scale), [...paint.notANumber, 255], `${bad} at ${at}`);
  assert.deepEqual(paintedColour([1, 2, 3, NaN], 3, scale).slice(0, 3), paintedColour([1, 2, 3, 0], 3, scale).slice(0, 3), 'what is past the value is padding');
});

test("the shader's paint uses the figures the legend reads", () => {
  const analysis = analysePair(shipped);
  const frag = showPair(shipped, analysis, valueNamed(analysis, 'frag', 'nl')).frag;
  const glslColour = (text) => text.split(', ').map(Number);
  const levels = (colour) => colour.map((c) => c / 255);
  assert.equal(Number(/abs\(x\) > ([^;]+);/.exec(frag)[1]), paint.largest);
  assert.deepEqual(glslColour(/return vec4\(vec3\(([^)]+)\), 1\.0\); return/.exec(frag)[1]), levels(paint.notANumber));
  // One number: from the grey of zero towards blue or orange.
  const [, zero, below, above] = /mix\(vec3\(([\d.]+)\), t < 0\.0 \? vec3\(([^)]+)\) : vec3\(([^)]+)\), abs\(t\)\)/.exec(frag);
  assert.equal(Number(zero), paint.zero);
  assert.deepEqual([glslColour(below), glslColour(above)], [levels(paint.below), levels(paint.above)]);
  assert.match(frag, /float t = clamp\(x \/ inspectorScale, -1\.0, 1\.0\)/);
  // More than one: x, y and z into red, green and blue, as levels.
  const colourFrag = showPair(shipped, analysis, valueNamed(analysis, 'frag', 'ambientColour')).frag;
  const [, vectorZero, swing] = /return ([\d.]+) \+ ([\d.]+) \* clamp\(x \/ inspectorScale, -1\.0, 1\.0\)/.exec(colourFrag);
  assert.deepEqual([Number(vectorZero), Number(swing)], [paint.zero, paint.swing]);
  assert.match(colourFrag, /vec3\(inspectorLevel\(v\.x\), inspectorLevel\(v\.y\), inspectorLevel\(v\.z\)\)/);
});

// ---------------------------------------------------------------------
// Bad input

test('bad input gives a problem sentence and no values, quickly and without throwing', (t) => {
  const mainBody = shipped.vert.slice(shipped.vert.indexOf('void main'));
  let big = shipped.vert;
  for (let i = 0; big.length < 1024 * 1024 - mainBody.length; i++)
    big += mainBody.replace('void main', `void copy${i}`);
  const lines = (...rows) => rows.join('\n');
  const cases = [
    ['an empty stage', { vert: '' }, /^emboss_mapping\.vert holds no code/],
    ['only comments', { frag: '#version 110\n// nothing yet\n/* at all */\n' }, /^emboss_mapping\.frag holds no code/],
    ['garbage', { frag: lines('#version 110', 'void main() {', '  this is not GLSL at all', '}') }, /^emboss_mapping\.frag line 3: the page's GLSL reader cannot read this line/],
    ['an unclosed brace', { vert: lines('void main() {', '  gl_Position = ftransform();') }, /^emboss_mapping\.vert line 2: /],
    ['a brace too many', { frag: lines('void main() {', '}', '}') }, /^emboss_mapping\.frag line 3: /],
    ['no main', { frag: lines('varying vec3 colour;', 'void paint() { gl_FragColor = vec4(colour, 1.0); }') }, /^emboss_mapping\.frag has no main function/],
    ['only a prototype of main', { frag: 'void main();' }, /^emboss_mapping\.frag has no main function/],
    ['binary bytes', { vert: String.fromCharCode(...Array.from({ length: 4096 }, (_, i) => (i * 7919) % 256)) }, /^emboss_mapping\.vert/],
    ['NUL bytes in main', { frag: 'void main() {\0\0}' }, /^emboss_mapping\.frag line 1: /],
    ['a 1 MB stage', { vert: big }, /^emboss_mapping\.vert has \d+ characters of code besides its comments/],
    ['a stage longer than the page takes', { frag: ' '.repeat(1024 * 1024 + 1) }, /^emboss_mapping\.frag is longer than the page takes/],
    ['brackets nested too deeply', { frag: `void main() { float x = ${'('.repeat(3000)}1.0${')'.repeat(3000)}; }` }, /^emboss_mapping\.frag is nested too deeply/],
    ['a 1 MB bracket', { frag: `void main() { float x = ${'('.repeat(1024 * 1024 - 40)}` }, /^emboss_mapping\.frag has \d+ characters of code/],
    ['a name the parser trips on', { frag: lines('varying vec3 colour;', 'void main() {', '  float toString = 1.0;', '  gl_FragColor = vec4(colour, toString);', '}') }, /^emboss_mapping\.frag line 3 uses the name toString/],
  ];
  const slowest = { label: '', ms: 0 };
  for (const [label, stages, problem] of cases) {
    const pair = { vert: stages.vert ?? plainVert, frag: stages.frag ?? plainFrag };
    const start = performance.now();
    const analysis = analysePair(pair);
    const ms = performance.now() - start;
    t.diagnostic(`${label}: ${ms.toFixed(0)} ms`);
    if (ms > slowest.ms)
      Object.assign(slowest, { label, ms });
    assert.match(analysis.problem ?? '', problem, label);
    assert.match(analysis.problem, /\.$/, `${label}: not a sentence`);
    assert.deepEqual([analysis.values, analysis.left], [[], []], label);
  }
  for (const notAPair of [undefined, null, 'text', {}, { vert: 1, frag: 2 }, { vert: plainVert }])
    assert.match(analysePair(notAPair).problem, /^There is no pair of shader texts to read/, String(JSON.stringify(notAPair)));
  t.diagnostic(`slowest bad input: ${slowest.label}, ${slowest.ms.toFixed(0)} ms`);
});

// A random number generator with a seed, so that a failure can be replayed.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

test('damaged copies of the shipped pair never throw, and what can be read still only gets text inserted', (t) => {
  const next = random(20261219);
  const pick = (n) => Math.floor(next() * n);
  const pieces = ['{', '}', '(', ')', ';', '#', '/*', '*/', '//', '\n', 'return;', 'float x = 1.0;', 'vec3', 'inspectorValue', ' '];
  let read = 0;
  for (let round = 0; round < 60; round++) {
    const pair = { ...shipped };
    const stage = round % 2 ? 'vert' : 'frag';
    let text = pair[stage];
    for (let edit = 0; edit <= pick(3); edit++) {
      const at = pick(text.length);
      text = next() < 0.5 ? text.slice(0, at) + pieces[pick(pieces.length)] + text.slice(at) : text.slice(0, at) + text.slice(at + 1 + pick(20));
    }
    pair[stage] = text;
    const analysis = analysePair(pair);
    assert.equal(typeof (analysis.problem ?? ''), 'string');
    if (analysis.problem)
      continue;
    read++;
    const copies = [probePair(pair, analysis)];
    if (analysis.values.length)
      copies.push(showPair(pair, analysis, pick(analysis.values.length)));
    for (const copy of copies)
      assertCopiesKeepThePair(pair, copy, `round ${round}`);
  }
  t.diagnostic(`${read} of 60 damaged pairs could still be read`);
  assert.ok(read > 0, 'no damaged pair could be read: the rounds test only the problems');
});
