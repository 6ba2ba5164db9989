/*
 * Turns the argument list into an Options value and throws OptionError at the first argument it
 * cannot accept. Each pass splits one argument at "=", and small helpers then fetch its value, set
 * its flag or build its path, which may move the loop on by one argument. Rules about combinations
 * are checked after the loop, so the order of the options does not matter to them.
 */
#include "shell/options.h"

#include <charconv>

namespace zq::shell {
namespace {

constexpr int maxScale = 16;
constexpr int maxVolume = 100;
// About 1.1 million million milliseconds, close to 35 years.
constexpr std::int64_t maxUntilMs = std::int64_t{1} << 40;

std::int64_t wholeNumber(std::string_view option, std::string_view text, std::int64_t low,
                         std::int64_t high) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The parse must use up the whole text: "3x" stops at the x and fails, as do "+3" and " 3",
  // which from_chars does not accept. "-5" parses and is then refused by the lower bound. The
  // bounds also let callers narrow the result to int.
  if (text.empty() || ec != std::errc{} || ptr != end || value < low || value > high) {
    throw OptionError(std::string(option) + " needs a whole number from " + std::to_string(low) +
                      " to " + std::to_string(high) + ", not '" + std::string(text) + "'");
  }
  return value;
}

// Arguments are UTF-8 on every system, Windows too, where a name made from
// plain chars would be read in another code page.
std::filesystem::path utf8Path(std::string_view text) {
  return std::u8string(text.begin(), text.end());
}

}  // namespace

// A repeated option that takes a value keeps the last one given.
Options parseOptions(std::span<const std::string_view> args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Only the first "=" splits, so "--folder=a=b" names the folder "a=b". Short options are not
    // split, which makes "-h=1" an unknown argument.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    auto value = [&]() -> std::string_view {
      // An inline value wins even when it is empty, so "--scale=" fails as a number instead of
      // taking the next argument.
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw OptionError(std::string(name) + " needs a value");
      // Moves the loop's own index, so the value is not read again as an option. The next argument
      // is taken whatever it looks like: "--record --headless" records to a file named
      // "--headless".
      return args[++i];
    };
    auto flag = [&](bool& target) {
      if (inlineValue) throw OptionError(std::string(name) + " takes no value");
      target = true;
    };
    auto path = [&]() {
      std::string_view v = value();
      if (v.empty()) throw OptionError(std::string(name) + " needs a file name");
      return utf8Path(v);
    };

    if (name == "--help" || name == "-h") {
      flag(o.help);
    } else if (name == "--version") {
      flag(o.version);
    } else if (name == "--fullscreen") {
      flag(o.window.fullscreen);
    } else if (name == "--square-pixels") {
      flag(o.window.squarePixels);
    } else if (name == "--headless") {
      flag(o.headless);
    } else if (name == "--scale") {
      o.window.scale = static_cast<int>(wholeNumber(name, value(), 1, maxScale));
    } else if (name == "--folder") {
      std::string_view v = value();
      if (v.empty()) throw OptionError("--folder needs a folder name");
      o.folder = utf8Path(v);
    } else if (name == "--user-folder") {
      flag(o.userFolder);
    } else if (name == "--volume") {
      o.window.volume = static_cast<int>(wholeNumber(name, value(), 0, maxVolume));
    } else if (name == "--no-pause") {
      // flag() can only set its target to true, while this option has to turn a setting off, hence
      // the detour through a local.
      bool off = false;
      flag(off);
      o.window.pauseWhenAway = !off;
    } else if (name == "--until") {
      o.untilMs = wholeNumber(name, value(), 0, maxUntilMs);
    } else if (name == "--screenshot") {
      o.screenshot = path();
    } else if (name == "--record") {
      o.record = path();
    } else if (name == "--replay") {
      o.replay = path();
    } else if (name == "--sound-log") {
      o.soundLog = path();
    } else {
      throw OptionError("unknown argument '" + std::string(arg) + "'");
    }
  }
  // Tests whether a time was given, not its size, so "--until 0" is enough.
  if (o.headless && !o.untilMs && !o.replay) {
    throw OptionError("--headless needs --until or --replay, or the run would never end");
  }
  if (o.folder && o.userFolder) {
    throw OptionError("--folder and --user-folder each choose the folder; give one of them");
  }
  return o;
}

// The upper limits come from the constants the parser checks against; the defaults are plain text
// and must be kept in step by hand.
std::string usage() {
  return "usage: zq [options]\n"
         "  --fullscreen        start in desktop-sized full screen\n"
         "  --scale N           window of N times 320 x 240, N from 1 to " +
         std::to_string(maxScale) +
         " (default: fit the desktop)\n"
         "  --square-pixels     show pixels square instead of in the 4:3 shape\n"
         "  --folder DIR        keep ZQ.SCO in DIR (made when missing)\n"
         "  --user-folder       keep ZQ.SCO in ${XDG_DATA_HOME:-~/.local/share}/zq\n"
         "  --volume N          the sound's loudness, 0 to " +
         std::to_string(maxVolume) +
         " (default 50)\n"
         "  --no-pause          play on while the window is left or minimised\n"
         "  --headless          no window, no sound; the clock runs as fast as it can\n"
         "  --until MS          end the run when the game clock reaches MS milliseconds\n"
         "  --screenshot FILE   when the run ends, write the screen to FILE as PNG\n"
         "  --record FILE       write the input the game takes to FILE\n"
         "  --replay FILE       feed the input recorded in FILE to the game\n"
         "  --sound-log FILE    write one line per sound as it starts to FILE\n"
         "  --version           print the version and end\n"
         "  -h, --help          print this text and end\n"
         "Exit status: 0 when the game ends normally, 1 after an error, 2 for a faulty\n"
         "argument or replay file.\n";
}

}  // namespace zq::shell
