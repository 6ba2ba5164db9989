// Records what a sound server plays into a sink, from the sink's monitor,
// with the server's own account of when each sample is heard.
//
//   zq_sound_capture SOURCE SECONDS RAW TIMES
//
// RAW gets the samples, 32-bit floats, one channel at 48 kHz. TIMES gets a
// line "<samples so far> <CLOCK_MONOTONIC_RAW us> <CLOCK_MONOTONIC us>"
// after each read: when the sample after those read so far is heard, by
// the server's latency of the stream at that moment. Ends after SECONDS,
// or with status 3 when the server goes away.

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, 48'000, 1};

struct Capture {
  pa_mainloop* loop = nullptr;
  pa_stream* stream = nullptr;
  const char* source = nullptr;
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

void quit(Capture& c, int status) {
  if (c.status == 0) c.status = status;
  pa_mainloop_quit(c.loop, c.status);
}

void readable(pa_stream* s, std::size_t /*bytes*/, void* self) {
  auto& c = *static_cast<Capture*>(self);
  while (pa_stream_readable_size(s) > 0) {
    const void* data = nullptr;
    std::size_t length = 0;
    if (pa_stream_peek(s, &data, &length) < 0) return quit(c, 1);
    if (length == 0) break;
    const std::size_t n = length / sizeof(float);
    if (data != nullptr) {
      std::fwrite(data, sizeof(float), n, c.raw);
    } else {
      // A hole in the server's buffer: silence.
      static const float zeros[4096] = {};
      for (std::size_t left = n; left > 0;) {
        const std::size_t part = left < 4096 ? left : 4096;
        std::fwrite(zeros, sizeof(float), part, c.raw);
        left -= part;
      }
    }
    c.frames += n;
    pa_stream_drop(s);
  }
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(s, &latency, &negative) != 0) return;
  const double lat = negative != 0 ? -static_cast<double>(latency) : static_cast<double>(latency);
  std::fprintf(c.times, "%llu %.1f %.1f\n", c.frames, nowUs(CLOCK_MONOTONIC_RAW) - lat,
               nowUs(CLOCK_MONOTONIC) - lat);
}

void streamChanged(pa_stream* s, void* self) {
  auto& c = *static_cast<Capture*>(self);
  const pa_stream_state_t state = pa_stream_get_state(s);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) quit(c, 3);
}

void contextChanged(pa_context* context, void* self) {
  auto& c = *static_cast<Capture*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
      c.stream = pa_stream_new(context, "zq capture", &sampleFormat, nullptr);
      pa_stream_set_read_callback(c.stream, readable, &c);
      pa_stream_set_state_callback(c.stream, streamChanged, &c);
      const pa_buffer_attr attr{
          static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
          static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
          static_cast<std::uint32_t>(pa_usec_to_bytes(10'000, &sampleFormat))};
      const auto flags = static_cast<pa_stream_flags_t>(
          PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
      if (pa_stream_connect_record(c.stream, c.source, &attr, flags) < 0) quit(c, 1);
      break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      quit(c, 3);
      break;
    default:
      break;
  }
}

void timeUp(pa_mainloop_api* /*api*/, pa_time_event* /*event*/, const timeval* /*at*/, void* self) {
  auto& c = *static_cast<Capture*>(self);
  pa_mainloop_quit(c.loop, c.status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: zq_sound_capture SOURCE SECONDS RAW TIMES\n", stderr);
    return 2;
  }
  Capture c;
  c.source = argv[1];
  c.raw = std::fopen(argv[3], "wb");
  c.times = std::fopen(argv[4], "w");
  if (c.raw == nullptr || c.times == nullptr) {
    std::perror("zq_sound_capture");
    return 1;
  }
  c.loop = pa_mainloop_new();
  pa_mainloop_api* api = pa_mainloop_get_api(c.loop);
  timeval end{};
  pa_gettimeofday(&end);
  pa_timeval_add(&end, static_cast<pa_usec_t>(std::atof(argv[2]) * 1e6));
  api->time_new(api, &end, timeUp, &c);
  pa_context* context = pa_context_new(api, "zq capture");
  pa_context_set_state_callback(context, contextChanged, &c);
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return 3;
  int status = 0;
  pa_mainloop_run(c.loop, &status);
  std::fclose(c.raw);
  std::fclose(c.times);
  return c.status;
}
