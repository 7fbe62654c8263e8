// The page's own jobs around the game: the canvas sharp at the browser's
// zooms, a message that names a file that failed to load, offline play from
// the page's service worker, the mute for the visit, full screen.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { facts, gamefacts, pagedir, serve, browser, open, sleep, waitfor, which } = require('../harness/page.js');
const { check, within } = require('../harness/checks.js');

let b, site;
test.before(async () => { b = await browser(); site = await serve(pagedir); });
test.after(async () => { await b.close(); site.stop(); });

// What the screen shows, device pixel by device pixel (ImageMagick reads the
// screenshot), against the canvas's own pixels: at a whole step k every game
// pixel is a k x k square of device pixels of its colour, none cut or doubled.
const [ww, wh] = [gamefacts.windoww, gamefacts.windowh];
for (const dpr of [1.25, 1.5, 2]) {
  test(`at ${dpr} device pixels a CSS pixel every game pixel covers the same square of device pixels`, async () => {
    const game = await open(b, site.url, facts.web_quiet_seed);
    await game.page.setViewport({ width: 1024, height: 768, deviceScaleFactor: dpr });
    await game.ok();
    await game.frames(30);
    const r = await game.look(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.left * devicePixelRatio, y: r.top * devicePixelRatio, w: r.width * devicePixelRatio,
        h: r.height * devicePixelRatio, dpr: devicePixelRatio };
    });
    assert.strictEqual(r.dpr, dpr);
    const k = Math.round(r.w / ww);
    assert.ok(k >= 1 && Math.abs(r.w - ww * k) < 0.02 && Math.abs(r.h - wh * k) < 0.02,
      `the canvas is ${r.w}x${r.h} device pixels`);
    assert.ok((k + 1) * ww > 1024 * dpr - 16 * dpr || (k + 1) * wh > 768 * dpr - 80 * dpr,
      `a step of ${k + 1} fits too`);
    const png = await game.page.screenshot({ type: 'png' });
    const [sw, sh] = [Math.round(1024 * dpr), Math.round(768 * dpr)];
    const shot = execFileSync('convert', ['png:-', '-depth', '8', 'rgba:-'], { input: png, maxBuffer: 1 << 26 });
    assert.strictEqual(shot.length, sw * sh * 4, 'the screenshot is not of the device pixels');
    const game8 = Buffer.from(await game.pixels());
    const x0 = Math.round(r.x), y0 = Math.round(r.y);
    let wrong = 0, first = '';
    for (let y = 0; y < wh * k; y++)
      for (let x = 0; x < ww * k; x++) {
        const s = ((y0 + y) * sw + x0 + x) * 4, g = (Math.floor(y / k) * ww + Math.floor(x / k)) * 4;
        if (shot[s] !== game8[g] || shot[s + 1] !== game8[g + 1] || shot[s + 2] !== game8[g + 2]) {
          if (!wrong++) first = `(${x}, ${y})`;
        }
      }
    assert.strictEqual(wrong, 0, `${wrong} device pixels not their game pixel's colour, first at ${first} (step ${k})`);
    await game.page.close();
  });
}

// Each of the page's files refused in each way a server or the line refuses
// it: missing (404), a page of the server's own in its place (200,
// text/html), the network gone. The page says which file and why, offers
// "Try again", and that loads the page again. (Each in a browser context of
// its own, where no service worker answers: these are the server's answers.)
const refusals = [
  ['missing', (r) => r.respond({ status: 404, contentType: 'text/plain', body: 'nothing here' }), /the server answered 404/],
  ['a web page in its place', (r) => r.respond({ status: 200, contentType: 'text/html', body: '<!doctype html><p>Welcome!</p>' }),
    /the server sent a web page \(text\/html\) in its place/],
  ['the network gone', (r) => r.abort('internetdisconnected'), /the network is gone/],
];
for (const file of ['controls.js', 'game.js', 'game.wasm', 'game.data']) {
  test(`${file} that fails to load, each way: the page says which and why, with "Try again"`, async () => {
    for (const [how, refuse, why] of refusals) {
      let refused = 0;
      const fresh = await b.createBrowserContext();
      const game = await open(fresh, site.url, facts.web_quiet_seed, true, { welcome: false, before: async (page) => {
        await page.setRequestInterception(true);
        page.on('request', (r) => {
          if (new URL(r.url()).pathname === '/' + file) { refused++; refuse(r); } else r.continue();
        });
      } });
      assert.ok(await waitfor(game.look, () => !!document.querySelector('#status button')), `${file}, ${how}: no message`);
      const said = await game.status();
      assert.ok(said.startsWith(file + ' could not be loaded'), `${file}, ${how}: "${said}"`);
      assert.match(said, why, `${file}, ${how}`);
      assert.match(said, /Try again$/);
      assert.ok(!(await game.dialogopen()), `${file}, ${how}: the game started`);
      const before = refused;
      await Promise.all([game.page.waitForNavigation(), game.press('#status button')]);
      assert.ok(await waitfor(game.look, () => !!document.querySelector('#status button')), `${file}, ${how}: tried again`);
      assert.ok(refused > before, `${file}, ${how}: "Try again" did not ask again`);
      await fresh.close();
    }
  });
}

