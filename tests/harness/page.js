// The web page's tests: the game's page served by python3 -m http.server from
// its folder and played in Debian's chromium through puppeteer-core, as a
// player meets it: keys held down and let go, the OK button clicked.
//   The page's wall clock stands at a second the test chooses: the game's
// seed is time(). A driven page's clock (performance.now) also stands still
// but for the animation frames the test runs itself (frames(n)), each a 60th
// of a second later: the same clock and keys give the same frames.
//   tap() hears the page's audio: an AnalyserNode beside every node the page
// connects to its audio output.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require(require.resolve('puppeteer-core', { paths: [path.join(__dirname, '../web')] }));

const top = path.resolve(__dirname, '../..');
// The facts every test agrees on (facts.sh), and the game's own (facts.js).
const { facts, gamefacts } = require('./facts.js');
const pagedir = process.env.GOBBLEDOT_PAGE || path.join(top, 'build-web/game/page');
const welcome = gamefacts.welcometext;

// A static file server of the folder, on a free port or the one given. With
// { gzip: true }, every file is sent gzipped (gzip -9) to a browser that takes
// it, as a web host set up for it sends it: node's own server, for the
// benchmarks.
async function serve(dir, { port = 0, gzip = false } = {}) {
  if (gzip) return servegzip(dir, port);
  const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', String(port)],
    { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  const bound = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (d) => {
      said += d;
      const m = /port (\d+)/.exec(said);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', (code) => reject(new Error('http.server ended: ' + code)));
  });
  return { url: `http://127.0.0.1:${bound}/`, stop: () => server.kill() };
}

// Xvfb for a browser with a window (F5, Ctrl+plus and Tab reach only a
// browser's own window, as real X key presses: CDP's key events go to the
// page alone), as lib.sh's startdisplay starts it; its DISPLAY and stop().
async function desktop() {
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset',
    '-auth', '/dev/null'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let said = '';
    x.stdio[3].on('data', (d) => { said += d; if (/\n/.test(said)) resolve(':' + said.trim()); });
    x.on('exit', (code) => reject(new Error('Xvfb ended: ' + code)));
  });
  return { display, stop: () => x.kill() };
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
async function servegzip(dir, port) {
  dir = path.resolve(dir);
  const http = require('node:http');
  const zlib = require('node:zlib');
  const packed = new Map();
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/\/$/, '/index.html');
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    if (!packed.has(file)) packed.set(file, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', Vary: 'Accept-Encoding' };
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': packed.get(file).length });
      res.end(packed.get(file));
    } else {
      res.writeHead(200, headers);
      res.end(fs.readFileSync(file));
    }
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, stop: () => server.close() };
}

// The browser the cases run in: GOBBLEDOT_BROWSER=chromium (the default) or
// firefox (Debian's firefox-esr, through WebDriver BiDi). What only
// chromium's own protocol can do (its network profiles, touch) is chromium's.
const which = process.env.GOBBLEDOT_BROWSER || 'chromium';
if (!['chromium', 'firefox'].includes(which)) throw new Error(`GOBBLEDOT_BROWSER is chromium or firefox, not ${which}`);

// For a case that needs what only chromium's own protocol has:
// test(name, { skip: onlychromium('touch is emulated through CDP') }, ...).
const onlychromium = (why) => (which === 'chromium' ? false : `chromium only: ${why}`);

// The browser, headless, or (chromium) with a window on the display given.
async function browser(display) {
  if (which === 'firefox') {
    // A profile of its own each time (puppeteer makes it); Firefox needs a
    // sound server for any audio at all (tests/web/run starts one).
    return puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
      defaultViewport: { width: 800, height: 600 } });
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gobbledot-chromium-'));
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  if (display) args.push('--window-size=900,760');
  const b = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: !display, args,
    defaultViewport: display ? null : { width: 800, height: 600 },
    env: display ? { ...process.env, DISPLAY: display } : process.env });
  b.on('disconnected', () => fs.rm(profile, { recursive: true, force: true, maxRetries: 5 }, () => {}));
  return b;
}

