#pragma once
// What every machine's files share: the names a replacement leaves behind.

#include <string>

namespace zq::host {

// Whether `entry` is a temporary name of `name`'s (temporaryName's
// "<name>.<number>.tmp", or the older "<name>.tmp").
bool isTemporaryName(const std::string& entry, const std::string& name);

}  // namespace zq::host
