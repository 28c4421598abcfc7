// The values a student can look at in the lab's shader pair, and the
// copies of the pair that show them. analysePair reads the two stages with
// a GLSL parser and lists the named values: the varyings and the locals of
// main, a matrix as its columns. showPair makes a copy of the pair whose
// picture paints one of them as colour; probePair makes a copy that outputs
// any of them, raw, chosen by a uniform, so that the page can read exact
// numbers back. A copy only ever inserts text, never a newline, so every
// line keeps its number and a driver's log about the copy names the
// student's own lines. This module only writes text: the C++ side compiles
// the copies, draws them and reads the pixels back, and the inspector's
// controls live in web/inspector.js. It touches no page, window or Module,
// so node runs it as it is.
import { parse } from '@shaderfrog/glsl-parser/index.js';

import { phrase } from './phrase.js';
import { pairFiles } from './program.js';
import { maxStageBytes, samePair } from './saved.js';

const stages = {
  vert: { file: pairFiles.vert, parserStage: 'vertex' },
  frag: { file: pairFiles.frag, parserStage: 'fragment' },
};

// The page sets these uniforms by name, so they cannot move aside for a
// student's name the way the page's other names do.
export const uniformNames = { scale: 'inspectorScale', slot: 'inspectorSlot' };

// The slot whose output is the face's normal, from which the page tells
// which face a pixel belongs to.
export const normalSlot = -1;

// The parser's time grows faster than the text (it keeps every partial
// result), and a long stage would stall the page. 8,000 characters of code,
// nine times the shipped vertex stage's, read in half a second at worst;
// past 9,000 the time climbs steeply. Comments cost it little and do not
// count.
const maxCodeCharacters = 8000;

// How the picture paints a value. A single number goes from mid-grey at 0
// towards blue (`below`) as it falls to -scale and towards orange (`above`)
// as it rises to +scale, where each is full, so that its sign reads at a
// glance and no value paints the white of the background. Of a vector,
// each of x, y and z becomes the level of red, green and blue:
// zero + swing * clamp(component / scale, -1, 1), so 0 is mid-grey and
// +-scale are full and none. A vec2 has no z; its padding 0.0 paints blue at
// the mid level, so a vec2 of zeros is grey like any other zero. Alpha is
// 1. A NaN or a number past `largest` (an infinity, as far as a driver can
// tell) in any component paints the whole pixel notANumber.
export const paint = {
  zero: 0.5,
  swing: 0.5,
  vec2Blue: 0.5,
  below: [0, 90, 230],
  above: [255, 140, 0],
  largest: 3.0e38,
  notANumber: [255, 0, 255],
};

// The colour, 0 to 255 a channel, that the picture gives a value of
// `components` numbers (`vector` holds them) at `scale`: what the shader
// computes, for the page's legend.
export function paintedColour(vector, components, scale) {
  const padded = [0, 1, 2, 3].map((i) => (i < components ? vector[i] : 0));
  if (padded.some((x) => Number.isNaN(x) || Math.abs(x) > paint.largest))
    return [...paint.notANumber, 255];
  const towards = (x) => Math.min(1, Math.max(-1, x / scale));
  if (components === 1) {
    const t = towards(padded[0]);
    const end = t < 0 ? paint.below : paint.above;
    return [...end.map((level) => Math.round(255 * paint.zero + (level - 255 * paint.zero) * Math.abs(t))), 255];
  }
  const level = (x) => Math.round(255 * (paint.zero + paint.swing * towards(x)));
  return [...padded.slice(0, 3).map(level), 255];
}

// ---------------------------------------------------------------------
// Reading the pair

// { values, left, problem }: what the student can look at, what is left
// out and why, or why the pair could not be read; the reasons and the
// problem are phrases (phrase.js), for the page's language. Never throws.
export function analysePair(pair) {
  const reading = readPair(pair);
  const analysis = { values: reading.values.map(publicValue), left: reading.left, problem: reading.problem };
  if (!reading.problem)
    readings.set(analysis, reading);
  return analysis;
}

