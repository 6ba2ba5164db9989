#pragma once
// Numbered service errors and the two ways a run ends early.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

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
  // As the game reports it: "error 62: ..." .
  std::string report() const { return "error " + std::to_string(number_) + ": " + what(); }

 private:
  int number_;
};

[[noreturn]] inline void fail(int number, const std::string& message) {
  throw ServiceError(number, message);
}

// Bytes from a file as a message shows them, so that a message stays short
// and printable whatever the file holds: at most `shownLength` characters,
// then "…"; a backslash, a double quote, and every byte that is not printable
// ASCII written as an escape (\\, \", \r, \n, \t, \xNN).
inline constexpr std::size_t shownLength = 40;
std::string showField(std::string_view bytes);
// The same in double quotes.
std::string quoteField(std::string_view bytes);

// A line for the player on the standard error: "zq: " and `text`.
void complain(std::string_view text);

// The player closed the window or the desktop asked the program to end.
struct QuitRequested {};

// The run reached its end on the game clock (--until, or the end of a
// replayed recording when headless).
struct RunEnded {};

}  // namespace zq::services
