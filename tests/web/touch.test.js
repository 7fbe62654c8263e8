// The page on emulated phones (puppeteer's KnownDevices, chromium's touch
// emulation), as a player with a finger meets it: the canvas on the screen,
// the controls beside or below it, each held as a key is held, two fingers at
// once, SPACE at game over; and on a desktop no controls until a first touch.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { facts, gamefacts, pagedir, serve, browser, open, heroat, sleep, onlychromium } = require('../harness/page.js');

// Phones and fingers are chromium's emulation (CDP).
const only = onlychromium('phones and touches are emulated through CDP');

let b, site;
test.before(async () => { if (only) return; b = await browser(); site = await serve(pagedir); });
test.after(async () => { if (only) return; await b.close(); site.stop(); });

const phones = ['Pixel 5', 'iPhone 13 landscape'];
const start = { x: gamefacts.windoww / 2, y: gamefacts.windowh / 2 };
const controls = { ArrowUp: 'up', ArrowLeft: 'left', ArrowRight: 'right', ArrowDown: 'down',
  Space: 'another game', Escape: 'quit' };

// Each control's box and name, the canvas's box and the viewport's size.
const layout = (game) => game.look(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; };
  return {
    view: { w: innerWidth, h: innerHeight },
    canvas: box(document.getElementById('screen')),
    controls: Array.from(document.querySelectorAll('button[data-code]'), (e) => ({
      code: e.dataset.code, tag: e.tagName, name: (e.getAttribute('aria-label') || e.textContent).trim().toLowerCase(),
      shown: getComputedStyle(e).visibility === 'visible' && e.offsetParent !== null, ...box(e),
    })),
  };
});
const apart = (a, b) => a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;

for (const phone of phones) {
  test(`${phone}: the canvas on the screen at 4:3, the controls beside it, each a button a thumb can hold`, { skip: only }, async () => {
    const game = await open(b, site.url, facts.web_quiet_seed, true, phone);
    await game.ok();
    const l = await layout(game);
    const c = l.canvas;
    assert.ok(c.x >= 0 && c.y >= 0 && c.x + c.w <= l.view.w && c.y + c.h <= l.view.h,
      `the canvas at ${JSON.stringify(c)} in ${JSON.stringify(l.view)}`);
    assert.ok(Math.abs(c.w / c.h - 4 / 3) < 0.01, `the canvas at ${c.w}x${c.h}`);
    // As large as fits: the canvas fills the room its side of the controls leaves.
    assert.ok(c.w >= 0.6 * l.view.w || c.h >= 0.6 * l.view.h, `a canvas of ${c.w}x${c.h} in ${JSON.stringify(l.view)}`);
    assert.deepStrictEqual(Object.fromEntries(l.controls.map((k) => [k.code, k.name])), controls);
    for (const k of l.controls) {
      assert.strictEqual(k.tag, 'BUTTON');
      assert.ok(k.w >= 44 && k.h >= 44, `${k.name} is ${k.w}x${k.h}`);
      assert.ok(apart(k, c), `${k.name} over the canvas`);
      assert.ok(k.x >= 0 && k.y >= 0 && k.x + k.w <= l.view.w && k.y + k.h <= l.view.h, `${k.name} off the screen`);
      assert.strictEqual(k.shown, k.code !== 'Space', `${k.name} shown: ${k.shown} in play`);
    }
    await game.page.close();
  });
}

// Each arrow held by a finger moves the hero 3 pixels a frame, and it stands
// once the finger is lifted; a finger that slides off the control lets go too.
for (const phone of phones) {
  test(`${phone}: each arrow held moves the hero 3 pixels a frame`, { skip: only }, async () => {
    for (const [code, dx, dy] of [['ArrowRight', 3, 0], ['ArrowLeft', -3, 0], ['ArrowUp', 0, -3], ['ArrowDown', 0, 3]]) {
      const game = await open(b, site.url, facts.web_quiet_seed, true, phone);
      await game.ok();
      await game.frames(1);
      const sprite = await game.pixels(start.x, start.y, 20, 20);
      const finger = await game.finger(`[data-code=${code}]`, 1);
      await game.fingers([finger]);
      for (let n = 1; n <= 5; n++) {
        await game.frames(1);
        assert.ok(await heroat(game, start.x + dx * n, start.y + dy * n, sprite), `${code}: not at step ${n}`);
      }
      await game.fingers([]);
      await game.frames(3);
      assert.ok(await heroat(game, start.x + dx * 5, start.y + dy * 5, sprite), `${code}: moved once lifted`);
      // Down again, then the finger slides off the control onto the canvas.
      await game.fingers([finger]);
      await game.frames(2);
      const canvas = await game.middle('#screen');
      await game.fingers([{ id: 1, ...canvas }]);
      await game.frames(3);
      assert.ok(await heroat(game, start.x + dx * 7, start.y + dy * 7, sprite), `${code}: moved once slid off`);
      await game.fingers([]);
      await game.page.close();
    }
  });
}