// What analysePair learnt about each pair it read, for showPair and
// probePair, which need the places in the text as well as the listing.
const readings = new WeakMap();

function publicValue({ stage, name, label, type, declaredType, origin, line, components }) {
  return { stage, name, label, type, declaredType, origin, line, components };
}

const unreadable = (problem) => ({ values: [], left: [], problem });

function readPair(pair) {
  if (typeof pair?.vert !== 'string' || typeof pair?.frag !== 'string')
    return unreadable(phrase('values.noPair'));
  try {
    const vert = readStage('vert', pair.vert);
    if (vert.problem)
      return unreadable(vert.problem);
    const frag = readStage('frag', pair.frag);
    if (frag.problem)
      return unreadable(frag.problem);
    const clash = reservedNameProblem(vert) ?? reservedNameProblem(frag);
    if (clash)
      return unreadable(clash);
    return listPair(pair, vert, frag);
  } catch {
    // Whatever slipped past the checks above (the parser is large): the
    // page still draws the picture.
    return unreadable(phrase('values.readerFailed'));
  }
}

// The stage's tree and everything found in it, or { problem }.
function readStage(stage, text) {
  const { file, parserStage } = stages[stage];
  if (text.length > maxStageBytes)
    return { problem: phrase('values.tooLong', file) };
  const screened = screenText(text);
  const lines = lineStarts(text);
  // "emboss_mapping.frag line 12" and what is wrong there.
  const say = (offset, what) => phrase('values.atLine', file, lineAt(lines, offset), what);
  if (screened.codeCharacters > maxCodeCharacters)
    return { problem: phrase('values.tooMuchCode', file, screened.codeCharacters, maxCodeCharacters) };
  if (screened.unfollowed)
    return { problem: say(screened.unfollowed.offset, phrase('values.directive', screened.unfollowed.name)) };
  if (screened.strayHash !== null)
    return { problem: say(screened.strayHash, phrase('values.strayHash')) };
  if (screened.codeCharacters === 0)
    return { problem: phrase('values.noCode', file) };

  let ast;
  try {
    ast = parse(screened.text, { quiet: true, includeLocation: true, stage: parserStage });
  } catch (error) {
    return { problem: parseProblem(file, error, screened.text, say) };
  }
  const main = ast.program.find((node) => node.type === 'function' && node.prototype.header.name.identifier === 'main');
  if (!main)
    return { problem: phrase('values.noMain', file) };
  return { stage, text, lines, ast, main, identifiers: identifiersOf(ast), ...walkMain(stage, main, lines) };
}

function parseProblem(file, error, text, say) {
  // The package's GlslSyntaxError is compiled so that what it throws is a
  // plain Error; a syntax error is told by the place it carries.
  if (typeof error?.location?.start?.offset === 'number')
    return say(error.location.start.offset, phrase('values.unreadable'));
  // V8 and WebKit run out of stack with a RangeError, Firefox with an
  // InternalError; the parser recurses once for every bracket it is in.
  if (error instanceof RangeError || /recursion/i.test(String(error?.message)))
    return phrase('values.tooDeep', file);
  // The parser keeps names in plain objects, so a name that every object
  // already has (toString, constructor, ...) trips it.
  const found = new RegExp(`(?<![.\\w])(${objectNames.join('|')})(?!\\w)`).exec(text);
  if (found)
    return say(found.index, phrase('values.objectName', found[1]));
  return phrase('values.readerFailedOn', file);
}

const objectNames = Object.getOwnPropertyNames(Object.prototype);

