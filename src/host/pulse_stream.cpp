#include "host/pulse_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "host/server_stream.h"

namespace zq::host {
namespace {

using server::frames;
using server::us;

constexpr pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, ToneRenderer::sampleRate, 1};
// What the stream asks the server to keep, and how little of it to ask
// for at a time; the server keeps more while its own cycle is longer.
constexpr std::int64_t bufferUs = 10'000;
constexpr std::int64_t requestUs = 2'500;
// A server that does not answer at the start is taken for none.
constexpr std::int64_t answerUs = 2'000'000;

timeval after(std::int64_t us) {
  timeval tv{};
  pa_gettimeofday(&tv);
  pa_timeval_add(&tv, static_cast<pa_usec_t>(us));
  return tv;
}

}  // namespace

struct PulseStream::Impl {
  Impl(SoundFeed& f, std::int64_t (*clock)()) : feed(f), realUs(clock) {}

  SoundFeed& feed;
  std::int64_t (*realUs)();
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  pa_time_event* timer = nullptr;
  // The first stream is ready: from then on a lost server is waited for.
  bool playing = false;
  // What the server took in one cycle, lately; how much later than the
  // renderer's latency its samples had to be made, lately; what the server
  // held after the last write.
  server::Recent cycle;
  server::Lateness late;
  std::int64_t queuedAfter = 0;
  bool failed = false;
  bool pipewire = false;
  std::string error;

  pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop); }

  void connect() {
    context = pa_context_new(api(), "zq");
    if (context == nullptr) return lost("the sound server cannot be reached");
    pa_context_set_state_callback(context, &Impl::contextChanged, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      lost(pa_strerror(pa_context_errno(context)));
  }

  void startStream() {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    stream = pa_stream_new_with_proplist(context, "zq", &sampleFormat, nullptr, props);
    pa_proplist_free(props);
    if (stream == nullptr) return lost(pa_strerror(pa_context_errno(context)));
    pa_stream_set_state_callback(stream, &Impl::streamChanged, this);
    pa_stream_set_write_callback(stream, &Impl::write, this);
    // No prebuffering: the stream plays from the first sample, and runs on
    // through a moment the game could not keep it fed, keeping its time.
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(pa_usec_to_bytes(
                                  static_cast<pa_usec_t>(bufferUs), &sampleFormat)),
                              0,
                              static_cast<std::uint32_t>(pa_usec_to_bytes(
                                  static_cast<pa_usec_t>(requestUs), &sampleFormat)),
                              static_cast<std::uint32_t>(-1)};
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    // A stream after a lost one starts the sounds' mapping afresh.
    if (playing) feed.restart();
    cycle = server::Recent{};
    late = server::Lateness{};
    queuedAfter = 0;
    if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
      lost(pa_strerror(pa_context_errno(context)));
  }

  // Takes down the context and its stream, their callbacks first.
  void drop() {
    if (stream != nullptr) {
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_set_write_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
      stream = nullptr;
    }
    if (context != nullptr) {
      pa_context_set_state_callback(context, nullptr, nullptr);
      pa_context_disconnect(context);
      pa_context_unref(context);
      context = nullptr;
    }
  }

  void stopTimer() {
    if (timer == nullptr) return;
    api()->time_free(timer);
    timer = nullptr;
  }

  // The server or the stream failed. At the start open() gives up; later
  // the old connection is taken down and a new one tried, a little later
  // and from outside the library's callbacks.
  void lost(const char* why) {
    if (!playing) {
      failed = true;
      error = why;
      pa_threaded_mainloop_signal(loop, 0);
      return;
    }
    if (timer != nullptr) return;
    const timeval at = after(server::retryUs);
    timer = api()->time_new(api(), &at, &Impl::retry, this);
  }

  static void retry(pa_mainloop_api* /*api*/, pa_time_event* /*event*/, const timeval* /*at*/,
                    void* self) {
    auto* me = static_cast<Impl*>(self);
    me->stopTimer();
    me->drop();
    me->connect();
  }

  static void noAnswer(pa_mainloop_api* /*api*/, pa_time_event* /*event*/, const timeval* /*at*/,
                       void* self) {
    auto* me = static_cast<Impl*>(self);
    me->stopTimer();
    me->lost("the sound server does not answer");
  }

  static void contextChanged(pa_context* c, void* self) {
    auto* me = static_cast<Impl*>(self);
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_READY:
        pa_operation_unref(pa_context_get_server_info(c, &Impl::serverInfo, me));
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        me->lost(pa_strerror(pa_context_errno(c)));
        break;
      default:
        break;
    }
  }

  static void serverInfo(pa_context* /*c*/, const pa_server_info* info, void* self) {
    auto* me = static_cast<Impl*>(self);
    if (info != nullptr && info->server_name != nullptr)
      me->pipewire = std::strstr(info->server_name, "PipeWire") != nullptr;
    me->startStream();
  }

  static void streamChanged(pa_stream* s, void* self) {
    auto* me = static_cast<Impl*>(self);
    switch (pa_stream_get_state(s)) {
      case PA_STREAM_READY:
        if (!me->playing) {
          me->stopTimer();
          me->playing = true;
          pa_threaded_mainloop_signal(me->loop, 0);
        }
        break;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        me->lost(pa_strerror(pa_context_errno(pa_stream_get_context(s))));
        break;
      default:
        break;
    }
  }

  // The server asks for more. The stream keeps in the server what one of
  // its cycles takes and half as much again (or `bufferUs`), whatever the
  // server would take: a server that once needed more (a long cycle) would
  // otherwise keep the sound that much later for good. A sample written now
  // is heard after what is already there (the sink's own delay, as the
  // server reports it, jumps by milliseconds from one report to the next,
  // and is left out).
  static void write(pa_stream* s, std::size_t bytes, void* self) {
    auto* me = static_cast<Impl*>(self);
    const std::int64_t now = me->realUs();
    const auto tlength =
        static_cast<std::int64_t>(pa_stream_get_buffer_attr(s)->tlength / sizeof(float));
    const std::int64_t writable = static_cast<std::int64_t>(bytes / sizeof(float));
    // Below zero when the server ran dry: it went on playing silence, and
    // what is written now starts that far in the past.
    const std::int64_t queued = tlength - writable;
    me->cycle.note(std::max<std::int64_t>(me->queuedAfter - queued, 0));
    const std::int64_t cycle = me->cycle.most();
    const std::int64_t wanted =
        std::max(cycle + std::max(cycle / 2, frames(requestUs)), frames(bufferUs));
    const std::int64_t n = std::min(writable, wanted - queued);
    if (n <= 0) return;
    void* data = nullptr;
    auto length = static_cast<std::size_t>(n) * sizeof(float);
    if (pa_stream_begin_write(s, &data, &length) < 0 || data == nullptr) return;
    const auto made = static_cast<std::int64_t>(length / sizeof(float));
    me->queuedAfter = queued + made;
    me->late.rendered(us(queued + made));
    const std::int64_t heardUs = now + us(queued) - me->late.us();
    me->feed.fill(std::span<float>(static_cast<float*>(data), static_cast<std::size_t>(made)),
                  heardUs);
    pa_stream_write(s, data, length, nullptr, 0, PA_SEEK_RELATIVE);
  }

  void close() {
    if (loop == nullptr) return;
    pa_threaded_mainloop_lock(loop);
    stopTimer();
    drop();
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
  }
};

PulseStream::PulseStream(SoundFeed& feed, std::int64_t (*realUs)())
    : impl_(std::make_unique<Impl>(feed, realUs)) {}

PulseStream::~PulseStream() { impl_->close(); }

bool PulseStream::onPipewire() const { return impl_->pipewire; }

bool PulseStream::open(std::string& error) {
  Impl& me = *impl_;
  me.loop = pa_threaded_mainloop_new();
  if (me.loop == nullptr || pa_threaded_mainloop_start(me.loop) < 0) {
    error = "the sound server's client cannot start";
    me.close();
    return false;
  }
  pa_threaded_mainloop_lock(me.loop);
  const timeval at = after(answerUs);
  me.timer = me.api()->time_new(me.api(), &at, &Impl::noAnswer, &me);
  me.connect();
  while (!me.playing && !me.failed) pa_threaded_mainloop_wait(me.loop);
  const bool ok = me.playing;
  pa_threaded_mainloop_unlock(me.loop);
  if (!ok) {
    error = me.error;
    me.close();
  }
  return ok;
}

}  // namespace zq::host
