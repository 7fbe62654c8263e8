/* The sound driver's AudioWorklet (sound.c): its processor plays the
 * fragments the page mixes on its main thread, a queue of them, and asks for
 * one each time it has played one, keeping three ahead. This function is never
 * run where it is defined: the sound driver hands its text to the page's
 * audio as the worklet's module (an AudioWorklet runs only a module of its
 * own), so it refers to nothing outside itself. Linked into game.js (--pre-js,
 * the library's allegro.pc). */
function webfragments() {
  class Fragments extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = [];
      this.at = 0;
      this.port.onmessage = (e) => this.queue.push(e.data);
      this.port.postMessage(3);
    }

    process(inputs, outputs) {
      const left = outputs[0][0], right = outputs[0][1], n = left.length;
      let i = 0;
      while (i < n && this.queue.length) {
        const f = this.queue[0], frames = f.length / 2;
        while (i < n && this.at < frames) {
          left[i] = f[2 * this.at];
          right[i] = f[2 * this.at + 1];
          i++;
          this.at++;
        }
        if (this.at === frames) {
          this.queue.shift();
          this.at = 0;
          this.port.postMessage(1);
        }
      }
      for (; i < n; i++) left[i] = right[i] = 0;
      return true;
    }
  }
  registerProcessor('fragments', Fragments);
}