// The game moves one way a frame, right before up (world.cpp): up held, then
// right as well moves right; right lifted, up, still held, moves up again.
test('Pixel 5: two fingers at once are two keys held', { skip: only }, async () => {
  const game = await open(b, site.url, facts.web_quiet_seed, true, 'Pixel 5');
  await game.ok();
  await game.frames(1);
  const sprite = await game.pixels(start.x, start.y, 20, 20);
  const up = await game.finger('[data-code=ArrowUp]', 1), right = await game.finger('[data-code=ArrowRight]', 2);
  await game.fingers([up]);
  await game.frames(2);
  assert.ok(await heroat(game, start.x, start.y - 6, sprite), 'up alone');
  await game.fingers([up, right]);
  await game.frames(3);
  assert.ok(await heroat(game, start.x + 9, start.y - 6, sprite), 'right with up held');
  await game.fingers([up]);
  await game.frames(2);
  assert.ok(await heroat(game, start.x + 9, start.y - 12, sprite), 'up let go with right');
  await game.fingers([]);
  await game.frames(2);
  assert.ok(await heroat(game, start.x + 9, start.y - 12, sprite), 'moved with no finger');
  await game.page.close();
});

// The quick seed: a ball reaches the hero within frames, the game-over screen
// waits, and the page shows SPACE ("another game"), which starts one.
test('iPhone 13 landscape: SPACE shows at game over, and its tap plays another game', { skip: only }, async () => {
  const game = await open(b, site.url, facts.web_quick_seed, true, 'iPhone 13 landscape');
  await game.ok();
  const space = async () => (await layout(game)).controls.find((k) => k.code === 'Space').shown;
  assert.ok(!(await space()), 'SPACE in play');
  let frames = 0;
  for (; !(await space()) && frames < 40; frames++) await game.frames(1);
  assert.ok(frames < 40, 'no SPACE at game over');
  const over = await game.shot();
  await game.frames(5);
  assert.strictEqual(await game.shot(), over, 'the game-over screen moved');
  const finger = await game.finger('[data-code=Space]', 1);
  await game.fingers([finger]);
  await game.frames(2);
  await game.fingers([]);
  await game.frames(2);
  assert.notStrictEqual(await game.shot(), over, 'no new game');
  assert.ok(!(await space()), 'SPACE stays in play');
  // The quit control ends it.
  const quit = await game.finger('[data-code=Escape]', 2);
  await game.fingers([quit]);
  assert.ok(await game.until(async () => /The game is over/.test(await game.status())), 'quit did not end the game');
  await game.fingers([]);
  await game.page.close();
});

test('a desktop page shows no controls until the first touch', { skip: only }, async () => {
  const game = await open(b, site.url, facts.web_quiet_seed);
  await game.ok();
  const shown = async () => (await layout(game)).controls.filter((k) => k.shown).map((k) => k.code);
  assert.deepStrictEqual(await shown(), []);
  const before = (await layout(game)).canvas;
  await game.cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await game.fingers([{ id: 1, x: 5, y: 5 }]);
  await game.fingers([]);
  await sleep(100);
  assert.deepStrictEqual(await shown(), ['ArrowUp', 'ArrowLeft', 'ArrowRight', 'ArrowDown', 'Escape']);
  const l = await layout(game);
  for (const k of l.controls) assert.ok(apart(k, l.canvas), `${k.code} over the canvas`);
  assert.ok(l.canvas.w <= before.w, 'the canvas grew');
  await game.page.close();
});
