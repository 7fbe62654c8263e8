// The game in its page: the welcome dialog, held keys, game over, SPACE, ESC,
// the frame rate against the page's animation frames, a refused asset and a
// page that loses focus.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { facts, gamefacts, pagedir, welcome, serve, browser, open, heroat, sleep, waitfor } = require('../harness/page.js');
const { check, within } = require('../harness/checks.js');

let b, site;
test.before(async () => { b = await browser(); site = await serve(pagedir); });
test.after(async () => { await b.close(); site.stop(); });

// The hero at the start of a game, and where it is after n frames of a key.
const start = { x: gamefacts.windoww / 2, y: gamefacts.windowh / 2 };

test('welcome dialog, and nothing moves before its OK', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed);
  assert.strictEqual(await game.text(), welcome);
  await game.frames(1);
  const before = await game.shot();
  await game.frames(30);
  assert.deepStrictEqual(await game.shot(), before, 'the canvas changed before OK');
  assert.ok(await game.dialogopen());
  await game.ok();
  assert.ok(!(await game.dialogopen()));
  await game.frames(2);
  assert.notDeepStrictEqual(await game.shot(), before, 'no frame after OK');
  assert.deepStrictEqual(game.errors, []);
  await game.page.close();
});

// A held arrow moves the hero 3 pixels each frame.
for (const [key, dx, dy] of [['ArrowRight', 3, 0], ['ArrowLeft', -3, 0], ['ArrowUp', 0, -3], ['ArrowDown', 0, 3]]) {
  test(`held ${key} moves the hero 3 pixels a frame`, async () => {
    const game = await open(b, site.url, facts.web_quiet_seed);
    await game.ok();
    await game.frames(1);
    const sprite = await game.pixels(start.x, start.y, 20, 20);
    await game.down(key);
    for (let n = 1; n <= 10; n++) {
      await game.frames(1);
      assert.ok(await heroat(game, start.x + dx * n, start.y + dy * n, sprite), `${key}: not at step ${n}`);
    }
    await game.up(key);
    await game.frames(3);
    assert.ok(await heroat(game, start.x + dx * 10, start.y + dy * 10, sprite), `${key}: moved once let go`);
    await game.page.close();
  });
}

// The game-over lines stand where show.cpp draws them: black text on the
// white of play at the middle.
async function gameover(game) {
  const px = await game.pixels(gamefacts.gameoverx, gamefacts.gameovery, 8 * gamefacts.gameovertext.length, 8);
  let black = 0, white = 0;
  for (let i = 0; i < px.length; i += 4) {
    if (px[i] + px[i + 1] + px[i + 2] === 0) black++;
    if (px[i] + px[i + 1] + px[i + 2] === 3 * 255) white++;
  }
  // White, not only a 255 among the bytes: every pixel's alpha is 255, so
  // the black canvas before the first frame would pass for the lines too.
  return black >= 40 && white > 0;
}

// The page says the game is over, once the game's end (its sound's fade
// first) has run.
const ended = (game) => game.until(async () => /The game is over/.test(await game.status()));

test('a ball that reaches the hero ends the game; SPACE plays another; ESC ends it', async () => {
  const game = await open(b, site.url, facts.web_quick_seed);
  await game.ok();
  let frames = 0;
  while (!(await gameover(game)) && frames < 30) {
    await game.frames(1);
    frames++;
  }
  check(within(frames, '<', 30), 'a game over within 30 frames');
  // The still game-over screen: frames go by, nothing changes.
  const still = await game.shot();
  await game.frames(20);
  assert.deepStrictEqual(await game.shot(), still);
  await game.down('Space');
  await game.frames(1);
  await game.up('Space');
  await game.frames(1);
  assert.ok(!(await gameover(game)), 'SPACE: the game-over lines stay');
  // The second game of the same second is over as soon (the same seed).
  for (frames = 0; !(await gameover(game)) && frames < 30; frames++)
    await game.frames(1);
  await game.down('Escape');
  await ended(game);
  assert.match(await game.status(), /The game is over\.\s*Play again/);
  await game.up('Escape');
  assert.deepStrictEqual(game.errors, []);
  await game.page.close();
});

test('ESC in play ends the game and the page offers another', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed);
  await game.ok();
  await game.frames(5);
  await game.down('Escape');
  await ended(game);
  await game.up('Escape');
  assert.match(await game.status(), /The game is over\./);
  const last = await game.shot();
  await game.frames(5);
  assert.deepStrictEqual(await game.shot(), last, 'frames after ESC');
  await Promise.all([game.page.waitForNavigation(), game.press('#status button')]);
  assert.ok(await waitfor(game.look, () => !!document.querySelector('dialog[open]')), 'no welcome box');
  assert.strictEqual(await game.text(), welcome);
  await game.page.close();
});

test('an unfocused page lets go of the keys held', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed);
  await game.ok();
  await game.frames(1);
  const sprite = await game.pixels(start.x, start.y, 20, 20);
  await game.down('ArrowRight');
  await game.frames(4);
  assert.ok(await heroat(game, start.x + 12, start.y, sprite));
  // Another page to the front: this one loses the focus, the key still down.
  const other = await b.newPage();
  await other.bringToFront();
  await sleep(100);
  await game.frames(4);
  assert.ok(await heroat(game, start.x + 12, start.y, sprite), 'the hero moved on without focus');
  await game.page.bringToFront();
  await game.page.keyboard.up('ArrowRight');
  await other.close();
  await game.page.close();
});

