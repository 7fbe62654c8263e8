// The page in a chromium window on Xvfb, as on a desktop: the browser's own
// keys pressed as X keys (xdotool) reach the browser during play; a page that
// only loses the focus, or is only hidden, lets go of the keys held.
// (CDP's key events go to the page alone, never to the browser's own keys, so
// these need a window and X keys; headless chromium has neither.)
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const { facts, gamefacts, pagedir, serve, desktop, browser, open, heroat, sleep, waitfor, onlychromium } = require('../harness/page.js');

// A browser's window on the display, driven by X keys and its own windows:
// chromium's (Firefox runs headless here).
const only = onlychromium('a chromium window on Xvfb, its own keys pressed by xdotool');

let x, b, site;
test.before(async () => { if (only) return; x = await desktop(); b = await browser(x.display); site = await serve(pagedir); });
test.after(async () => { if (only) return; await b.close(); site.stop(); x.stop(); });

const xkey = (k) => execFileSync('xdotool', k.split(' ').length > 1 ? k.split(' ') : ['key', k],
  { env: { ...process.env, DISPLAY: x.display } });
const start = { x: gamefacts.windoww / 2, y: gamefacts.windowh / 2 };

test('during play F5 reloads, Ctrl+plus zooms, F11 is full screen and Tab moves the focus', { skip: only }, async () => {
  const game = await open(b, site.url, facts.web_quiet_seed);
  await game.page.bringToFront();
  await game.ok();
  await game.frames(1);
  const sprite = await game.pixels(start.x, start.y, 20, 20);
  // The game's own keys stay the game's.
  xkey('keydown Right');
  await sleep(100);
  await game.frames(1);
  xkey('keyup Right');
  await sleep(100);
  assert.ok(await heroat(game, start.x + 3, start.y, sprite), 'an X arrow did not reach the game');
  assert.strictEqual(await game.look(() => document.activeElement.id), 'screen');
  xkey('Tab');
  await sleep(300);
  assert.notStrictEqual(await game.look(() => document.activeElement.id), 'screen', 'Tab kept the focus');
  xkey('ctrl+plus');
  assert.ok(await waitfor(game.look, () => devicePixelRatio > 1.05, 3000), 'Ctrl+plus did not zoom');
  xkey('ctrl+0');
  assert.ok(await waitfor(game.look, () => devicePixelRatio === 1, 3000), 'Ctrl+0 did not zoom back');
  xkey('F11');
  assert.ok(await waitfor(game.look, () => matchMedia('(display-mode: fullscreen)').matches, 3000),
    'F11 did not make the window full screen');
  xkey('F11');
  assert.ok(await waitfor(game.look, () => !matchMedia('(display-mode: fullscreen)').matches, 3000),
    'F11 again left it full screen');
  await game.look(() => { window.before = true; });
  xkey('F5');
  assert.ok(await waitfor(game.look, () => !window.before && !!document.querySelector('dialog[open]')),
    'F5 did not reload the page');
  await game.page.close();
});

// A key held, then the page loses the focus or is hidden (each alone, as a
// record of its blur events shows): the game lets go of it, and the hero
// stands where it was. To be hidden with no blur, the page's window is not
// the one in front when the key goes down (CDP's key reaches the page all the
// same): a new tab in it then hides the page, and chromium sends no blur.
const otherwindow = async () => {
  const other = await b.createBrowserContext();
  await (await other.newPage()).bringToFront();
  await sleep(300);
  return other;
};
const away = [
  ['loses the focus alone (another window to the front)', async () => null, async () => {
    const other = await otherwindow();
    return () => other.close();
  }, { visibility: 'visible', blurs: 1 }],
  ['is hidden alone (another tab of its window to the front)', otherwindow, async () => {
    const other = await b.newPage();
    return () => other.close();
  }, { visibility: 'hidden', blurs: 0 }],
];
for (const [what, before, leave, want] of away) {
  test(`a page that ${what} lets go of the keys held`, { skip: only }, async () => {
    const game = await open(b, site.url, facts.web_quiet_seed);
    await game.page.bringToFront();
    await game.ok();
    await game.frames(1);
    const sprite = await game.pixels(start.x, start.y, 20, 20);
    const first = await before();
    await game.down('ArrowRight');
    await game.frames(4);
    assert.ok(await heroat(game, start.x + 12, start.y, sprite));
    await game.look(() => { window.blurs = 0; addEventListener('blur', () => window.blurs++); });
    const back = await leave();
    await sleep(300);
    assert.deepStrictEqual(await game.look(() => ({ visibility: document.visibilityState, blurs: window.blurs })), want);
    await game.frames(4);
    assert.ok(await heroat(game, start.x + 12, start.y, sprite), 'the hero moved on');
    await back();
    if (first) await first.close();
    await game.page.bringToFront();
    await game.page.keyboard.up('ArrowRight');
    await game.page.close();
  });
}
