// The page's own controls around the game: buttons for a touch screen that
// press the keys the game reads, the canvas fitted to the screen, full screen,
// mute, the audio suspended while the page is hidden, and the browser's keys
// left to the browser. index.html loads it before the game (pagecontrols).
'use strict';
var pagecontrols = (function () {
  var play = document.getElementById('play');
  var canvas = document.getElementById('screen');
  var pad = document.getElementById('pad');
  var keys = document.getElementById('keys');
  var bar = document.getElementById('bar');
  var mutebutton = document.getElementById('mute');
  var fullbutton = document.getElementById('fullscreen');

  // The keys the game reads, as the page's key events name them. Only these
  // (with no Ctrl, Alt or Meta held) are kept from the browser: every other
  // key does what it does on any page (F5, Ctrl+plus, F11, Tab, ...).
  var gamekeys = { ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight', ArrowUp: 'ArrowUp',
    ArrowDown: 'ArrowDown', Space: ' ', Escape: 'Escape' };
  ['keydown', 'keyup'].forEach(function (type) {
    addEventListener(type, function (e) {
      if (gamekeys[e.code] && !e.ctrlKey && !e.altKey && !e.metaKey) e.preventDefault();
    });
  });

  // A key of the game pressed or let go as the keyboard does it: the game's
  // keyboard driver hears the page's key events.
  function send(type, code) {
    dispatchEvent(new KeyboardEvent(type, { code: code, key: gamekeys[code], bubbles: true }));
  }

  // Each finger on a control holds its key; a key held by two fingers is let
  // go when the last leaves.
  var fingers = new Map();   // pointerId -> the code it holds
  var held = {};             // code -> how many fingers hold it
  function hold(id, code) {
    if (fingers.has(id)) return;
    fingers.set(id, code);
    held[code] = (held[code] || 0) + 1;
    if (held[code] === 1) send('keydown', code);
  }
  function letgo(id) {
    var code = fingers.get(id);
    if (code === undefined) return;
    fingers.delete(id);
    if (--held[code] === 0) send('keyup', code);
  }
  function letgoall() {
    Array.from(fingers.keys()).forEach(letgo);
  }
  document.querySelectorAll('[data-code]').forEach(function (b) {
    b.addEventListener('pointerdown', function (e) {
      e.preventDefault();   // no focus taken, no mouse events made of it
      // A touch keeps to the element it began on; let go of that, so that
      // the finger sliding off the button lets go of its key.
      if (b.hasPointerCapture(e.pointerId)) b.releasePointerCapture(e.pointerId);
      hold(e.pointerId, b.dataset.code);
    });
    b.addEventListener('pointerleave', function (e) { if (fingers.get(e.pointerId) === b.dataset.code) letgo(e.pointerId); });
    b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  });
  // Wherever the finger is lifted (a control may have hidden meanwhile).
  ['pointerup', 'pointercancel'].forEach(function (type) {
    addEventListener(type, function (e) { letgo(e.pointerId); }, true);
  });
  // The page loses the focus or is hidden: it never hears those fingers go.
  addEventListener('blur', letgoall);
  document.addEventListener('visibilitychange', function () { if (document.hidden) letgoall(); });

  // The controls show on a touch screen, and on any screen from its first touch.
  function showtouch() {
    if (play.classList.contains('touch')) return;
    play.classList.add('touch');
    pad.hidden = keys.hidden = false;
    fit();
  }
  addEventListener('pointerdown', function (e) { if (e.pointerType === 'touch') showtouch(); }, true);
  addEventListener('touchstart', showtouch, { capture: true, passive: true });

  // The canvas at 4:3, as large as fits beside or below the controls. Its
  // width is picked in device pixels: a whole step of the game's 640 where one
  // fits, so that every game pixel covers the same square of device pixels
  // (sharp). Up to two and a half device pixels to a CSS pixel (desktops,
  // the browser's zooms) an uneven step shows plainly, so a whole step is
  // always taken; at more (phones), where a game pixel is two or three device
  // pixels either way, the largest size that fits when a whole step would
  // leave a quarter of the room unused.
  function fit() {
    var touch = play.classList.contains('touch');
    var wide = touch && innerWidth > innerHeight;
    play.classList.toggle('wide', wide);
    play.classList.toggle('tall', touch && !wide);
    canvas.style.width = canvas.style.height = '0';
    canvas.style.left = canvas.style.top = '0';
    var w = innerWidth - 16, h = innerHeight - 16;
    if (wide) w -= pad.offsetWidth + Math.max(keys.offsetWidth, bar.offsetWidth) + 32;
    else h -= bar.offsetHeight + (touch ? Math.max(pad.offsetHeight, keys.offsetHeight) + 16 : 0);
    var dpr = devicePixelRatio || 1;
    var most = Math.max(0, Math.min(w * dpr / 640, h * dpr / 480));
    var step = Math.floor(most);
    var device = step >= 1 && (dpr <= 2.5 || step >= 0.75 * most) ? 640 * step : 4 * Math.max(40, Math.floor(160 * most));
    canvas.style.width = device / dpr + 'px';
    canvas.style.height = device * 3 / 4 / dpr + 'px';
    // Its corner on a device pixel too: at a whole number of CSS pixels that
    // is a whole number of device pixels (4 at 1.25, 2 at 1.5), which the
    // page's layout holds exactly, where a fraction of a pixel it rounds.
    var q = 1;
    while (q < 64 && Math.abs(q * dpr - Math.round(q * dpr)) > 0.01) q++;
    if (q === 64) q = 1;
    var r = canvas.getBoundingClientRect();
    canvas.style.left = Math.round(r.left / q) * q - r.left + 'px';
    canvas.style.top = Math.round(r.top / q) * q - r.top + 'px';
  }
  addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  if (matchMedia('(pointer: coarse)').matches && navigator.maxTouchPoints > 0) showtouch();
  fit();

  // Full screen: the canvas with its controls, as F11 gives the whole page.
  if (document.fullscreenEnabled) {
    fullbutton.hidden = false;
    fullbutton.addEventListener('click', function () {
      if (document.fullscreenElement) document.exitFullscreen();
      else play.requestFullscreen().catch(function () {});
      canvas.focus();
    });
  }

  // The page's audio plays once the player has let it (the welcome box's OK),
  // and not while muted or hidden: a page switched away is silent, and the
  // library's clock holds there (its timer driver), so that the song goes on
  // from where it stood. Muted, the song goes on unheard. The mute lasts for
  // the visit (the tab's session), not for ever.
  var started = false;
  var muted = sessionStorage.getItem('gobbledot-muted') === '1';
  // Through the sound driver's side of the page's interface (web/allegro/web.h).
  function sound() {
    if (!Module.resumesound) return;
    if (started && !muted && !document.hidden) Module.resumesound();
    else Module.suspendsound();
  }
  function showmute() {
    mutebutton.setAttribute('aria-pressed', muted ? 'true' : 'false');
    mutebutton.textContent = muted ? 'Sound on' : 'Mute';
  }
  mutebutton.addEventListener('click', function () {
    muted = !muted;
    sessionStorage.setItem('gobbledot-muted', muted ? '1' : '0');
    showmute();
    sound();
    canvas.focus();
  });
  showmute();
  document.addEventListener('visibilitychange', sound);

  return {
    fit: fit,
    // The welcome box is up: the audio exists, and waits for its OK.
    asked: sound,
    // The OK clicked: the click is the gesture that lets the audio start.
    start: function () { started = true; sound(); },
    // The game-over screen waits for a key (the game's web platform says
    // so): SPACE, another game, is shown on the touch screen while it does.
    keywaiting: function (on) { play.classList.toggle('asks', on); },
  };
})();