// The frames the game shows against the animation frames the page gets:
// one each, never two in one, on the real clock.
test('a frame for each animation frame, never two in one', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed, false);
  await game.ok();
  await sleep(300);
  const [puts0, rafs0] = await game.look(() => [window.__test.puts.length, window.__test.rafs]);
  await sleep(3000);
  const { puts, rafs } = await game.look(() => ({ puts: window.__test.puts, rafs: window.__test.rafs }));
  const shown = puts.length - puts0, animation = rafs - rafs0;
  check(within(Math.abs(shown - animation), '<=', 0.02 * animation), `${shown} frames in ${animation} animation frames`);
  const seen = new Set();
  for (const id of puts.slice(puts0)) {
    assert.ok(!seen.has(id), `two frames in animation frame ${id}`);
    seen.add(id);
  }
  await game.page.close();
});

// A spoiled file in the page's data: its name, its folder and why, in the dialog.
test('a refused asset shows its reason in the dialog, then the game is over', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gobbledot-page-'));
  for (const f of fs.readdirSync(pagedir))
    fs.copyFileSync(path.join(pagedir, f), path.join(dir, f));
  const js = fs.readFileSync(path.join(dir, 'game.js'), 'utf8');
  const at = new RegExp('"filename":\\s*"/gobbledot/ball.bmp",\\s*"start":\\s*(\\d+)').exec(js);
  assert.ok(at, 'ball.bmp not found in the data');
  const data = fs.readFileSync(path.join(dir, 'game.data'));
  data.write('XX', Number(at[1]));  // no "BM" at its start
  fs.writeFileSync(path.join(dir, 'game.data'), data);
  const spoilt = await serve(dir);
  try {
    const game = await open(b, spoilt.url, facts.web_quiet_seed);
    assert.strictEqual(await game.text(), "Couldn't load ball.bmp from /gobbledot: not a BMP file\n");
    await game.ok();
    assert.match(await game.status(), /The game is over\./);
    await game.page.close();
  } finally {
    spoilt.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The same clock and the same keys give the same frames: the game replays.
test('the same clock and keys give the same frames twice over', async () => {
  const script = [['ArrowRight', 25], ['ArrowUp', 20], [null, 30], ['ArrowLeft', 40], ['ArrowDown', 25]];
  async function play() {
    const game = await open(b, site.url, facts.web_quiet_seed);
    await game.ok();
    const shots = [];
    for (const [key, frames] of script) {
      if (key) await game.down(key);
      for (let i = 0; i < frames; i++) {
        await game.frames(1);
        shots.push(await game.shot());
      }
      if (key) await game.up(key);
    }
    await game.page.close();
    return shots;
  }
  const first = await play(), second = await play();
  assert.strictEqual(new Set(first).size, first.length, 'a frame that did not change');
  assert.deepStrictEqual(second, first);
});

// A hidden page gets no animation frames: the game waits, and when the page
// is shown again it goes on a frame an animation frame, with no burst.
test('a hidden page holds the game still, and no burst of frames follows', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed, false);
  await game.ok();
  await sleep(300);
  const other = await b.newPage();
  await other.bringToFront();
  await sleep(300);
  const hidden = await game.look(() => document.visibilityState);
  const before = await game.look(() => window.__test.puts.length);
  await sleep(1000);
  const during = await game.look(() => window.__test.puts.length) - before;
  await game.page.bringToFront();
  await sleep(1000);
  const { puts, rafs } = await game.look(() => ({ puts: window.__test.puts, rafs: window.__test.rafs }));
  await other.close();
  assert.strictEqual(hidden, 'hidden');
  assert.strictEqual(during, 0, `${during} frames while hidden`);
  const after = puts.slice(before);
  check(within(after.length, '>', 30), `${after.length} frames once shown again`);
  assert.strictEqual(new Set(after).size, after.length, 'two frames in one animation frame after the wait');
  check(within(after.length, '<=', rafs), 'no more frames than animation frames');
  await game.page.close();
});

// What the canvas shows is what the game drew: after frames of play, every
// pixel of the game's own screen (the graphics driver's frame, 8 bits a
// pixel) through the library's palette (6 bits a channel, as the library
// widens it: v << 2 | v >> 4), against the canvas's pixels.
test('the canvas shows the game\'s screen, every pixel through its palette', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed);
  await game.ok();
  await game.down('ArrowRight');
  await game.frames(20);
  await game.up('ArrowRight');
  await game.frames(20);
  const screen = await game.look(() => {
    const s = Module.webScreen.look();
    return { w: s.w, h: s.h, depth: s.depth, pixels: Array.from(s.pixels), palette: Array.from(s.palette) };
  });
  assert.deepStrictEqual([screen.w, screen.h, screen.depth], [gamefacts.windoww, gamefacts.windowh, 8]);
  const shown = await game.pixels();
  const wide = (v) => (v << 2) | (v >> 4);
  const wrong = [];
  for (let i = 0; i < screen.w * screen.h; i++) {
    const c = screen.pixels[i] * 4, want = [wide(screen.palette[c]), wide(screen.palette[c + 1]), wide(screen.palette[c + 2]), 255];
    if (want.some((v, k) => shown[4 * i + k] !== v))
      wrong.push(i);
  }
  const where = wrong.slice(0, 3).map((i) => `(${i % gamefacts.windoww}, ${Math.floor(i / gamefacts.windoww)})`).join(' ');
  assert.ok(wrong.length === 0, `${wrong.length} pixels differ, first at ${where}`);
  assert.ok(new Set(screen.pixels).size >= 4, 'a screen of fewer than four colours');
  await game.page.close();
});
