// The native tone renderer driven as the page's audio worklet drives it:
// sounds and silencings read from standard input ("add FREQUENCY UNITS
// START", "clear AT", in sound time), the game clock following the audio
// clock from 0, one render quantum of 128 samples at a time; the samples
// go to standard output as 32-bit floats in the machine's byte order.
// usage: zq_tone_dump LATENCY_US SAMPLES

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/tone_render.h"

int main(int argc, char** argv) {
  using zq::host::ToneRenderer;
  if (argc != 3) {
    std::cerr << "usage: zq_tone_dump LATENCY_US SAMPLES\n";
    return 2;
  }
  ToneRenderer renderer(std::atoll(argv[1]));
  const long long total = std::atoll(argv[2]);
  std::string command;
  while (std::cin >> command) {
    if (command == "add") {
      int frequency = 0;
      int units = 0;
      std::int64_t start = 0;
      std::cin >> frequency >> units >> start;
      renderer.add(zq::host::Tone{frequency, units, start});
    } else if (command == "clear") {
      std::int64_t at = 0;
      std::cin >> at;
      renderer.clear(at);
    } else {
      std::cerr << "zq_tone_dump: unknown command " << command << "\n";
      return 2;
    }
  }
  constexpr long long quantum = 128;
  std::vector<float> samples(quantum);
  for (long long frame = 0; frame < total; frame += quantum) {
    const double us = static_cast<double>(frame) * 1e6 / ToneRenderer::sampleRate;
    renderer.follow(std::llround(us) * zq::host::soundTimePerUs);
    renderer.render(samples);
    std::fwrite(samples.data(), sizeof(float), samples.size(), stdout);
  }
  return 0;
}
