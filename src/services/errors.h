#pragma once
// Numbered service errors and the two ways a run ends early.

#include <stdexcept>
#include <string>

namespace zq::services {

inline constexpr int errorInvalidArgument = 5;
inline constexpr int errorFileNotFound = 53;
inline constexpr int errorReadPastEnd = 62;
inline constexpr int errorFileAccess = 75;  // a file could not be read, written or replaced

// A failing service call: `number` is the game's error number (5, 53, 62),
// what() a message for the player that says what went wrong and where.
class ServiceError : public std::runtime_error {
 public:
  ServiceError(int number, const std::string& message)
      : std::runtime_error(message), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

[[noreturn]] inline void fail(int number, const std::string& message) {
  throw ServiceError(number, message);
}

// The player closed the window or the desktop asked the program to end.
struct QuitRequested {};

// The run reached its end on the game clock (--until, or the end of a
// replayed recording when headless).
struct RunEnded {};

}  // namespace zq::services
