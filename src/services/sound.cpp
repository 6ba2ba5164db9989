#include "services/sound.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "host/files.h"
#include "services/clock.h"
#include "services/errors.h"
#include "services/machine.h"
#include "services/recording.h"

namespace zq::services {
namespace {

static_assert(soundTimePerUs == host::soundTimePerUs);

std::int64_t soundNow(const Machine& m) { return m.clock.nowUs * soundTimePerUs; }

// The first microsecond of the game clock at or after sound time t.
std::int64_t clockUsAt(std::int64_t t) { return (t + soundTimePerUs - 1) / soundTimePerUs; }

void writeLogLine(Machine& m, std::int64_t t, std::string_view what) {
  host::Log* log = m.recording.soundLog.get();
  if (log == nullptr) return;
  std::int64_t us = (t + soundTimePerUs / 2) / soundTimePerUs;
  std::array<char, 48> time{};
  std::snprintf(time.data(), time.size(), "%lld.%03lld ", static_cast<long long>(us / 1000),
                static_cast<long long>(us % 1000));
  // Written line by line, so that however the run ends no line is lost.
  std::string line = time.data();
  line += what;
  line += '\n';
  errno = 0;
  checkWritten(log->write(line), "the sound log", m.recording.soundLogName);
}

void logSound(Machine& m, const QueuedSound& s) {
  if (m.recording.soundLog == nullptr) return;
  std::array<char, 32> what{};
  int length = std::snprintf(what.data(), what.size(), "%d %d", s.frequency, s.units);
  writeLogLine(m, s.start, std::string_view(what.data(), static_cast<std::size_t>(length)));
}

// Logs the sounds whose start the clock has reached and retires those that
// have ended.
void catchUp(Machine& m) {
  std::int64_t now = soundNow(m);
  for (QueuedSound& s : m.sound.queue) {
    if (s.start > now) break;
    if (!s.logged) {
      logSound(m, s);
      s.logged = true;
    }
  }
  while (!m.sound.queue.empty() && m.sound.queue.front().end <= now) m.sound.queue.pop_front();
}

void waitUntilSoundTime(Machine& m, std::int64_t t) {
  std::int64_t us = clockUsAt(t);
  if (us > m.clock.nowUs) advanceClock(m, us - m.clock.nowUs);
}

void silence(Machine& m) {
  catchUp(m);
  m.sound.queue.clear();
  m.sound.queueEnd = soundNow(m);
  m.host->clearSound(m.sound.queueEnd);
  writeLogLine(m, m.sound.queueEnd, "clear");
}

// One sound of `units` > 0 (frequency 0: a silence), in the current mode.
void playSound(Machine& m, int frequency, int units) {
  SoundState& sound = m.sound;
  // Only sounds that have not ended take room in the queue.
  catchUp(m);
  if (sound.background) {
    // Full means 256 waiting besides the one playing; room comes when the
    // first of them starts.
    for (;;) {
      const bool playing = !sound.queue.empty() && sound.queue.front().start <= soundNow(m);
      if (sound.queue.size() - (playing ? 1 : 0) < soundQueueCapacity) break;
      waitUntilSoundTime(m, playing ? sound.queue.front().end : sound.queue.front().start);
    }
  }
  std::int64_t start = std::max(soundNow(m), sound.queueEnd);
  // The host gets each sound with its start as soon as that is known,
  // before the clock reaches it, so the audio plays it on time and joins
  // it to the one before without a gap: the model here and the audio run
  // on the same timeline.
  m.host->queueSound(frequency, units, start);
  // In the foreground the sound starts when every earlier one has ended:
  // the clock waits for that moment, and the sound follows the last one
  // without a gap.
  if (!sound.background) waitUntilSoundTime(m, start);
  QueuedSound s{frequency, units, start, start + units * soundTimePerUnit, false};
  sound.queue.push_back(s);
  sound.queueEnd = s.end;
  catchUp(m);
}

// A music string's number: an optional "=", an optional sign and at most
// five digits; nullopt when there is none.
class MusicReader {
 public:
  explicit MusicReader(std::string_view text) : text_(text) {}

