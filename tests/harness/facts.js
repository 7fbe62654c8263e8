// The facts the web page's tests read: the harness's (facts.sh), as numbers,
// and the game's own (the block of src/gobbledot.h that begins with its
// window), as lib.sh reads them: texts with their \n, numbers reckoned.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const facts = Object.fromEntries(fs.readFileSync(path.join(__dirname, 'facts.sh'), 'utf8')
  .split('\n').filter((l) => /^[a-z0-9_]+=/.test(l)).map((l) => l.split('=')).map(([k, v]) => [k, Number(v)]));

const header = fs.readFileSync(path.join(__dirname, '../../src/gobbledot.h'), 'utf8');
const block = header.slice(header.indexOf('const int16_t windoww '));
const game = {};
for (const line of block.slice(0, block.indexOf('\n// ---')).split('\n')) {
  const m = /^const \w+ (\w+)(\[\])? = (.*);/.exec(line);
  if (!m) continue;
  game[m[1]] = m[3].startsWith('"') ? JSON.parse(m[3])
    : Function(...Object.keys(game), `return Math.trunc(${m[3]});`)(...Object.values(game));
}

module.exports = { facts, gamefacts: game };