// Opened from its folder: chromium refuses the page's files there; the page
// says so, and how to serve it. Firefox reads them, and the page plays.
test('opened from file:// the page plays, or where the browser refuses, says how to play it from a static server', async () => {
  const game = await open(b, 'file://' + pagedir + '/', facts.web_quiet_seed, true, { welcome: false });
  if (which === 'firefox') {
    assert.ok(await waitfor(game.look, () => !!document.querySelector('dialog[open]')), 'no welcome box: ' +
      await game.status());
    await game.ok();
    await game.frames(5);
    const shown = await game.shot();
    await game.frames(5);
    assert.notStrictEqual(await game.shot(), shown, 'from a folder, the game does not play');
    assert.deepStrictEqual(game.errors, []);
  } else {
    assert.ok(await waitfor(game.look, () => !!document.querySelector('#status button')), 'no message');
    const said = await game.status();
    assert.match(said, /from a folder \(file:\/\/\)/);
    assert.match(said, /python3 -m http\.server/);
  }
  await game.page.close();
});

// A copy of the page's folder, served on a port of its own (an origin of its
// own: its own service worker and cache).
function copypage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gobbledot-page-'));
  for (const f of fs.readdirSync(pagedir)) fs.copyFileSync(path.join(pagedir, f), path.join(dir, f));
  return dir;
}

