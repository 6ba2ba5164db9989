#pragma once
// The heap blocks a test binary takes, counted by its replaced operator new
// (tests/<area>/heap_count.cpp). Only binaries holding that file may use it.

namespace zq::testing {

// Blocks taken and not yet given back, over the whole run.
long liveHeapBlocks();

// Counts the blocks taken from its making to its end, so that the test's
// own work outside it is left out.
class HeapWindow {
 public:
  HeapWindow();
  ~HeapWindow();
  HeapWindow(const HeapWindow&) = delete;
  HeapWindow& operator=(const HeapWindow&) = delete;
  // The blocks taken since the window was opened.
  long taken() const;

 private:
  long atOpening_;
};

}  // namespace zq::testing