// Set up in the page before its own script runs: what the test needs to see
// and to fix, and nothing the game asks for.
function hooks(clock, driven) {
  /* global window, performance, AudioNode, AudioDestinationNode, CanvasRenderingContext2D */
  const realnow = performance.now.bind(performance);
  const t = (window.__test = { puts: [], putat: [], keys: [], cost: [], frameid: 0, taps: [], realnow });
  // Which animation frame each canvas update falls in, and when.
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...a) {
    t.puts.push(t.frameid);
    t.putat.push(realnow());
    return put.apply(this, a);
  };
  // When each key event reached the page, before the game heard it.
  addEventListener('keydown', (e) => { if (!e.repeat) t.keys.push(realnow()); }, true);
  // Every audio context the page makes, to see whether it runs.
  t.contexts = [];
  if (window.AudioContext) {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...a) { super(...a); t.contexts.push(this); }
    };
  }
  // Every node that reaches the page's audio output is heard by an analyser too.
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (dest, ...rest) {
    if (dest instanceof AudioDestinationNode) {
      const a = this.context.createAnalyser();
      a.fftSize = 2048;
      connect.call(this, a);
      t.taps.push(a);
    }
    return connect.call(this, dest, ...rest);
  };
  // The wall clock stands at the test's second: the game's seed.
  const start = clock * 1000;
  let now = 0;
  const RealDate = Date;
  window.Date = class extends RealDate {
    constructor(...a) { if (a.length) super(...a); else super(start + now); }
    static now() { return start + now; }
  };
  if (!driven) {
    const raf = window.requestAnimationFrame.bind(window);
    t.rafs = 0;
    // Each animation frame's callbacks, numbered and timed.
    window.requestAnimationFrame = (cb) => raf((at) => {
      t.frameid = ++t.rafs;
      const from = realnow();
      cb(at);
      t.cost.push(realnow() - from);
    });
    return;
  }
  performance.now = () => now;
  let queue = [];
  window.requestAnimationFrame = (cb) => { queue.push(cb); return queue.length; };
  t.frames = (n, ms) => {
    for (let i = 0; i < n; i++) {
      now += ms;
      t.frameid++;
      const q = queue;
      queue = [];
      q.forEach((cb) => cb(now));
    }
  };
}