// The text as the parser is given it, with the same length so that its
// offsets are the student's: comments blanked, which the parser could read
// but need not, and the directive lines that change nothing in what is
// captured (#version, #extension, #pragma, #line, a lone #). Also: the
// first directive the parser cannot follow (#define and #if change the
// text the compiler sees, and the parser does not apply them), a # that
// starts no directive, and the number of characters of code (outside
// comments and directive lines).
function screenText(text) {
  const parts = [];
  const blanked = (piece) => piece.replace(/[^\n]/g, ' ');
  let codeCharacters = 0;
  let unfollowed = null;
  let strayHash = null;
  // A directive must be the first thing on its line; comments before it
  // count as spaces, as they do for the compiler.
  let codeOnLine = false;
  const pieces = textPieces();
  for (let found = pieces.exec(text); found; found = pieces.exec(text)) {
    const [piece] = found;
    const at = found.index;
    if (piece.startsWith('//') || piece.startsWith('/*')) {
      parts.push(blanked(piece));
    } else if (piece === '#' && !codeOnLine) {
      const line = text.slice(at, endOfLine(text, at));
      // What follows the #: a directive's name, or nothing for a lone #.
      const name = /^#[ \t]*(\S*)/.exec(line)[1];
      if (['', 'version', 'extension', 'pragma', 'line'].includes(name))
        parts.push(blanked(line));
      else {
        unfollowed ??= { name, offset: at };
        parts.push(line);
      }
      pieces.lastIndex = at + line.length;
    } else {
      if (piece === '\n')
        codeOnLine = false;
      else if (!isSpaces(piece)) {
        if (piece === '#')
          strayHash ??= at;
        codeOnLine = true;
        codeCharacters += piece.length;
      }
      parts.push(piece);
    }
  }
  return { text: parts.join(''), codeCharacters, unfollowed, strayHash };
}

// The text in pieces, each a comment, a newline, a run of GLSL's other
// white space, a #, a / or a run of any other characters; together they
// cover every character. A piece, not a character, at a time: a long run
// of code is one step.
const textPieces = () => /\/\/[^\n]*|\/\*[\s\S]*?(?:\*\/|$)|\n|[ \t\r\v\f]+|#|\/|[^ \t\r\v\f\n/#]+/g;
const isSpaces = (piece) => /^[ \t\r\v\f]/.test(piece);

function endOfLine(text, from) {
  const newline = text.indexOf('\n', from);
  return newline < 0 ? text.length : newline;
}

// Lines are counted as the driver counts them: by '\n'.
function lineStarts(text) {
  const starts = [0];
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1))
    starts.push(i + 1);
  return starts;
}

function lineAt(starts, offset) {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= offset)
      low = middle;
    else
      high = middle - 1;
  }
  return low + 1;
}

// Every name the stage declares or uses, with where it first appears.
function identifiersOf(ast) {
  const found = new Map();
  for (const scope of ast.scopes)
    for (const index of [scope.bindings, scope.types, scope.functions])
      for (const [name, entry] of Object.entries(index)) {
        const offset = firstOffset(entry);
        if (!found.has(name) || offset < found.get(name))
          found.set(name, offset);
      }
  return found;
}

// A function's entry holds one entry per overload.
function firstOffset(entry) {
  const nodes = entry.references ? [entry.declaration, ...entry.references] : Object.values(entry).flatMap((overload) => [overload.declaration, ...overload.references]);
  const offsets = nodes.map((node) => node?.location?.start.offset).filter((offset) => offset !== undefined);
  return offsets.length ? Math.min(...offsets) : 0;
}

function reservedNameProblem(reading) {
  for (const name of Object.values(uniformNames))
    if (reading.identifiers.has(name))
      return phrase('values.atLine', stages[reading.stage].file, lineAt(reading.lines, reading.identifiers.get(name)),
        phrase('values.reservedName', name));
  return null;
}

// ---------------------------------------------------------------------
// Walking main

// main's locals in the order they are declared, and the places where a
// block is left early (return, break, continue). A scope is a block, or
// the stretch of a loop or switch where its own declarations are seen; each
// scope lists the locals declared in it so far, so that a way out knows
// which names it sees, and which of them hide others.
function walkMain(stage, main, lines) {
  const walk = { stage, lines, locals: [], exits: [], chain: [], breakDepth: null, continueDepth: null };
  const mainScope = { block: main.body, declared: [] };
  walkBlock(main.body, walk, mainScope);
  return { locals: walk.locals, exits: walk.exits, declaredInMain: mainScope.declared };
}