  bool atEnd() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ';')) ++pos_;
    return pos_ >= text_.size();
  }
  char letter() {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
  }
  bool more() const { return pos_ < text_.size(); }

  int number(char command, int low, int high) {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '=') ++pos_;
    bool negative = false;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      negative = text_[pos_] == '-';
      ++pos_;
    }
    int digits = 0;
    int value = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      if (++digits > 5) bad(std::string("more than five digits after \"") + command + "\"");
      value = value * 10 + (text_[pos_++] - '0');
    }
    if (digits == 0) bad(std::string("\"") + command + "\" needs a number");
    if (negative) value = -value;
    if (value < low || value > high) {
      bad(std::string("\"") + command + "\" " + std::to_string(value) + " is outside " +
          std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
  }

  [[noreturn]] void bad(const std::string& what) const {
    fail(errorInvalidArgument, "playMusic: " + what + " in \"" + std::string(text_) + "\"");
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Note n, or a rest for n = 0, with the current tempo and default length.
void playNote(Machine& m, int note) {
  int u = 139776 / (m.sound.tempo * m.sound.noteLength);
  if (u == 0) return;
  if (note == 0) {
    playSound(m, 0, u);
    return;
  }
  playSound(m, noteFrequency(note), std::max(1, 7 * u / 8));
  if (u / 8 != 0) playSound(m, 0, u / 8);
}

}  // namespace

int noteFrequency(int note) {
  static constexpr std::array<int, 12> topOctave = {4186, 4435, 4699, 4978, 5274, 5588,
                                                    5920, 6272, 6645, 7040, 7459, 7902};
  int octave = (note - 1) / 12;
  int f = topOctave[static_cast<std::size_t>((note - 1) % 12)];
  int shift = 6 - octave;
  if (shift == 0) return f;
  // Shifted right, with the last bit shifted out added back.
  return (f >> shift) + ((f >> (shift - 1)) & 1);
}

void playTone(Machine& m, int frequency, double ticks) {
  if (frequency < 37) {
    fail(errorInvalidArgument,
         "playTone: frequency " + std::to_string(frequency) + " Hz is below 37 Hz");
  }
  if (!(ticks >= 0 && ticks < 65536)) {
    fail(errorInvalidArgument,
         "playTone: duration " + std::to_string(ticks) + " is outside 0 to 65535 clock ticks");
  }
  auto units = static_cast<int>(std::lround(ticks * unitsPerTick));
  if (units == 0) {
    silence(m);
    return;
  }
  playSound(m, frequency, units);
}

void playMusic(Machine& m, std::string_view music) {
  MusicReader reader(music);
  while (!reader.atEnd()) {
    char command = reader.letter();
    switch (command) {
      case 'M': {
        char mode = reader.more() ? reader.letter() : '\0';
        if (mode == 'B') {
          m.sound.background = true;
        } else if (mode == 'F') {
          m.sound.background = false;
        } else {
          reader.bad("\"M\" must be followed by \"B\" or \"F\"");
        }
        break;
      }
      case 'T':
        m.sound.tempo = reader.number(command, 32, 255);
        break;
      case 'L':
        m.sound.noteLength = reader.number(command, 1, 64);
        break;
      case 'N':
        playNote(m, reader.number(command, 0, 84));
        break;
      default:
        reader.bad(std::string("unknown music command \"") + command + "\"");
    }
  }
}

void soundClockMoved(Machine& m) { catchUp(m); }

void startSoundLog(Machine& m, const std::filesystem::path& file) {
  std::unique_ptr<host::Log> log = host::openLog(file);
  if (!log) throw std::runtime_error("cannot write the sound log " + file.string());
  m.recording.soundLog = std::move(log);
  m.recording.soundLogName = file.string();
}

}  // namespace zq::services