// A key by puppeteer's name for it; WebDriver BiDi knows the space bar only
// by the character it types.
const keyname = (k) => (which === 'firefox' && k === 'Space' ? ' ' : k);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// look(fn, ...args): fn's value, run in the page with no user gesture: in
// chromium CDP's Runtime.evaluate (userGesture false), in a browser driven
// through WebDriver BiDi its script.evaluate (userActivation false), whose
// value comes back as JSON.
function looker(page, cdp) {
  const bidi = page.browser().protocol === 'webDriverBiDi';
  return async (fn, ...args) => {
    const call = `(${fn})(...${JSON.stringify(args)})`;
    if (bidi) {
      const r = await page.mainFrame().browsingContext.defaultRealm.evaluate(
        `(async () => { const v = await ${call}; return v === undefined ? undefined : JSON.stringify(v); })()`,
        true, { userActivation: false, resultOwnership: 'none' });
      if (r.type === 'exception') throw new Error('in the page: ' + r.exceptionDetails.text);
      return r.result.type === 'string' ? JSON.parse(r.result.value) : undefined;
    }
    const r = await cdp.send('Runtime.evaluate', { expression: call,
      awaitPromise: true, returnByValue: true, userGesture: false });
    if (r.exceptionDetails)
      throw new Error('in the page: ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  };
}

// Until look(fn) is true, or ms have gone by: whether it was.
async function waitfor(look, fn, ms = 20000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(50))
    if (await look(fn).catch(() => false)) return true;
  return false;
}

// The game's page, loaded, its welcome dialog open. clock: seconds since 1970
// the page's wall clock stands at; driven: the page's clock and animation
// frames run only by frames(), else the page's own. how: a phone of
// puppeteer's KnownDevices the page is shown on (its screen, touch: the OK
// is tapped), or { device, welcome: false (not waited for), before(page):
// what the caller sets up before the page is loaded (the benchmarks'
// network), wait: how long the welcome box may take to open }.
async function open(b, url, clock, driven = true, how = {}) {
  const { device = null, welcome = true, before = null, wait = 20000 } =
    typeof how === 'string' ? { device: how } : how;
  const page = await b.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (device) await page.emulate(puppeteer.KnownDevices[device]);
  if (before) await before(page);
  await page.evaluateOnNewDocument(hooks, clock, driven);
  // CDP, for the looks and the touches, where the browser is chromium.
  const cdp = page.browser().protocol === 'cdp' ? await page.createCDPSession() : null;
  const look = looker(page, cdp);
  await page.goto(url + 'index.html');
  if (welcome && wait && !(await waitfor(look, () => !!document.querySelector('dialog[open]'), wait)))
    throw new Error('no welcome box: ' + await look(() => document.getElementById('status').textContent));
  // The middle of an element, in CSS pixels of the page's viewport.
  const middle = async (selector) => {
    const r = await look((s) => {
      const e = document.querySelector(s);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, selector);
    if (!r) throw new Error('no ' + selector);
    return r;
  };
  const game = {
    page, errors, look, middle, cdp,
    // The fingers on the screen from now, each { id, x, y } in CSS pixels,
    // as CDP's touch events: a finger new to the list goes down, one left out
    // is lifted, the others move to where they are named.
    fingers: async (points) => {
      const was = game.touching || [];
      const lifted = was.filter((q) => !points.some((p) => p.id === q.id));
      // CDP's touchEnd lifts the fingers it names (all, when it names none).
      if (lifted.length) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd',
        touchPoints: points.length ? lifted : [] });
      if (points.length) await cdp.send('Input.dispatchTouchEvent', { touchPoints: points,
        type: points.some((p) => !was.some((q) => q.id === p.id)) ? 'touchStart' : 'touchMove' });
      game.touching = points;
      await sleep(20);
    },
    // A finger on the middle of a control, its id.
    finger: async (selector, id) => ({ id, ...(await middle(selector)) }),
    text: () => look(() => document.getElementById('text').textContent),
    status: () => look(() => document.getElementById('status').textContent),
    dialogopen: () => look(() => document.querySelector('dialog').open),
    // A button pressed as a player does: clicked, or on a phone tapped.
    press: async (selector) => {
      const m = await middle(selector);
      if (device) await page.touchscreen.tap(m.x, m.y);
      else await page.mouse.click(m.x, m.y);
    },
    // OK pressed; the game runs on to its first wait.
    ok: async () => { await game.press('#ok'); await sleep(100); },
    // n animation frames, each ms later than the last (by default a 60th of a
    // second; 0 holds the library's timers, and so the song, still).
    frames: async (n, ms = 1000 / 60) => { await look((k, m) => window.__test.frames(k, m), n, ms); },
    // Frames a 60th of a second apart, the page running for 5 ms between
    // them, until test() holds or 10 s have gone by; whether it held. What
    // sleeps in the game (the sound's fade as it ends) wakes on the page's
    // timers as well as on its clock, so how many frames that takes depends
    // on how soon the machine runs them.
    until: async (test) => {
      for (const end = Date.now() + 10000; Date.now() < end;) {
        if (await test()) return true;
        await look(() => window.__test.frames(1, 1000 / 60));
        await sleep(5);
      }
      return test();
    },
    // The canvas's pixels as RGBA bytes, or a region of them.
    pixels: (x = 0, y = 0, w = gamefacts.windoww, h = gamefacts.windowh) => look((x, y, w, h) =>
      Array.from(document.getElementById('screen').getContext('2d').getImageData(x, y, w, h).data), x, y, w, h),
    // A digest of the whole canvas, for comparing frames.
    shot: () => look(async (w, h) => {
      const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, w, h).data;
      const sum = new Uint8Array(await crypto.subtle.digest('SHA-1', data));
      return Array.from(sum, (v) => v.toString(16).padStart(2, '0')).join('');
    }, gamefacts.windoww, gamefacts.windowh),
    // The state of each audio context of the page not closed, and its clock
    // (s), the newest first: the sound driver makes its audio afresh at the
    // first OK and closes the one before.
    audio: () => look(() => window.__test.contexts.filter((c) => c.state !== 'closed').reverse()
      .map((c) => ({ state: c.state, time: c.currentTime }))),
    down: async (k) => { await page.keyboard.down(keyname(k)); await sleep(20); },
    up: async (k) => { await page.keyboard.up(keyname(k)); await sleep(20); },
    // The loudest sample the page's audio output gave in the last ms.
    peak: async (ms) => look(async (ms) => {
      const taps = window.__test.taps, buf = new Float32Array(2048);
      let peak = 0;
      const now = window.__test.realnow;
      for (const end = now() + ms; now() < end;) {
        for (const a of taps) {
          a.getFloatTimeDomainData(buf);
          for (const v of buf) peak = Math.max(peak, Math.abs(v));
        }
        await new Promise((r) => setTimeout(r, 20));
      }
      return peak;
    }, ms),
  };
  return game;
}

// The hero's sprite as it stands at the start of a game (its top-left at the
// middle of the window), to be looked for elsewhere.
async function heroat(game, x, y, sprite) {
  const here = await game.pixels(x, y, 20, 20);
  return here.every((v, i) => v === sprite[i]);
}

module.exports = { facts, gamefacts, pagedir, welcome, serve, desktop, browser, open, heroat, sleep, waitfor, top,
  puppeteer, which, onlychromium };
