#pragma once
// What the program sets up about its own process before anything else.

namespace zq::host {

// Opens /dev/null on each of standard input, output and error that the
// program was started without (`2>&-`), so that no file the game opens
// takes its number and gets the messages meant for the terminal.
void keepStandardStreams();

}  // namespace zq::host
