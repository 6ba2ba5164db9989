// The page's sound: the game's own tone renderer (zq_tone.wasm), fed with
// each sound and its start on the game clock, each silencing, the mapping
// of the game clock onto the page's clock and the mute switch; it places
// every sound on the game clock itself. It runs in an audio worklet where
// the page may have one, and otherwise in the page, its samples scheduled
// as buffers on the audio clock (ToneBuffers).
'use strict';

// Sound time: this many steps to a microsecond of the game clock.
const soundTimePerUs = 59659;

class ToneSource {
  constructor(wasm, latencyUs) {
    const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), {});
    this.tone = instance.exports;
    this.tone._initialize();
    this.tone.zq_tone_open(latencyUs);
    this.samples = this.tone.zq_tone_samples();
    // The game clock stands at 0 at page time originUs; the page's clock
    // (us) is the audio clock plus pageMinusAudioUs.
    this.originUs = null;
    this.pageMinusAudioUs = null;
  }

  // One message of the page's; true when it asks for an answer.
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
        return true;  // everything sent before has been taken
    }
    return false;
  }

  // The n samples (at most 1024) from audio frame `frame` on.
  render(n, frame, rate) {
    if (this.originUs !== null && this.pageMinusAudioUs !== null) {
      const gameUs = Math.round((frame * 1e6) / rate + this.pageMinusAudioUs - this.originUs);
      this.tone.zq_tone_follow(gameUs * soundTimePerUs);
    }
    this.tone.zq_tone_render(n);
    return new Float32Array(this.tone.memory.buffer, this.samples, n);
  }
}

if (typeof AudioWorkletProcessor !== 'undefined') {
  class ToneProcessor extends AudioWorkletProcessor {
    constructor(options) {
      super();
      const {wasm, latencyUs} = options.processorOptions;
      this.source = new ToneSource(wasm, latencyUs);
      this.port.onmessage = (event) => {
        if (this.source.take(event.data)) this.port.postMessage('pong');
      };
    }

    process(inputs, outputs) {
      const channels = outputs[0];
      const made = this.source.render(channels[0].length, currentFrame, sampleRate);
      for (const channel of channels) channel.set(made);
      return true;
    }
  }
  registerProcessor('zq-tone', ToneProcessor);
}

// Without a worklet (a page on plain http away from this machine): the
// samples are made in the page a little ahead of the audio clock and each
// block played as a buffer at its place on it. The sounds come that much
// later, so that a sound is queued before its block is made. The same
// port and connect() as a worklet's node.
class ToneBuffers {
  constructor(context, wasm, latencyUs) {
    this.context = context;
    this.source = new ToneSource(wasm, latencyUs + ToneBuffers.aheadUs);
    this.port = {postMessage: (m) => this.source.take(m)};
    this.output = null;
    this.frame = 0;  // the next block's first audio frame
    this.timer = setInterval(() => this.fill(), 20);
  }

  connect(node) {
    this.output = node;
    return node;
  }

  fill() {
    const context = this.context;
    if (context.state === 'closed') clearInterval(this.timer);
    if (context.state !== 'running' || !this.output) return;
    const rate = context.sampleRate;
    const now = Math.ceil(context.currentTime * rate);
    // After a pause, or a page too busy to keep ahead, the blocks start again
    // from a moment that is still to come.
    if (this.frame < now) this.frame = now + ToneBuffers.block;
    while (this.frame < now + (ToneBuffers.aheadUs * rate) / 1e6) {
      const samples = this.source.render(ToneBuffers.block, this.frame, rate);
      const buffer = context.createBuffer(1, ToneBuffers.block, rate);
      buffer.copyToChannel(samples, 0);
      const player = context.createBufferSource();
      player.buffer = buffer;
      player.connect(this.output);
      player.start(this.frame / rate);
      this.frame += ToneBuffers.block;
    }
  }
}
ToneBuffers.block = 1024;
ToneBuffers.aheadUs = 100000;