function walkBlock(block, walk, scope = { block, declared: [] }) {
  walk.chain.push(scope);
  for (const statement of block.statements) {
    if (statement.type === 'declaration_statement')
      declare(statement.declaration, walk, null);
    else
      walkStatement(statement, walk);
  }
  walk.chain.pop();
}

function walkStatement(node, walk) {
  switch (node?.type) {
    case 'compound_statement':
      return walkBlock(node, walk);
    case 'declaration_statement':
      // The whole body of an if or a loop, with no braces: its scope ends
      // with it, and there is no block end to capture it at.
      return inOwnScope(walk, () => declare(node.declaration, walk, phrase('values.braceless')));
    case 'if_statement':
      walkStatement(node.body, walk);
      return node.else?.forEach((branch) => walkStatement(branch, walk));
    case 'for_statement':
      return inLoop(walk, () => {
        if (node.init?.type === 'declarator_list')
          declare(node.init, walk, phrase('values.loopCounter'));
        walkStatement(node.body, walk);
      });
    case 'while_statement':
      return inLoop(walk, () => {
        if (node.condition?.type === 'condition_expression')
          declareCondition(node.condition, walk);
        walkStatement(node.body, walk);
      });
    case 'do_statement':
      return inLoop(walk, () => walkStatement(node.body, walk));
    case 'switch_statement':
      return inSwitch(walk, () => node.cases.forEach((label) => label.statements.forEach((statement) => {
        if (statement.type === 'declaration_statement')
          declare(statement.declaration, walk, phrase('values.inSwitch'));
        else
          walkStatement(statement, walk);
      })));
    case 'return_statement':
      return leave(node, walk, 0);
    case 'break_statement':
      return leave(node, walk, walk.breakDepth);
    case 'continue_statement':
      return leave(node, walk, walk.continueDepth);
    default:
      return undefined;
  }
}

function inOwnScope(walk, body) {
  walk.chain.push({ block: null, declared: [] });
  body();
  walk.chain.pop();
}

// A break or continue in the loop leaves every scope from the loop's own
// inwards.
function inLoop(walk, body) {
  const outer = { breakDepth: walk.breakDepth, continueDepth: walk.continueDepth };
  walk.breakDepth = walk.continueDepth = walk.chain.length;
  inOwnScope(walk, body);
  Object.assign(walk, outer);
}

function inSwitch(walk, body) {
  const outerBreak = walk.breakDepth;
  walk.breakDepth = walk.chain.length;
  inOwnScope(walk, body);
  walk.breakDepth = outerBreak;
}

// One local for each name the statement declares; `reason` says why none
// of them can be captured, when the place alone decides it.
function declare(declaration, walk, reason) {
  if (declaration.type !== 'declarator_list')
    return;
  for (const declarator of declaration.declarations)
    addLocal(walk, declarator.identifier, typeOf(declaration.specified_type, declarator.quantifier), reason);
}

function declareCondition(condition, walk) {
  addLocal(walk, condition.identifier, typeOf(condition.specified_type, null), phrase('values.loopCondition'));
}

function addLocal(walk, identifier, type, reason) {
  const depth = walk.chain.length - 1;
  const scope = walk.chain[depth];
  const local = {
    stage: walk.stage, origin: 'local', name: identifier.identifier, type,
    line: lineAt(walk.lines, identifier.location.start.offset), scope, depth, reason,
  };
  scope.declared.push(local);
  walk.locals.push(local);
}

