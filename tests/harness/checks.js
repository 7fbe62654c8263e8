// lib.sh's check, within and fail for the web page's tests (node:test): the
// same words and meaning, but for where a miss ends: a node:test case is the
// unit that passes or fails, so a miss ends the case, and the next case runs.
'use strict';
const assert = require('node:assert');

// fail(what): the case fails now.
function fail(what) {
  assert.fail(what);
}

// check(ok, what): "ok: what" in the log when it holds; else the case fails.
function check(ok, what) {
  if (!ok) fail(what);
  console.log(`ok: ${what}`);
}

// within(a, op, b): the numbers stand so (op one of < <= > >= == !=).
function within(a, op, b) {
  const ops = { '<': a < b, '<=': a <= b, '>': a > b, '>=': a >= b, '==': a === b, '!=': a !== b };
  if (!(op in ops)) fail(`within: no such comparison: ${op}`);
  return typeof a === 'number' && typeof b === 'number' && !Number.isNaN(a) && !Number.isNaN(b) && ops[op];
}

module.exports = { check, within, fail };
