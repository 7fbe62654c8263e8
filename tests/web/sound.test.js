// The page's sound, heard at the page's audio output: silent until the
// welcome box's OK (the page's audio starts with that click), then the song;
// the song's patches coming after OK; and an effect in the frame that plays
// it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { facts, gamefacts, pagedir, serve, browser, open, sleep, waitfor } = require('../harness/page.js');
const { check, within } = require('../harness/checks.js');

let b, site;
test.before(async () => { b = await browser(); site = await serve(pagedir); });
test.after(async () => { await b.close(); site.stop(); });

// The OK's click is what starts the audio: no look into the page is a
// gesture (page.js), so without the page's resume() on OK this fails.
test('the song is heard from the OK on, and nothing before it', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed, false);
  assert.ok((await game.peak(500)) === 0, 'sound before OK');
  const before = await game.audio();
  assert.strictEqual(before.length, 1, 'one audio context');
  assert.strictEqual(before[0].state, 'suspended', 'the audio runs before OK');
  await game.ok();
  const peak = await game.peak(2000);
  check(within(peak, '>', 0.05), `the song's peak is ${peak}`);
  assert.strictEqual((await game.audio())[0].state, 'running');
  await game.page.close();
});

// The page's audio output running (the newest of its audio contexts).
const running = () => window.__test.contexts.filter((c) => c.state !== 'closed').pop()?.state === 'running';

// Two tabs of the game: the one switched away is suspended (its audio's clock
// stands still: nothing plays), the one in front plays; switched back, the
// first plays on.
test('a hidden page is silent, and plays on when shown again; two tabs never sing at once', async () => {
  const first = await open(b, site.url, facts.web_quiet_seed, false);
  await first.ok();
  // Firefox may take a second or more to start the audio after the click.
  assert.ok(await waitfor(first.look, running, 10000), 'the first tab\'s audio does not run');
  assert.ok((await first.peak(1000)) > 0.05, 'the first tab is silent in front');
  const second = await open(b, site.url, facts.web_quiet_seed, false);
  await second.page.bringToFront();
  await second.ok();
  assert.ok(await waitfor(second.look, running, 10000), 'the second tab\'s audio does not run');
  assert.ok((await second.peak(1000)) > 0.05, 'the second tab is silent in front');
  assert.strictEqual(await first.look(() => document.visibilityState), 'hidden');
  const [a] = await first.audio();
  await sleep(1000);
  const [b2] = await first.audio();
  assert.strictEqual(b2.state, 'suspended', 'the hidden tab\'s audio runs');
  assert.ok(b2.time - a.time < 0.05, `the hidden tab played ${b2.time - a.time} s meanwhile`);
  await first.page.bringToFront();
  await sleep(300);
  assert.ok(await waitfor(first.look, running, 10000), 'the tab shown again does not run');
  assert.strictEqual((await second.audio())[0].state, 'suspended', 'the tab switched away still runs');
  assert.strictEqual((await first.audio())[0].state, 'running', 'the tab shown again stays suspended');
  assert.ok((await first.peak(1000)) > 0.05, 'the tab shown again is silent');
  await second.page.close();
  await first.page.close();
});

// On a slow line the song's patches come after the game has started: the
// song, started at OK, is silent until they are there, then heard. The
// page's request for them is held until the test lets it go. A browser
// context of its own: no service worker that earlier cases left answers for
// the page, out of the test's sight, and the page's first visit is what a new
// player meets.
test('the song is heard once its patches come, after OK', async () => {
  let held, asked;
  const requested = new Promise((resolve) => { asked = resolve; });
  const fresh = await b.createBrowserContext();
  const game = await open(fresh, site.url, facts.web_quiet_seed, false, { before: async (page) => {
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (new URL(r.url()).pathname.endsWith('/song.data')) { held = r; asked(); } else r.continue();
    });
  } });
  // The welcome box is there with the request still held: it never waited for the patches.
  assert.ok(await Promise.race([requested.then(() => true), sleep(5000).then(() => false)]),
    'the page never asked for song.data');
  await game.ok();
  assert.ok((await game.peak(1500)) === 0, 'the song heard before its patches came');
  await held.continue();
  await sleep(500);
  // The song sounds on and on; an effect (two balls meeting) only for a
  // moment: the song is heard in nearly every tenth of a second.
  const tenths = [];
  for (let i = 0; i < 20; i++) tenths.push(await game.peak(100));
  const heard = tenths.filter((v) => v > 0.01).length;
  assert.ok(heard >= 16, `the song heard in ${heard} of 20 tenths of a second once its patches came`);
  await fresh.close();
});

// The page's clock held still, so that no timer of the library runs and the
// song has not begun: in the frame where a ball reaches the hero, "ouch" is
// heard, and not before; the game-over lines follow at the next animation
// frame. Under the quiet seed the same frames stay silent.
async function heard(seed) {
  const game = await open(b, site.url, seed);
  await game.ok();
  // The page's audio output running (Firefox may take a second or more to
  // start it after the click): this case is about the frame, not the start.
  assert.ok(await waitfor(game.look, () => window.__test.taps.some((a) => a.context.state === 'running'), 10000),
    'the page\'s audio does not run');
  const frames = [];
  for (let i = 1; i <= 10; i++) {
    await game.frames(1, 0);
    await sleep(100);  // the fragments queued ahead of it played out
    const peak = await game.peak(100);
    const px = await game.pixels(gamefacts.gameoverx, gamefacts.gameovery, 8 * gamefacts.gameovertext.length, 8);
    let black = 0;
    for (let j = 0; j < px.length; j += 4)
      if (px[j] + px[j + 1] + px[j + 2] === 0) black++;
    frames.push({ peak, over: black >= 40 });
  }
  await game.page.close();
  return frames;
}

test('an effect is heard in the frame that plays it', async () => {
  const quick = await heard(facts.web_quick_seed);
  const hit = quick.findIndex((f) => f.over) - 1;
  check(within(hit, '>=', 0), 'a ball reached the hero');
  for (const [i, f] of quick.entries()) {
    if (i < hit) assert.ok(f.peak === 0, `sound in frame ${i + 1}, before the hit in ${hit + 1}`);
  }
  check(within(quick[hit].peak, '>', 0.05), `the hit in frame ${hit + 1} is heard at ${quick[hit].peak}`);
  const quiet = await heard(facts.web_quiet_seed);
  assert.deepStrictEqual(quiet.map((f) => f.peak), quiet.map(() => 0), 'sound with no effect played');
});