// Played once, the page plays again with the server gone (its service
// worker's copies); with the server back and a newer build on it, the page
// is the newer one.
test('played once, the page plays again offline, and takes a newer build once there', async () => {
  const dir = copypage();
  let server = await serve(dir);
  const port = new URL(server.url).port;
  try {
    const game = await open(b, server.url, facts.web_quiet_seed);
    // Its worker took the page and keeps a copy of every file the page loaded.
    assert.ok(await waitfor(game.look, async () => {
      const r = await navigator.serviceWorker.getRegistration();
      const loaded = performance.getEntriesByType('resource').map((e) => e.name)
        .filter((u) => new URL(u).origin === location.origin);
      const kept = await Promise.all([location.href, ...loaded].map((u) => caches.match(u)));
      return !!(r && r.active && navigator.serviceWorker.controller) && kept.every((k) => k);
    }), 'no service worker took the page, or it kept not every file');
    server.stop();
    await sleep(200);
    await game.page.reload();
    assert.ok(await waitfor(game.look, () => !!document.querySelector('dialog[open]')),
      'offline: ' + await game.status());
    await game.ok();
    await game.frames(5);
    const shown = await game.shot();
    await game.frames(5);
    assert.notStrictEqual(await game.shot(), shown, 'offline, the game does not play');
    assert.deepStrictEqual(game.errors, []);
    // A newer build on the server, on the same port.
    // A server gives a file's date in whole seconds (Last-Modified), and
    // answers "not modified" to a copy of the same second: the newer build is
    // dated two seconds after the first, as any build made after a page was
    // played is (made within the same second, it was taken for the old one).
    const index = path.join(dir, 'index.html'), first = fs.statSync(index).mtimeMs / 1000;
    const html = fs.readFileSync(index, 'utf8');
    fs.writeFileSync(index, html.replace('<title>Gobbledot</title>', '<title>Gobbledot, newer</title>'));
    fs.utimesSync(index, first + 2, first + 2);
    server = await serve(dir, { port });
    await game.page.reload();
    assert.ok(await waitfor(game.look, () => document.title === 'Gobbledot, newer'), 'the older build stayed');
    await game.page.close();
  } finally {
    server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The manifest names the game and its icon, which is the game's own at its sizes.
test('the web app manifest names the game and an icon the page serves', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed);
  const m = await game.look(async () => {
    const href = document.querySelector('link[rel=manifest]').href;
    const m = await (await fetch(href)).json();
    const icons = [];
    for (const i of m.icons) {
      const img = await createImageBitmap(await (await fetch(new URL(i.src, href))).blob());
      icons.push({ sizes: i.sizes, got: img.width + 'x' + img.height });
    }
    return { name: m.name, start: m.start_url, display: m.display, icons };
  });
  assert.strictEqual(m.name, 'Gobbledot');
  assert.ok(m.icons.some((i) => i.sizes === '192x192') && m.icons.some((i) => i.sizes === '512x512'));
  for (const i of m.icons) assert.strictEqual(i.got, i.sizes);
  await game.page.close();
});

// The page's audio output running (the newest of its audio contexts).
const running = () => window.__test.contexts.filter((c) => c.state !== 'closed').pop()?.state === 'running';

// Mute: the page's audio suspended (its clock stands still), kept over a
// reload of the same tab (the visit), not in a new tab.
test('the mute button silences the page for the visit', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed, false);
  await game.ok();
  // Firefox may take a second or more to start the audio after the click.
  assert.ok(await waitfor(game.look, running, 10000), 'the page\'s audio does not run');
  assert.ok((await game.peak(500)) > 0.05, 'no song');
  await game.press('#mute');
  await sleep(300);
  const [a] = await game.audio();
  await sleep(500);
  const [c] = await game.audio();
  assert.strictEqual(c.state, 'suspended', 'muted, the audio runs');
  assert.ok(c.time - a.time < 0.05, 'muted, the audio played on');
  assert.strictEqual(await game.look(() => document.getElementById('mute').getAttribute('aria-pressed')), 'true');
  await game.page.reload();
  assert.ok(await waitfor(game.look, () => !!document.querySelector('dialog[open]')));
  await game.ok();
  await sleep(300);
  assert.strictEqual((await game.audio())[0].state, 'suspended', 'the mute did not last the reload');
  await game.press('#mute');
  assert.ok(await waitfor(game.look, running, 10000), 'unmuted, the page\'s audio does not run');
  assert.ok((await game.peak(1000)) > 0.05, 'unmuted, silent');
  await game.press('#mute');
  await game.page.close();
  const other = await open(b, site.url, facts.web_quiet_seed, false);
  await other.ok();
  assert.ok(await waitfor(other.look, running, 10000), 'a new tab\'s audio does not run');
  assert.ok((await other.peak(1000)) > 0.05, 'a new tab is muted');
  await other.page.close();
});

// Muted at once after OK, while the audio is still starting (Firefox takes up
// to a second or two after the click): it never plays.
test('muted as its audio starts, the page stays silent', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed, false);
  await game.ok();
  await game.press('#mute');
  await sleep(2500);
  // Its clock stands still (an analyser of a suspended audio keeps showing
  // the last it heard, so the peak says nothing here).
  const states = await game.audio();
  assert.ok(states.every((c) => c.state === 'suspended'), `muted, the audio is ${JSON.stringify(states)}`);
  await sleep(500);
  const later = await game.audio();
  const played = later[0].time - states[0].time;
  check(within(played, '<', 0.05), `muted, the audio played ${played} s on`);
  await game.press('#mute');
  await game.page.close();
});

// The full-screen button puts the canvas and its controls in full screen.
test('the full-screen button shows the canvas and controls full screen', async () => {
  const game = await open(b, site.url, facts.web_quiet_seed);
  await game.ok();
  await game.press('#fullscreen');
  assert.ok(await waitfor(game.look, () => document.fullscreenElement?.id === 'play', 3000), 'not full screen');
  assert.ok(await game.look(() => document.getElementById('play').contains(document.getElementById('screen'))));
  await game.press('#fullscreen');
  assert.ok(await waitfor(game.look, () => !document.fullscreenElement, 3000), 'still full screen');
  await game.page.close();
});
