// The page's sound: the game's own tone renderer (zq_tone.wasm) in an audio
// worklet. The page sends each sound with its start on the game clock, each
// silencing, the mapping of the game clock onto the page's clock, and the
// mute switch; the renderer places every sound on the game clock itself.
'use strict';

// Sound time: this many steps to a microsecond of the game clock.
const soundTimePerUs = 59659;

class ToneProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const {wasm, latencyUs} = options.processorOptions;
    const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), {});
    this.tone = instance.exports;
    this.tone._initialize();
    this.tone.zq_tone_open(latencyUs);
    this.samples = this.tone.zq_tone_samples();
    // The game clock stands at 0 at page time originUs; the page's clock
    // (us) is the audio clock plus pageMinusAudioUs.
    this.originUs = null;
    this.pageMinusAudioUs = null;
    this.port.onmessage = (event) => this.take(event.data);
  }

  take(m) {
    switch (m[0]) {
      case 'add':
        this.tone.zq_tone_add(m[1], m[2], m[3]);
        break;
      case 'clear':
        this.tone.zq_tone_clear(m[1]);
        break;
      case 'origin':
        this.originUs = m[1];
        break;
      case 'clock':
        this.pageMinusAudioUs = m[1];
        break;
      case 'mute':
        this.tone.zq_tone_mute(m[1] ? 1 : 0);
        break;
      case 'ping':
        this.port.postMessage('pong');  // everything sent before has been taken
        break;
    }
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const n = channels[0].length;
    if (this.originUs !== null && this.pageMinusAudioUs !== null) {
      const gameUs = Math.round((currentFrame * 1e6) / sampleRate + this.pageMinusAudioUs -
          this.originUs);
      this.tone.zq_tone_follow(gameUs * soundTimePerUs);
    }
    this.tone.zq_tone_render(n);
    const made = new Float32Array(this.tone.memory.buffer, this.samples, n);
    for (const channel of channels) channel.set(made);
    return true;
  }
}

registerProcessor('zq-tone', ToneProcessor);
