#include "host/process.h"

namespace zq::host {

// The C runtime keeps descriptors 0 to 2 for the standard streams even when
// the program was started without them, and the files the game opens never
// take their place.
void keepStandardStreams() {}

}  // namespace zq::host