// A way out of the blocks from `depth` inwards (0: all of main), with the
// names each open scope has declared by then.
function leave(node, walk, depth) {
  walk.exits.push({
    node,
    start: node.location.start.offset,
    end: node.semi.location.start.offset + 1,
    isReturn: node.type === 'return_statement',
    leavesFrom: depth ?? Infinity,
    scopes: walk.chain.map((scope) => ({ scope, declared: [...scope.declared] })),
  });
}

// ---------------------------------------------------------------------
// Types

const vectorTypes = {
  float: 1, vec2: 2, vec3: 3, vec4: 4,
  int: 1, ivec2: 2, ivec3: 3, ivec4: 4,
  bool: 1, bvec2: 2, bvec3: 3, bvec4: 4,
};
const matrixTypes = { mat2: 2, mat3: 3, mat4: 4 };

// What a declaration holds: its type's name as the student would read it,
// and why it cannot be captured, if it cannot.
function typeOf(specifiedType, declaratorQuantifier) {
  const specifier = specifiedType.specifier;
  const inner = specifier.specifier;
  const base = inner.type === 'keyword' ? inner.token : inner.type === 'struct' ? inner.typeName?.identifier ?? 'struct' : inner.identifier;
  const arrays = [...(specifier.quantifier ?? []), ...(declaratorQuantifier ?? [])];
  const name = base + arrays.map(() => '[]').join('');
  if (arrays.length)
    return { name, reason: phrase('values.array') };
  if (inner.type !== 'keyword')
    return { name, reason: phrase('values.structure') };
  if (/sampler|image/.test(base))
    return { name, reason: phrase('values.sampler') };
  if (base in vectorTypes || base in matrixTypes)
    return { name, reason: null };
  return { name, reason: phrase('values.otherType') };
}

// The entries a capturable variable is shown as: itself, or a matrix's
// columns.
function entriesOf(variable) {
  const { type } = variable;
  if (type.name in matrixTypes) {
    const size = matrixTypes[type.name];
    return Array.from({ length: size }, (_, column) => ({
      ...variable, label: `${variable.name}[${column}]`, type: `vec${size}`, declaredType: type.name, components: size,
    }));
  }
  return [{ ...variable, label: variable.name, type: type.name, declaredType: type.name, components: vectorTypes[type.name] }];
}

// GLSL for a value's entry as a vec4: its components first, padded with
// zeros; ints and bools (true: 1.0) converted to floats.
function asVec4(entry) {
  const size = entry.components;
  const floats = entry.type.startsWith('vec') || entry.type === 'float'
    ? entry.label
    : `${size === 1 ? 'float' : `vec${size}`}(${entry.label})`;
  return size === 4 ? floats : `vec4(${[floats, ...Array(4 - size).fill('0.0')].join(', ')})`;
}

// ---------------------------------------------------------------------
// The listing

function listPair(pair, vert, frag) {
  const values = [];
  const left = [];
  const offerOrLeave = (variable, places) => {
    const reason = variable.reason ?? variable.type.reason ?? places.reason;
    if (reason)
      left.push({ stage: variable.stage, name: variable.name, type: variable.type.name, line: variable.line, reason });
    else
      values.push(...entriesOf(variable).map((entry) => ({ ...entry, ...places, vec4: asVec4(entry) })));
  };
  for (const variable of globalsOf(frag))
    offerOrLeave(variable, variable.origin === 'varying' ? { capturedAt: [mainStart(frag)], exits: [] } : {});
  for (const local of frag.locals)
    offerOrLeave(local, localPlaces(local, frag));
  for (const local of vert.locals)
    offerOrLeave(local, localPlaces(local, vert));
  for (const variable of globalsOf(vert))
    offerOrLeave(variable, variable.origin === 'varying' ? vertexVaryingPlaces(variable, vert) : {});
  return { pair: { vert: pair.vert, frag: pair.frag }, vert, frag, values, left, problem: null, names: pageNames(vert, frag) };
}

