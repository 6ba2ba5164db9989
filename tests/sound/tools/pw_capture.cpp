// Records what PipeWire plays into a sink, from the sink's monitor, with
// the graph's own clock: each cycle PipeWire says when it ran (on
// CLOCK_MONOTONIC) and how far the samples travelled from the sink.
//
//   zq_pw_capture SINK SECONDS RAW TIMES
//
// RAW gets the samples, 32-bit floats, one channel at 48 kHz. TIMES gets a
// line "<samples before> <CLOCK_MONOTONIC_RAW us> <CLOCK_MONOTONIC us>" for
// each buffer: when the sink took its first sample. Ends after SECONDS, or
// with status 3 when the server goes away.

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct Capture {
  pw_main_loop* loop = nullptr;
  pw_stream* stream = nullptr;
  std::FILE* raw = nullptr;
  std::FILE* times = nullptr;
  unsigned long long frames = 0;
  int status = 0;
};

double nowUs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Runs on PipeWire's data thread, once a cycle: the buffer is this cycle's.
void process(void* self) {
  auto& c = *static_cast<Capture*>(self);
  pw_buffer* b = pw_stream_dequeue_buffer(c.stream);
  if (b == nullptr) return;
  spa_data& d = b->buffer->datas[0];
  const std::uint32_t n = d.chunk->size / sizeof(float);
  pw_time t{};
  pw_stream_get_time_n(c.stream, &t, sizeof t);
  const double delayUs =
      t.rate.denom != 0 ? static_cast<double>(t.delay) * 1e6 * t.rate.num / t.rate.denom : 0.0;
  const double monoUs = static_cast<double>(t.now) / 1e3 - delayUs;
  const double rawUs = monoUs + nowUs(CLOCK_MONOTONIC_RAW) - nowUs(CLOCK_MONOTONIC);
  std::fprintf(c.times, "%llu %.1f %.1f\n", c.frames, rawUs, monoUs);
  if (d.data != nullptr) {
    std::fwrite(static_cast<const char*>(d.data) + d.chunk->offset, sizeof(float), n, c.raw);
  }
  c.frames += n;
  pw_stream_queue_buffer(c.stream, b);
}

void stateChanged(void* self, pw_stream_state /*old*/, pw_stream_state state,
                  const char* /*error*/) {
  auto& c = *static_cast<Capture*>(self);
  if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
    c.status = 3;
    pw_main_loop_quit(c.loop);
  }
}

void timeUp(void* self, std::uint64_t /*expirations*/) {
  pw_main_loop_quit(static_cast<Capture*>(self)->loop);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: zq_pw_capture SINK SECONDS RAW TIMES\n", stderr);
    return 2;
  }
  pw_init(&argc, &argv);
  Capture c;
  c.raw = std::fopen(argv[3], "wb");
  c.times = std::fopen(argv[4], "w");
  if (c.raw == nullptr || c.times == nullptr) {
    std::perror("zq_pw_capture");
    return 1;
  }
  c.loop = pw_main_loop_new(nullptr);
  pw_loop* loop = pw_main_loop_get_loop(c.loop);
  spa_source* timer = pw_loop_add_timer(loop, timeUp, &c);
  const double seconds = std::atof(argv[2]);
  timespec span{
      static_cast<time_t>(seconds),
      static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
  pw_loop_update_timer(loop, timer, &span, nullptr, false);

  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.process = process;
  events.state_changed = stateChanged;
  pw_properties* props = pw_properties_new(
      PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_TARGET_OBJECT, argv[1],
      PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_NODE_LATENCY, "2048/48000", nullptr);
  c.stream = pw_stream_new_simple(loop, "zq capture", props, &events, &c);
  std::uint8_t storage[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_F32;
  info.rate = 48'000;
  info.channels = 1;
  const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
  pw_stream_connect(
      c.stream, PW_DIRECTION_INPUT, PW_ID_ANY,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                   PW_STREAM_FLAG_RT_PROCESS),
      params, 1);
  pw_main_loop_run(c.loop);
  pw_stream_destroy(c.stream);
  pw_main_loop_destroy(c.loop);
  std::fclose(c.raw);
  std::fclose(c.times);
  pw_deinit();
  return c.status;
}
