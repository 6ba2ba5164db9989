#include <iostream>
#include <string_view>
#include <vector>

#include "shell/options.h"

int main(int argc, char** argv) {
  using namespace zq;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  shell::Options options;
  try {
    options = shell::parseOptions(args);
  } catch (const shell::OptionError& e) {
    std::cerr << "zq: " << e.what() << "\n" << shell::usage();
    return 2;
  }
  if (options.help) {
    std::cout << shell::usage();
    return 0;
  }
  if (options.version) {
    std::cout << "zq " << ZQ_VERSION << "\n";
    return 0;
  }
  return 0;
}