// The stage's varyings, and the other variables declared outside any
// function that are not uniforms, attributes or constants: those are left
// out, with their reason.
function globalsOf(reading) {
  const globals = [];
  for (const node of reading.ast.program) {
    if (node.type !== 'declaration_statement' || node.declaration.type !== 'declarator_list')
      continue;
    const { specified_type: specifiedType, declarations } = node.declaration;
    const qualifiers = (specifiedType.qualifiers ?? []).map((qualifier) => qualifier.token);
    const isVarying = qualifiers.includes('varying');
    if (!isVarying && qualifiers.some((token) => ['uniform', 'attribute', 'const', 'in', 'out', 'buffer', 'shared'].includes(token)))
      continue;
    for (const declarator of declarations)
      globals.push({
        stage: reading.stage, origin: isVarying ? 'varying' : 'global', name: declarator.identifier.identifier,
        type: typeOf(specifiedType, declarator.quantifier),
        line: lineAt(reading.lines, declarator.identifier.location.start.offset),
        reason: isVarying ? null : phrase('values.notVarying'),
      });
  }
  return globals;
}

const mainStart = (reading) => reading.main.body.lb.location.start.offset + 1;
const mainEnd = (reading) => reading.main.body.rb.location.start.offset;

// A local is captured where its block ends, and where a return, break or
// continue after it leaves its block early. In a loop, the last time round
// wins.
function localPlaces(local, reading) {
  const exits = reading.exits.filter((exit) => exit.scopes[local.depth]?.declared.includes(local) && exit.leavesFrom <= local.depth);
  if (exits.some((exit) => isHiddenAt(exit, local.name, local.depth + 1)))
    return { reason: phrase('values.hiddenEarly') };
  return { capturedAt: [local.scope.block?.rb.location.start.offset], exits };
}

// A vertex varying holds what the stage passes on once main has finished:
// at main's end and at each return in it.
function vertexVaryingPlaces(varying, reading) {
  if (reading.declaredInMain.some((local) => local.name === varying.name))
    return { reason: phrase('values.hiddenAtEnd') };
  const exits = reading.exits.filter((exit) => exit.isReturn);
  if (exits.some((exit) => isHiddenAt(exit, varying.name, 0)))
    return { reason: phrase('values.hiddenAtReturn') };
  return { capturedAt: [mainEnd(reading)], exits };
}

function isHiddenAt(exit, name, fromDepth) {
  return exit.scopes.slice(fromDepth).some(({ declared }) => declared.some((local) => local.name === name));
}

// The page's own names: "inspector" and, should the student use a name
// that starts with it, a suffix that no name of the student's ends the same
// way with. The uniforms keep their names: the page sets them by name.
function pageNames(vert, frag) {
  const theirs = new Set([...vert.identifiers.keys(), ...frag.identifiers.keys()]);
  const ours = ['Value', 'FromVertex', 'Paint', 'Level', 'IsBad'];
  let suffix = '';
  if ([...theirs].some((name) => name.startsWith('inspector'))) {
    let n = 1;
    while (ours.some((word) => theirs.has(`inspector${word}_${n}`)))
      n++;
    suffix = `_${n}`;
  }
  const name = (word) => `inspector${word}${suffix}`;
  return {
    value: name('Value'), fromVertex: name('FromVertex'), paint: name('Paint'), level: name('Level'), isBad: name('IsBad'),
    ...uniformNames,
  };
}

// ---------------------------------------------------------------------
// The copies

// A copy of the pair whose picture paints analysis.values[index]. Given
// anything but the analysis of this pair, the pair itself.
export function showPair(pair, analysis, index) {
  return copyOrPair(pair, analysis, (reading) => {
    const value = reading.values[index];
    return value ? showCopy(reading, value) : null;
  });
}

// A copy of the pair that outputs, raw, values[k] when the uniform
// inspectorSlot is k, and the face's normal when it is normalSlot.
export function probePair(pair, analysis) {
  return copyOrPair(pair, analysis, probeCopy);
}

