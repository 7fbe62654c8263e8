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
// The facts every test agrees on (facts.sh), as numbers.
const facts = Object.fromEntries(fs.readFileSync(path.join(__dirname, 'facts.sh'), 'utf8')
  .split('\n').filter((l) => /^[a-z_]+=/.test(l)).map((l) => l.split('=')).map(([k, v]) => [k, Number(v)]));
const pagedir = process.env.GOBBLEDOT_PAGE || path.join(top, 'build-web/game/page');
const welcome = 'Gobbledot v.1.0 \n\n Arrow keys move Gobbledot, Esc quits \n\n Click OK to start!';

// A static file server of the folder, on a free port. With { gzip: true },
// every file is sent gzipped (gzip -9) to a browser that takes it, as a web
// host set up for it sends it: node's own server, for the benchmarks.
async function serve(dir, { gzip = false } = {}) {
  if (gzip) return servegzip(dir);
  const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '0'],
    { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (d) => {
      said += d;
      const m = /port (\d+)/.exec(said);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', (code) => reject(new Error('http.server ended: ' + code)));
  });
  return { url: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
async function servegzip(dir) {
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
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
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

async function browser() {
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
  const b = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args,
    defaultViewport: { width: 800, height: 600 } });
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

// The game's page, loaded, its welcome dialog open. clock: seconds since 1970
// the page's wall clock stands at; driven: the page's clock and animation
// frames run only by frames(), else the page's own. before(page): what the
// caller sets up before the page loads (the benchmarks' network), and wait:
// how long the dialog may take to open, or 0 not to wait for it here (a look
// into the page while it waits is a user gesture to puppeteer, in either
// browser, and Firefox starts a page's audio at one).
async function open(b, url, clock, driven = true, { before = null, wait = 20000 } = {}) {
  const page = await b.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument(hooks, clock, driven);
  if (before) await before(page);
  await page.goto(url + 'index.html');
  if (wait) await page.waitForSelector('dialog[open]', { timeout: wait });
  const game = {
    page, errors,
    text: () => page.$eval('#text', (e) => e.textContent),
    status: () => page.$eval('#status', (e) => e.textContent),
    dialogopen: () => page.$eval('dialog', (e) => e.open),
    // OK clicked as a player does; the game runs on to its first wait.
    ok: async () => { await page.click('#ok'); await sleep(100); },
    // n animation frames, each ms later than the last (by default a 60th of a
    // second; 0 holds the library's timers, and so the song, still).
    frames: async (n, ms = 1000 / 60) => { await page.evaluate((k, m) => window.__test.frames(k, m), n, ms); },
    // Frames a 60th of a second apart, the page running for 5 ms between
    // them, until test() holds or 10 s have gone by; whether it held. What
    // sleeps in the game (the sound's fade as it ends) wakes on the page's
    // timers as well as on its clock, so how many frames that takes depends
    // on how soon the machine runs them.
    until: async (test) => {
      for (const end = Date.now() + 10000; Date.now() < end;) {
        if (await test()) return true;
        await page.evaluate(() => window.__test.frames(1, 1000 / 60));
        await sleep(5);
      }
      return test();
    },
    // The canvas's pixels as RGBA bytes, or a region of them.
    pixels: (x = 0, y = 0, w = 640, h = 480) => page.evaluate((x, y, w, h) =>
      Array.from(document.getElementById('screen').getContext('2d').getImageData(x, y, w, h).data), x, y, w, h),
    // A digest of the whole canvas, for comparing frames.
    shot: () => page.evaluate(async () => {
      const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
      const sum = new Uint8Array(await crypto.subtle.digest('SHA-1', data));
      return Array.from(sum, (v) => v.toString(16).padStart(2, '0')).join('');
    }),
    down: async (k) => { await page.keyboard.down(keyname(k)); await sleep(20); },
    up: async (k) => { await page.keyboard.up(keyname(k)); await sleep(20); },
    // The loudest sample the page's audio output gave in the last ms.
    peak: async (ms) => page.evaluate(async (ms) => {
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

module.exports = { facts, pagedir, welcome, serve, browser, open, heroat, sleep, top, puppeteer, which,
  onlychromium };
