// The web page's benchmarks, in Debian's chromium on localhost (bench/web.sh
// gives the sizes): time to the first frame on the canvas, what an animation
// frame costs the page (the game's frame and the canvas update), key-to-pixel
// (a key event reaching the page to the canvas update that shows its step),
// and the browser's CPU in play against an empty page running animation
// frames; before them a first visit on a mobile line, and with "sound" only
// the OK to the first sound (in either browser). Runs N rounds (default 5)
// and prints each figure's range.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { facts, pagedir, serve, browser, open, sleep, waitfor, puppeteer, which } = require('../tests/harness/page.js');
const { PredefinedNetworkConditions } = puppeteer;

const rounds = Number(process.argv[2] || 5);
const dir = process.argv[3] || pagedir;

// CPU seconds of a process and everything it started (chromium's renderers,
// GPU and audio processes).
function cputime(root) {
  const stats = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map((pid) => {
    try {
      const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const rest = f.slice(f.lastIndexOf(')') + 2).split(' ');
      return { pid: Number(pid), ppid: Number(rest[1]), ticks: Number(rest[11]) + Number(rest[12]) };
    } catch { return null; }
  }).filter(Boolean);
  const tree = new Set([root]);
  let grown = true;
  while (grown) {
    grown = false;
    for (const s of stats) if (!tree.has(s.pid) && tree.has(s.ppid)) { tree.add(s.pid); grown = true; }
  }
  return stats.filter((s) => tree.has(s.pid)).reduce((a, s) => a + s.ticks, 0) / 100;
}

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const pct = (v, p) => { const s = [...v].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };
const range = (v, d = 2) => `${Math.min(...v).toFixed(d)}-${Math.max(...v).toFixed(d)}`;

// A first visit on a mobile line (chromium's network profiles): from the
// navigation, when the welcome box shows, and when the song is first heard
// with OK clicked as soon as the box is there (the quiet seed: no effect
// before it). The page's own clock, which starts at the navigation.
async function firstvisit(site, profile) {
  const b = await browser();
  const game = await open(b, site.url, facts.web_quiet_seed, false, { wait: 120000, before: async (page) => {
    await page.emulateNetworkConditions(PredefinedNetworkConditions[profile]);
    await page.evaluateOnNewDocument(() => {
      /* global window, HTMLDialogElement */
      const show = HTMLDialogElement.prototype.showModal, t = (window.__load = {});
      HTMLDialogElement.prototype.showModal = function () {
        if (!t.shown) t.shown = performance.now();
        return show.call(this);
      };
      const buf = new Float32Array(2048);
      const listen = setInterval(() => {
        for (const a of window.__test.taps) {
          a.getFloatTimeDomainData(buf);
          if (buf.some((v) => v !== 0)) { t.heard = performance.now(); clearInterval(listen); }
        }
      }, 10);
    });
  } });
  await game.page.click('#ok');
  const heard = await waitfor(game.look, () => !!window.__load.heard, 120000);
  const got = await game.look(() => window.__load);
  await b.close();
  return { shown: got.shown / 1000, heard: heard ? got.heard / 1000 : NaN };
}

// The OK clicked as a player does, to the first sound the page's audio
// output gives (the song's first note, on the page's real clock): the click's
// own event is the start.
// The page is left alone until OK: it says itself when the box is open.
async function soundstart(site) {
  // At the sound server too, where one runs (bench/web.sh starts one): its
  // null sink recorded, each read's samples dated by their arrival.
  const { spawn } = require('node:child_process');
  let rec = null, sinkheard = NaN;
  if (process.env.XDG_RUNTIME_DIR && fs.existsSync(path.join(process.env.XDG_RUNTIME_DIR, 'pulse/native'))) {
    rec = spawn('parec', ['-d', 'nullsink.monitor', '--raw', '--format=s16le', '--rate=44100', '--channels=2',
      '--latency-msec=10'], { stdio: ['ignore', 'pipe', 'ignore'] });
    rec.stdout.on('data', (d) => {
      if (!Number.isNaN(sinkheard)) return;
      const now = Date.now(), n = d.length >> 1;
      for (let i = 0; i < n; i++) {
        if (d.readInt16LE(2 * i) !== 0) { sinkheard = now - ((n - i) / 2) * 1000 / 44100; return; }
      }
    });
  }
  const b = await browser();
  let shown;
  const open_ = new Promise((resolve) => { shown = resolve; });
  const game = await open(b, site.url, facts.web_quiet_seed, false, { wait: 0, before: async (page) => {
    await page.exposeFunction('__boxopen', () => shown());
    await page.evaluateOnNewDocument(() => {
      /* global window, document, HTMLDialogElement */
      const show = HTMLDialogElement.prototype.showModal;
      HTMLDialogElement.prototype.showModal = function () { show.call(this); window.__boxopen(); };
      const t = (window.__start = {}), buf = new Float32Array(2048);
      document.addEventListener('click', () => { if (!t.click) t.click = performance.now(); }, true);
      const listen = setInterval(() => {
        if (!t.click) return;
        for (const a of window.__test.taps) {
          a.getFloatTimeDomainData(buf);
          if (buf.some((v) => v !== 0)) { t.heard = performance.now(); clearInterval(listen); }
        }
      }, 2);
    });
  } });
  await open_;
  await sleep(Number(process.env.GOBBLEDOT_OK_AFTER || 0));
  await game.page.click('#ok');
  await waitfor(game.look, () => !!window.__start.heard, 10000);
  const t = await game.look(() => ({ ...window.__start, origin: performance.timeOrigin }));
  await sleep(1000);
  await b.close();
  if (rec) rec.kill();
  return { graph: t.heard - t.click, sink: sinkheard - (t.origin + t.click) };
}