function copyOrPair(pair, analysis, makeCopy) {
  try {
    const reading = readingFor(pair, analysis);
    const copy = reading && makeCopy(reading);
    if (copy)
      return copy;
  } catch {
    // As below: the student's own pair.
  }
  return { vert: String(pair?.vert ?? ''), frag: String(pair?.frag ?? '') };
}

// The reading analysePair made, or a new one when the analysis has been
// copied (into a worker, say) or the pair has changed since.
function readingFor(pair, analysis) {
  const known = readings.get(analysis);
  if (known && samePair(known.pair, pair))
    return known;
  const reading = readPair(pair);
  return reading.problem ? null : reading;
}

// Where the text goes, in a stage: `rank` orders what goes in at the same
// place. A return's closing brace comes before what follows it, and a
// wrapped return's opening brace before what it wraps; then what main
// sets first, the captures, and last the fragment's output.
const rank = { closeWrap: 0, openWrap: 1, start: 2, capture: 3, output: 4 };

function showCopy(reading, value) {
  const { names } = reading;
  const vert = [];
  const frag = [];
  const fragDeclarations = [`uniform float ${names.scale};`];
  let shown;
  if (value.stage === 'frag') {
    // A global of the fragment stage: it keeps what was captured in a
    // block that has ended by the time main sets the output.
    fragDeclarations.push(`vec4 ${names.value} = vec4(0.0);`);
    capture(frag, value, `${names.value} = ${value.vec4};`);
    shown = names.value;
  } else {
    // A vertex-stage value reaches the picture through a varying the page
    // adds. It starts at zero, so a value whose block never runs shows as
    // zero, not as whatever the varying held.
    fragDeclarations.push(`varying vec4 ${names.fromVertex};`);
    declareBeforeMain(vert, reading.vert, [`varying vec4 ${names.fromVertex};`]);
    vert.push({ offset: mainStart(reading.vert), rank: rank.start, text: `${names.fromVertex} = vec4(0.0);` });
    capture(vert, value, `${names.fromVertex} = ${value.vec4};`);
    shown = names.fromVertex;
  }
  declareBeforeMain(frag, reading.frag, [...fragDeclarations, ...paintFunction(names, value.components)]);
  setOutput(frag, reading.frag, `${names.paint}(${shown})`);
  return { vert: insertAll(reading.vert.text, vert), frag: insertAll(reading.frag.text, frag) };
}

function probeCopy(reading) {
  const { names, values } = reading;
  const vert = [];
  const frag = [];
  const slot = `uniform highp int ${names.slot};`;
  const fromVertex = `varying vec4 ${names.fromVertex};`;
  declareBeforeMain(vert, reading.vert, [slot, fromVertex]);
  declareBeforeMain(frag, reading.frag, [slot, fromVertex, `vec4 ${names.value} = vec4(0.0);`]);
  // The one varying the page adds carries the normal unless the slot
  // chooses a vertex-stage value, which then takes its place.
  vert.push({ offset: mainStart(reading.vert), rank: rank.start, text: `${names.fromVertex} = vec4(gl_Normal, 1.0);` });
  values.forEach((value, k) => {
    const target = value.stage === 'frag' ? names.value : names.fromVertex;
    capture(value.stage === 'frag' ? frag : vert, value, `if (${names.slot} == ${k}) ${target} = ${value.vec4};`);
  });
  // The fragment values come first in the listing: slots 0 to fragValues - 1.
  const fragValues = values.filter((value) => value.stage === 'frag').length;
  setOutput(frag, reading.frag, `${names.slot} >= 0 && ${names.slot} < ${fragValues} ? ${names.value} : ${names.fromVertex}`);
  return { vert: insertAll(reading.vert.text, vert), frag: insertAll(reading.frag.text, frag) };
}

// On main's own line, just before it: no line is added, and every name
// the page declares is seen by main and only by main.
function declareBeforeMain(insertions, stageReading, declarations) {
  insertions.push({ offset: stageReading.main.location.start.offset, rank: rank.start, text: declarations.join(' ') });
}

