/* The digital sound driver, in place of the library's ALSA, OSS or
 * PulseAudio ones: the library's own mixer, pulled by the page's audio. An
 * AudioWorklet (worklet.js), where the page has one (a secure page: https or
 * localhost), plays fragments that the page mixes on its main thread as the
 * worklet asks for them, a few ahead; elsewhere a ScriptProcessorNode asks
 * for each fragment itself. The page's audio stays suspended until a click
 * (the welcome box's OK) resumes it (drivers.js). The song is the library's
 * own synthesiser (DIGMID, midi.c) on the mixer's voices. */
#include <emscripten.h>
#include "web.h"

#define FRAGMENT 512   /* frames a fragment: 11 ms at 48 kHz */

static short *mixed;   /* one fragment, 16-bit stereo */

/* Mixes the next fragment (the timers caught up first, so that the song's
 * notes start on time); the page reads it from the returned address. */
EMSCRIPTEN_KEEPALIVE short *web_mix(void)
{
   web_feed_timers();
   if (mixed)
      _mix_some_samples((uintptr_t)mixed, 0, TRUE);
   return mixed;
}

/* The page's audio, built whole as the sound is installed (before the
 * welcome box: install_sound() sleeps until the worklet's module is in) and
 * suspended until the click that lets it start, when the page calls
 * resumesound() (drivers.js); webaudio.build makes the same on another
 * context. */
EM_ASYNC_JS(int, pageaudio, (int fragment), {
   var Context = typeof AudioContext == 'function' ? AudioContext : 0;
   if (!Context) {
      /* No audio at all (node runs the game with no page): the mixer runs on
       * at its pace, heard by no one, so that every sound still starts and
       * ends on time. */
      var rate = 44100;
      webaudio = { context: null, node: null, timer: setInterval(_web_mix, 1000 * fragment / rate) };
      return rate;
   }
   function fill(left, right) {
      var at = _web_mix() >> 1;
      if (!at) { left.fill(0); right.fill(0); return; }
      for (var i = 0; i < fragment; i++) {
         left[i] = HEAP16[at + 2 * i] / 32768;
         right[i] = HEAP16[at + 2 * i + 1] / 32768;
      }
   }
   function scriptnode(ctx) {
      var node = ctx.createScriptProcessor(fragment, 0, 2);
      node.onaudioprocess = function (e) {
         fill(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
      };
      node.connect(ctx.destination);
      return node;
   }
   function workletnode(ctx) {
      var node = new AudioWorkletNode(ctx, 'fragments', { numberOfInputs: 0, outputChannelCount: [2] });
      node.port.onmessage = function (e) {
         for (var k = 0; k < e.data; k++) {
            var at = _web_mix() >> 1, f = new Float32Array(2 * fragment);
            if (at) for (var i = 0; i < 2 * fragment; i++) f[i] = HEAP16[at + i] / 32768;
            node.port.postMessage(f, [f.buffer]);
         }
      };
      node.connect(ctx.destination);
      return node;
   }
   /* The worklet's processor (worklet.js) as a module of its own, where the
    * page has worklets; a module that has not come in 5 s (a page that never
    * runs it) gives way to the script node. */
   var url = URL.createObjectURL(new Blob(['(' + webfragments + ')();'], { type: 'text/javascript' }));
   async function build(ctx) {
      if (ctx.audioWorklet) {
         try {
            await Promise.race([ctx.audioWorklet.addModule(url),
               new Promise(function (resolve, reject) { setTimeout(reject, 5000); })]);
            return workletnode(ctx);
         } catch (e) {
         }
      }
      return scriptnode(ctx);
   }
   var ctx = new Context({ latencyHint: 'interactive' });
   webaudio = { context: ctx, node: null, timer: 0, started: false, build: build,
      make: function () { return new Context({ latencyHint: 'interactive' }); } };
   webaudio.node = await build(ctx);
   return ctx.sampleRate;
});

EM_JS(void, pageunaudio, (void), {
   var audio = webaudio;
   if (!audio) return;
   if (audio.timer) clearInterval(audio.timer);
   if (audio.node) audio.node.disconnect();
   if (audio.context) audio.context.close();
   webaudio = null;
});

static int web_detect(int input)
{
   return !input;
}

static int digi_web_init(int input, int voices)
{
   int rate;
   if (input)
      return -1;
   mixed = _AL_MALLOC_ATOMIC(FRAGMENT * 2 * sizeof *mixed);
   if (!mixed)
      return -1;
   rate = pageaudio(FRAGMENT);
   if (!rate) {
      _AL_FREE(mixed);
      mixed = NULL;
      return -1;
   }
   _sound_bits = 16;
   _sound_stereo = TRUE;
   _sound_freq = rate;
   digi_web.voices = voices;
   if (_mixer_init(FRAGMENT * 2, rate, TRUE, TRUE, &digi_web.voices) != 0) {
      pageunaudio();
      _AL_FREE(mixed);
      mixed = NULL;
      return -1;
   }
   _mix_some_samples((uintptr_t)mixed, 0, TRUE);
   return 0;
}

static void web_exit(int input)
{
   (void)input;
   pageunaudio();
   _mixer_exit();
   _AL_FREE(mixed);
   mixed = NULL;
}

static int web_buffer_size(void)
{
   return FRAGMENT;
}

DIGI_DRIVER digi_web = {
   DIGI_WEB, empty_string, empty_string, "Page audio",
   0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
   web_detect, digi_web_init, web_exit, NULL, NULL,
   NULL, NULL, web_buffer_size,
   _mixer_init_voice, _mixer_release_voice, _mixer_start_voice, _mixer_stop_voice, _mixer_loop_voice,
   _mixer_get_position, _mixer_set_position,
   _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume, _mixer_stop_volume_ramp,
   _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency, _mixer_stop_frequency_sweep,
   _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan, _mixer_stop_pan_sweep,
   _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato,
   0, 0, NULL, NULL, NULL, NULL, NULL, NULL
};
