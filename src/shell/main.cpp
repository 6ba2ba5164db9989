#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "host/process.h"
#include "host/signals.h"
#include "play/game.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/recording.h"
#include "services/screenshot.h"
#include "shell/icon.h"
#include "shell/options.h"
#include "shell/shell.h"

namespace {

using namespace zq;

// Memory that runs out ends the program where it happens, with a message:
// there may be no room left even for the exception that would carry one.
[[noreturn]] void outOfMemory() {
  std::fputs("zq: out of memory\n", stderr);
  std::_Exit(1);
}

// Input sources and logs named on the command line. A faulty replay, or a
// file that cannot be opened, is a faulty argument (status 2); a log that
// cannot be written ends the run as a failure (status 1).
int wireRecordings(Game& g, const shell::Options& o) {
  try {
    if (o.replay) services::loadReplay(g.m, *o.replay);
    if (o.record) services::startRecording(g.m, *o.record);
    if (o.soundLog) services::startSoundLog(g.m, *o.soundLog);
  } catch (const services::LogWriteError& e) {
    services::complain(e.what());
    return 1;
  } catch (const std::exception& e) {  // a replay's faulty line is named with its number
    services::complain(e.what());
    return 2;
  }
  if (o.untilMs) {
    g.m.clock.untilUs = *o.untilMs * 1000;
  } else if (o.headless && o.replay) {
    g.m.clock.untilUs = services::replayEndUs(g.m);
  }
  return 0;
}

int finish(Game& g, const shell::Options& o, int status) {
  if (!o.screenshot) return status;
  try {
    services::writeScreenshot(g.m.screen, *o.screenshot);
  } catch (const std::exception& e) {
    services::complain(e.what());
    return status == 0 ? 1 : status;
  }
  return status;
}

int run(Game& g, const shell::Options& o) {
  try {
    if (o.userFolder) {
      services::useFolder(g.m, services::userDataFolder());
    } else if (o.folder) {
      services::useFolder(g.m, *o.folder);
    }
    shell::startUp(g);
    shell::runStages(g, play::Stage::titleSequence);
  } catch (const services::RunEnded&) {
    return finish(g, o, 0);
  } catch (const services::QuitRequested&) {
    return finish(g, o, 0);
  } catch (const services::ServiceError& e) {
    const std::string report = e.report();
    services::complain(report);
    shell::showError(g, report);
    return 1;
  } catch (const std::exception& e) {
    services::complain(e.what());
    shell::showError(g, e.what());
    return 1;
  }
  return finish(g, o, 0);
}

}  // namespace

int main(int argc, char** argv) {
  host::keepStandardStreams();
  std::set_new_handler(outOfMemory);
  std::vector<std::string_view> args(argv + 1, argv + argc);
  shell::Options options;
  try {
    options = shell::parseOptions(args);
  } catch (const shell::OptionError& e) {
    services::complain(e.what());
    std::fputs(shell::usage().c_str(), stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(shell::usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs("zq " ZQ_VERSION "\n", stdout);
    return 0;
  }

  host::catchEndSignals();
  // The display comes first: without it nothing else happens, and no file
  // is read or written.
  std::unique_ptr<host::Host> host;
  if (options.headless) {
    host = host::openHeadlessHost();
  } else {
    std::string error;
    host = host::openWindowHost(options.window, error);
    if (!host) {
      std::fputs("Color Graphics card not available\n", stdout);
      services::complain("the window could not be opened: " + error);
      return 1;
    }
    // The window's icon is the desktop's: QUIB as the game draws him.
    std::vector<shell::Icon> icons;
    std::vector<host::IconImage> images;
    for (int size : shell::windowIconSizes) icons.push_back(shell::drawIcon(size));
    images.reserve(icons.size());
    for (const shell::Icon& icon : icons) images.push_back({icon.size, icon.rgba});
    host->setIcons(images);
  }
  auto game = std::make_unique<Game>();
  game->m.host = std::move(host);
  if (int status = wireRecordings(*game, options); status != 0) return status;
  return run(*game, options);
}