function capture(insertions, value, statement) {
  for (const offset of value.capturedAt)
    insertions.push({ offset, rank: rank.capture, text: statement });
  for (const exit of value.exits)
    beforeExit(insertions, exit, rank.capture, statement);
}

// `return x;` becomes `{ CAPTURE return x; }`, so that `if (c) return;`
// stays one statement.
function beforeExit(insertions, exit, order, statement) {
  if (!insertions.some((insertion) => insertion.exit === exit)) {
    insertions.push({ offset: exit.start, rank: rank.openWrap, text: '{', exit });
    insertions.push({ offset: exit.end, rank: rank.closeWrap, text: '}', exit });
  }
  insertions.push({ offset: exit.start, rank: order, text: statement });
}

// The fragment's colour, where main ends and before each return in it.
// ES 1.00 refuses a shader that writes both gl_FragColor and gl_FragData,
// so a stage that writes gl_FragData gets its output there.
function setOutput(insertions, fragReading, colour) {
  const output = fragReading.identifiers.has('gl_FragData') ? 'gl_FragData[0]' : 'gl_FragColor';
  const statement = `${output} = ${colour};`;
  insertions.push({ offset: mainEnd(fragReading), rank: rank.output, text: statement });
  for (const exit of fragReading.exits.filter((exit) => exit.isReturn))
    beforeExit(insertions, exit, rank.output, statement);
}

// The GLSL of the paint described by `paint`, for a value of `components`
// numbers.
function paintFunction(names, components) {
  const colour = (levels) => `vec3(${levels.map((channel) => glslFloat(channel / 255)).join(', ')})`;
  // NaN is the one number not equal to itself. Written as !(x == x), not as
  // x != x or isnan (which ES 1.00 lacks), it is the test a compiler is
  // least likely to fold away as always false.
  const isBad = `bool ${names.isBad}(float x) { return !(x == x) || abs(x) > ${glslFloat(paint.largest)}; }`;
  const towards = `clamp(x / ${names.scale}, -1.0, 1.0)`;
  const level = components === 1
    ? `vec3 ${names.level}(float x) { float t = ${towards}; return mix(vec3(${glslFloat(paint.zero)}), t < 0.0 ? ${colour(paint.below)} : ${colour(paint.above)}, abs(t)); }`
    : `float ${names.level}(float x) { return ${glslFloat(paint.zero)} + ${glslFloat(paint.swing)} * ${towards}; }`;
  const shown = components === 1
    ? `${names.level}(v.x)`
    : `vec3(${names.level}(v.x), ${names.level}(v.y), ${names.level}(v.z))`;
  const anyBad = ['x', 'y', 'z', 'w'].map((c) => `${names.isBad}(v.${c})`).join(' || ');
  const painted = `vec4 ${names.paint}(vec4 v) { if (${anyBad}) return vec4(${colour(paint.notANumber)}, 1.0); return vec4(${shown}, 1.0); }`;
  return [isBad, level, painted];
}

// GLSL wants a point or an exponent in a float: 1.0, not 1.
function glslFloat(x) {
  const text = String(x);
  return /[.e]/.test(text) ? text : `${text}.0`;
}

// The student's text with `insertions` put in, none of it replaced. What
// goes in at one place is joined by spaces, with a space either side, so
// that it cannot run into the student's tokens.
function insertAll(text, insertions) {
  const ordered = insertions
    .map((insertion, order) => ({ ...insertion, order }))
    .sort((a, b) => a.offset - b.offset || a.rank - b.rank || a.order - b.order);
  let result = '';
  let copied = 0;
  for (let i = 0; i < ordered.length;) {
    const offset = ordered[i].offset;
    const pieces = [];
    for (; i < ordered.length && ordered[i].offset === offset; i++)
      pieces.push(ordered[i].text);
    result += `${text.slice(copied, offset)} ${pieces.join(' ')} `;
    copied = offset;
  }
  return result + text.slice(copied);
}
