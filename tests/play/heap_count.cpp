// The operator new of this test binary: it counts the blocks alive, and the
// blocks taken while a HeapWindow is open.

#include "../support/heap_count.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> liveBlocks{0};
std::atomic<long> windowBlocks{0};
std::atomic<int> openWindows{0};

void* take(std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;
  void* p = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else {
    p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  }
  if (p == nullptr) throw std::bad_alloc();
  ++liveBlocks;
  if (openWindows > 0) ++windowBlocks;
  return p;
}

void giveBack(void* p) noexcept {
  if (p == nullptr) return;
  --liveBlocks;
  std::free(p);
}
}  // namespace

// The replaced operators take their blocks from malloc, so free is right.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return take(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return take(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept { giveBack(p); }
void operator delete(void* p, std::size_t) noexcept { giveBack(p); }
void operator delete(void* p, std::align_val_t) noexcept { giveBack(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { giveBack(p); }

namespace zq::testing {

long liveHeapBlocks() { return liveBlocks; }

HeapWindow::HeapWindow() : atOpening_(windowBlocks) { ++openWindows; }
HeapWindow::~HeapWindow() { --openWindows; }
long HeapWindow::taken() const { return windowBlocks - atOpening_; }

}  // namespace zq::testing
