/* The drivers' side of the page's interface (web.h says what each side calls,
 * and when): what the page may call on Module once game.js has run. Linked
 * into game.js ahead of the game (--pre-js, the library's allegro.pc), so it
 * sees what the drivers' own JavaScript (their EM_JS) sees. */

/* The sound driver's audio (sound.c): { context, node, timer }, or null. */
var webaudio = null;

/* The gesture that lets a page's audio start (the welcome box's OK): the
 * audio starts or goes on. At its first start the same audio is made afresh
 * on a context made in the gesture itself, which starts at once, where one
 * made before it may take most of a second to resume (Firefox: 0.6-1.8 s);
 * the one made before is closed once the new one plays. A context at another
 * rate than the mixer's is no use: the first one is resumed then. */
Module.resumesound = function () {
  var audio = webaudio;
  if (!audio || !audio.context || audio.context.state !== 'suspended') return;
  if (audio.started) { audio.context.resume(); return; }
  audio.started = true;
  var old = audio.context, oldnode = audio.node, ctx = audio.make();
  if (ctx.sampleRate !== old.sampleRate) { ctx.close(); old.resume(); return; }
  audio.context = ctx;
  audio.build(ctx).then(function (node) {
    if (webaudio !== audio) { node.disconnect(); ctx.close(); return; }
    audio.node = node;
    oldnode.disconnect();
    old.close();
  });
};

/* The page hidden: the audio holds where it is, until resumesound(). Also
 * while it is still starting (Firefox says "suspended" for up to a second or
 * two after the gesture, then runs): a suspend() then still holds it. */
Module.suspendsound = function () {
  if (webaudio && webaudio.context && webaudio.context.state !== 'closed') webaudio.context.suspend();
};

/* A package of files that may come after the game has started
 * (tools/web/songpatches.py writes it: its index's length, the index, the
 * files): fetched, written into the file system, then the drivers are told,
 * and the MIDI driver loads the patches (midi.c).
 * Resolves once that is done; rejects with what went wrong. */
Module.fetchlater = function (url) {
  /* XMLHttpRequest, as emscripten's own loader: it reads a page opened from
   * a folder too (file://, where fetch() may not). */
  return new Promise(function (resolve, reject) {
    var xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.responseType = 'arraybuffer';
    xhr.onload = function () {
      if (xhr.status == 200 || (xhr.status == 0 && xhr.response)) resolve(xhr.response);
      else reject(new Error(url + ': ' + xhr.status + ' ' + xhr.statusText));
    };
    xhr.onerror = function () { reject(new Error(url + ': the network failed')); };
    xhr.send();
  }).then(function (data) {
    var length = new DataView(data).getUint32(0, true), at = 4 + length;
    var index = JSON.parse(new TextDecoder().decode(new Uint8Array(data, 4, length)));
    index.forEach(function (file) {
      FS.mkdirTree(file[0].slice(0, file[0].lastIndexOf('/')));
      FS.writeFile(file[0], new Uint8Array(data, at, file[1]));
      at += file[1];
    });
    if (at !== data.byteLength) throw new Error(url + ': ' + data.byteLength + ' bytes, its index says ' + at);
    if (!ABORT) _web_files_arrived();
  });
};
