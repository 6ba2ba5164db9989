#pragma once
// A log kept in memory, for the tests that read what the game wrote to it.

#include <string>
#include <string_view>

#include "host/files.h"

namespace zq::testing {

class StringLog final : public host::Log {
 public:
  bool write(std::string_view text) override {
    text_ += text;
    return true;
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

}  // namespace zq::testing
