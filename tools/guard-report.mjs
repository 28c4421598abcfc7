// node tools/guard-report.mjs LOG [CTEST_DIR[:CTEST_OUTPUT]...]
// Sets every time limit of the tests beside the slowest time measured for
// it. LOG holds a line "name<TAB>seconds<TAB>limit" for every guarded wait
// of a run (EMBOSS_GUARD_LOG, kept by tools/under-load.sh); each CTEST_DIR
// is a build tree whose tests' TIMEOUTs are set beside their times in its
// last CTest run (Testing/Temporary/LastTest.log), or in CTEST_OUTPUT, what
// CTest printed, where given (any later CTest call, even one that only
// lists tests, writes a new LastTest.log). Prints one row per guard and per
// test: how often it was seen, the slowest, the limit and limit / slowest;
// exits with status 1 if any limit is under 4 times its slowest.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const needed = 4;
// CTest's own limit for a test that sets none.
const ctestDefaultTimeout = 1500;

const [log, ...ctestDirs] = process.argv.slice(2);
if (!log) {
  console.error('usage: node tools/guard-report.mjs LOG [CTEST_DIR...]');
  process.exit(2);
}

// name -> { count, slowest, limit }
function addRow(rows, name, seconds, limit) {
  const row = rows.get(name) ?? { count: 0, slowest: 0, limit };
  row.count += 1;
  row.slowest = Math.max(row.slowest, seconds);
  row.limit = limit;
  rows.set(name, row);
}

function guardRows(file) {
  const rows = new Map();
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const [name, seconds, limit] = line.split('\t');
    if (limit !== undefined)
      addRow(rows, name, Number(seconds), Number(limit));
  }
  return rows;
}

function ctestTimeouts(dir) {
  const json = JSON.parse(execFileSync('ctest', ['--test-dir', dir, '--show-only=json-v1'], { encoding: 'utf8' }));
  const timeouts = new Map();
  for (const test of json.tests) {
    const timeout = (test.properties ?? []).find((p) => p.name === 'TIMEOUT');
    timeouts.set(test.name, timeout ? timeout.value : ctestDefaultTimeout);
  }
  return timeouts;
}

// LastTest.log has a block per test that opens with "N/M Testing: NAME" and
// gives "Test time =   S sec" before it closes; CTest's own output a line
// "N/M Test #K: NAME ....   Passed   S sec" per test.
function ctestTimes(text) {
  const times = [];
  let name = null;
  for (const line of text.split('\n')) {
    const printed = line.match(/^\s*\d+\/\d+ Test +#\d+: (\S+) \.+.*?([\d.]+) sec$/);
    if (printed)
      times.push([printed[1], Number(printed[2])]);
    const opened = line.match(/^\d+\/\d+ Testing: (.+)$/);
    if (opened)
      name = opened[1];
    const time = line.match(/^Test time = +([\d.]+) sec/);
    if (time && name) {
      times.push([name, Number(time[1])]);
      name = null;
    }
  }
  return times;
}

function ctestRows(argument) {
  const [dir, output] = argument.split(':');
  const text = fs.readFileSync(output ?? path.join(dir, 'Testing/Temporary/LastTest.log'), 'utf8');
  const timeouts = ctestTimeouts(dir);
  const rows = new Map();
  for (const [name, seconds] of ctestTimes(text))
    addRow(rows, `ctest ${name}`, seconds, timeouts.get(name) ?? ctestDefaultTimeout);
  return rows;
}

function print(title, rows) {
  console.log(`\n${title}`);
  console.log(`${'limit'.padEnd(64)} ${'seen'.padStart(5)} ${'slowest s'.padStart(10)} ${'limit s'.padStart(8)} ${'ratio'.padStart(7)}`);
  let short = 0;
  for (const [name, row] of [...rows].sort((a, b) => a[1].limit / a[1].slowest - b[1].limit / b[1].slowest)) {
    const ratio = row.limit / Math.max(row.slowest, 0.001);
    const flag = ratio < needed ? '  < 4x' : '';
    short += ratio < needed;
    console.log(`${name.padEnd(64)} ${String(row.count).padStart(5)} ${row.slowest.toFixed(3).padStart(10)} ` +
      `${String(row.limit).padStart(8)} ${ratio.toFixed(1).padStart(7)}${flag}`);
  }
  return short;
}

let short = print(`guarded waits in ${log}`, guardRows(log));
for (const dir of ctestDirs)
  short += print(`CTest tests of ${dir}`, ctestRows(dir));
if (short) {
  console.log(`\n${short} limit(s) under ${needed} times the slowest time seen`);
  process.exit(1);
}