(async () => {
  if (process.argv[4] === 'sound') {
    const site = await serve(dir), graph = [], sink = [];
    for (let i = 0; i < rounds; i++) {
      const t = await soundstart(site);
      graph.push(t.graph);
      sink.push(t.sink);
    }
    site.stop();
    console.log(`${which}: OK to the first sound: ${range(graph, 0)} ms in the page's audio graph, ` +
      `${range(sink, 0)} ms at the sound server (${rounds} rounds)`);
    process.exit(0);
  }
  if (!process.argv[4] || process.argv[4] === 'load') {
    const sites = { plain: await serve(dir), gzipped: await serve(dir, { gzip: true }) };
    for (const profile of ['Slow 4G', 'Fast 4G']) {
      for (const [how, site] of Object.entries(sites)) {
        const shown = [], heard = [];
        for (let i = 0; i < rounds; i++) {
          const v = await firstvisit(site, profile);
          shown.push(v.shown);
          heard.push(v.heard);
        }
        console.log(`${profile}, served ${how}: the welcome box ${range(shown, 2)} s after navigation, ` +
          `the song heard at ${range(heard, 2)} s`);
      }
    }
    Object.values(sites).forEach((s) => s.stop());
    if (process.argv[4] === 'load') process.exit(0);
  }
  const site = await serve(dir);
  const empty = path.join(require('node:os').tmpdir(), 'gobbledot-empty');
  fs.mkdirSync(empty, { recursive: true });
  fs.writeFileSync(path.join(empty, 'index.html'),
    '<!doctype html><title>empty</title><canvas width=640 height=480></canvas>' +
    '<script>function f(){requestAnimationFrame(f)}requestAnimationFrame(f)</script>');
  const blank = await serve(empty);
  const r = { first: [], cost: [], cost99: [], keys: [], keys99: [], rate: [], cpu: [], cpuempty: [], driven: [] };
  for (let i = 0; i < rounds; i++) {
    const b = await browser();
    const game = await open(b, site.url, facts.web_quiet_seed, false);
    r.first.push(await game.look(() => window.__test.putat[0]));
    await game.ok();
    await sleep(500);
    // Frame cost and rate over 5 s of play.
    const n0 = await game.look(() => [window.__test.cost.length, window.__test.puts.length, window.__test.rafs]);
    const cpu0 = cputime(b.process().pid), t0 = Date.now();
    await sleep(5000);
    const cpu1 = cputime(b.process().pid), t1 = Date.now();
    const got = await game.look((n) => ({ cost: window.__test.cost.slice(n[0]),
      puts: window.__test.puts.length - n[1], rafs: window.__test.rafs - n[2] }), n0);
    r.cost.push(median(got.cost));
    r.cost99.push(pct(got.cost, 0.99));
    r.rate.push(got.puts / got.rafs);
    r.cpu.push(100 * (cpu1 - cpu0) / ((t1 - t0) / 1000));
    // Key to pixel: a key held, the first canvas update after it.
    const lat = [];
    for (let k = 0; k < 20; k++) {
      const key = k % 2 ? 'ArrowLeft' : 'ArrowRight';
      await game.page.keyboard.down(key);
      await sleep(120);
      await game.page.keyboard.up(key);
      await sleep(60 + (k * 7) % 17);  // key events at varied points of the frame
      lat.push(await game.look(() => {
        const t = window.__test, at = t.keys[t.keys.length - 1];
        return t.putat.find((p) => p >= at) - at;
      }));
    }
    // A key that met a ball (the game over, no frame after it) is left out.
    const seen = lat.filter((v) => Number.isFinite(v));
    r.keys.push(median(seen));
    r.keys99.push(Math.max(...seen));
    await game.page.close();
    await b.close();
    // 600 frames back to back on the test's clock, in one go, in a browser of
    // their own: a frame's cost averaged finer than the page's clock (0.1 ms
    // steps) tells.
    const db = await browser();
    const d = await open(db, site.url, facts.web_quiet_seed);
    await d.ok();
    r.driven.push(await d.look(() => {
      const t = window.__test, from = t.realnow();
      t.frames(600, 1000 / 60);
      return (t.realnow() - from) / 600;
    }));
    await db.close();
    // The same browser with an empty page running animation frames.
    const e = await browser();
    const page = await e.newPage();
    await page.goto(blank.url + 'index.html');
    await sleep(500);
    const e0 = cputime(e.process().pid), s0 = Date.now();
    await sleep(5000);
    r.cpuempty.push(100 * (cputime(e.process().pid) - e0) / ((Date.now() - s0) / 1000));
    await e.close();
  }
  site.stop();
  blank.stop();
  console.log(`rounds: ${rounds}, cores: ${require('node:os').cpus().length}`);
  console.log(`first frame on the canvas after navigation: ${range(r.first, 0)} ms`);
  console.log(`an animation frame's cost (median / 99th percentile): ${range(r.cost, 3)} / ${range(r.cost99, 3)} ms`);
  console.log(`a frame's cost, 600 frames back to back: ${range(r.driven, 3)} ms`);
  console.log(`frames shown per animation frame: ${range(r.rate, 4)}`);
  console.log(`key event to canvas update (median / worst of 20): ${range(r.keys, 1)} / ${range(r.keys99, 1)} ms`);
  console.log(`browser CPU in play: ${range(r.cpu, 1)} % of a core; empty page with animation frames: ${range(r.cpuempty, 1)} %`);
  console.log(`ratio: ${range(r.cpu.map((c, i) => c / r.cpuempty[i]), 2)}`);
  process.exit(0);
})();
