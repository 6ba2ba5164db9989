/*
 * Audio runs on two threads: the loop's own, which handles connection states and the retry timer,
 * and the graph's, which calls process for samples. open starts the loop, connects under its lock
 * and sleeps until changed or lost reports an outcome. Once a stream has played, a loss arms the
 * timer instead, and retry replaces the stream. The loop lock guards what open and the callbacks
 * share, and close takes things down in the reverse order.
 */
#include "host/pipewire_stream.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <span>

#include "host/server_stream.h"

// PipeWire's loop calls are macros built on a GNU extension.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-statement-expression"
#endif

namespace zq::host {
namespace {

// The cycle the stream asks the graph for.
constexpr const char* cycle = "256/48000";
// A server that does not take the stream at the start is taken for none.
constexpr int answerS = 2;

// The clock PipeWire stamps pw_time::now with, so the two can be subtracted; realUs may run on
// another.
std::int64_t monotonicUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1'000;
}

}  // namespace

struct PipewireStream::Impl {
  Impl(SoundFeed& f, std::int64_t (*clock)()) : feed(f), realUs(clock) {}

  SoundFeed& feed;
  std::int64_t (*realUs)();
  pw_thread_loop* loop = nullptr;
  pw_stream* stream = nullptr;
  spa_source* timer = nullptr;
  // The stream keeps a pointer to this table, so it lives as long as the stream does.
  pw_stream_events events{};
  // The first stream is ready: from then on a lost server is waited for.
  bool playing = false;
  bool failed = false;
  bool dropping = false;  // the stream's own end is no loss
  std::string error;
  server::Lateness late;

  // Runs with the loop locked or on the loop's thread. A failure is reported through lost, not
  // returned.
  void connect() {
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Game",
        PW_KEY_APP_NAME, "zq", PW_KEY_NODE_NAME, "zq", PW_KEY_NODE_LATENCY, cycle, nullptr);
    // The stream takes over props, which must not be freed here.
    stream = pw_stream_new_simple(pw_thread_loop_get_loop(loop), "zq", props, &events, this);
    if (stream == nullptr) return lost("the sound server cannot be reached");
    // The format pod is built inside this storage and params points into it, so it has to last
    // until pw_stream_connect returns.
    std::array<std::uint8_t, 512> storage{};
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, storage.data(), storage.size());
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = ToneRenderer::sampleRate;
    info.channels = 1;
    info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    // MAP_BUFFERS gives process memory it can write to; RT_PROCESS calls it on the graph's
    // realtime thread, where it must not block.
    const auto flags = static_cast<pw_stream_flags>(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    late = server::Lateness{};
    if (pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0)
      lost("the sound server refused the stream");
  }

  void drop() {
    if (stream == nullptr) return;
    // Destroying a stream can report it as unconnected; without the flag, changed would take that
    // for a lost server and arm the timer.
    dropping = true;
    pw_stream_destroy(stream);
    dropping = false;
    stream = nullptr;
  }

  // At the start open() gives up; later the stream is taken down and a
  // new one tried, a little later and from outside the stream's callbacks.
  void lost(const char* why) {
    if (!playing) {
      failed = true;
      error = why;
      pw_thread_loop_signal(loop, false);
      return;
    }
    // Fires once, and arming it again replaces the earlier time, so several errors in a row lead
    // to one retry. The wait sits wholly in the nanoseconds field, so retryUs has to stay below a
    // second.
    timespec wait{0, server::retryUs * 1'000};
    pw_loop_update_timer(pw_thread_loop_get_loop(loop), timer, &wait, nullptr, false);
  }

  static void retry(void* self, std::uint64_t /*expirations*/) {
    auto* me = static_cast<Impl*>(self);
    me->drop();
    // A stream after a lost one starts the sounds' mapping afresh.
    me->feed.restart();
    // playing is still true here, so a failed attempt goes through lost to the timer again, and
    // the tries go on until the server is back.
    me->connect();
  }

  static void changed(void* self, pw_stream_state /*old*/, pw_stream_state state, const char* why) {
    auto* me = static_cast<Impl*>(self);
    if (me->dropping) return;
    switch (state) {
      case PW_STREAM_STATE_STREAMING:
        // A stream can reach this state more than once; just the first time has open waiting for
        // it.
        if (!me->playing) {
          me->playing = true;
          pw_thread_loop_signal(me->loop, false);
        }
        break;
      case PW_STREAM_STATE_ERROR:
      case PW_STREAM_STATE_UNCONNECTED:
        me->lost(why != nullptr ? why : "the sound server went away");
        break;
      default:
        break;
    }
  }

  // On the graph's thread, once a cycle: the samples it plays next, placed
  // by when the first of them is heard.
  static void process(void* self) {
    auto* me = static_cast<Impl*>(self);
    pw_buffer* b = pw_stream_dequeue_buffer(me->stream);
    if (b == nullptr) return;
    spa_data& d = b->buffer->datas[0];
    if (d.data == nullptr) {
      // A dequeued buffer has to go back even unfilled, or the stream runs out of them.
      pw_stream_queue_buffer(me->stream, b);
      return;
    }
    std::uint64_t n = d.maxsize / sizeof(float);
    // The buffer's capacity is the upper bound; a request of 0 means the graph names no amount.
    if (b->requested != 0) n = std::min<std::uint64_t>(n, b->requested);
    pw_time t{};
    pw_stream_get_time_n(me->stream, &t, sizeof t);
    std::int64_t delayUs = 0;
    // The rate is a fraction of a second per tick and has no denominator until timing is known. A
    // delay of 1,024 at 1/48,000 gives 21,333 us.
    if (t.rate.denom != 0) {
      delayUs = t.delay * 1'000'000 * t.rate.num / t.rate.denom;
    }
    const std::int64_t now = me->realUs();
    // The delay was true when the cycle's times were taken, so the time since then comes off:
    // 21,333 us read 333 us later leaves 21,000.
    const std::int64_t sinceCycleUs = t.now != 0 ? monotonicUs() - t.now / 1'000 : 0;
    const std::int64_t waiting = static_cast<std::int64_t>(t.queued + t.buffered);
    // The first new sample is heard after the device's delay and after the samples already waiting
    // in the stream.
    const std::int64_t aheadUs = delayUs - sinceCycleUs + server::us(waiting);
    me->late.rendered(aheadUs + server::us(static_cast<std::int64_t>(n)));
    me->feed.fill(std::span<float>(static_cast<float*>(d.data), n), now + aheadUs - me->late.us());
    d.chunk->offset = 0;
    d.chunk->stride = sizeof(float);
    d.chunk->size = static_cast<std::uint32_t>(n * sizeof(float));
    pw_stream_queue_buffer(me->stream, b);
  }

  void close() {
    // Lets close run again after a failed open has already cleaned up.
    if (loop == nullptr) return;
    pw_thread_loop_lock(loop);
    drop();
    if (timer != nullptr) pw_loop_destroy_source(pw_thread_loop_get_loop(loop), timer);
    timer = nullptr;
    // Stopping joins the loop's thread, which may need the lock to finish, so it is released
    // first.
    pw_thread_loop_unlock(loop);
    pw_thread_loop_stop(loop);
    pw_thread_loop_destroy(loop);
    loop = nullptr;
  }
};

PipewireStream::PipewireStream(SoundFeed& feed, std::int64_t (*realUs)())
    : impl_(std::make_unique<Impl>(feed, realUs)) {
  pw_init(nullptr, nullptr);
}

PipewireStream::~PipewireStream() {
  // The stream and loop have to be gone before the library is shut down.
  impl_->close();
  pw_deinit();
}

bool PipewireStream::open(std::string& error) {
  Impl& me = *impl_;
  me.events.version = PW_VERSION_STREAM_EVENTS;
  me.events.state_changed = &Impl::changed;
  me.events.process = &Impl::process;
  me.loop = pw_thread_loop_new("zq sound", nullptr);
  if (me.loop == nullptr || pw_thread_loop_start(me.loop) < 0) {
    error = "the sound server's client cannot start";
    me.close();
    return false;
  }
  pw_thread_loop_lock(me.loop);
  me.timer = pw_loop_add_timer(pw_thread_loop_get_loop(me.loop), &Impl::retry, &me);
  me.connect();
  // The wait gives up the lock while it sleeps, so the callbacks can run. If connect has already
  // failed, it is not entered.
  while (!me.playing && !me.failed) {
    if (pw_thread_loop_timed_wait(me.loop, answerS) != 0 && !me.playing) {
      me.failed = true;
      me.error = "the sound server does not answer";
    }
  }
  const bool ok = me.playing;
  pw_thread_loop_unlock(me.loop);
  if (!ok) {
    error = me.error;
    me.close();
  }
  return ok;
}

}  // namespace zq::host
