// A record is the time since the record before it (7 bits a byte, low bits
// first, the top bit set on all but the last), a tag byte and the tag's
// bytes. A record never spans two blocks, so no block is ever moved.

#include "services/replay.h"

#include <algorithm>

namespace zq::services {
namespace {

// The usual size of a block; a record larger than this gets a block of its own size.
constexpr std::size_t blockBytes = std::size_t{64} << 10;

// The gaps hold the stick and button state: sticks are 1 and 2, buttons 3 to 6, attach 7 and 8,
// detach 9 and 10. take tells them apart by comparing ranges, so the order matters.
enum Tag : std::uint8_t {
  keyTag,         // character, scan code
  stickTag,       // + stick: x, y
  buttonTag = 3,  // + 2 * stick + down
  attachTag = 7,  // + stick
  detachTag = 9,  // + stick
  shotTag = 11,   // length, the file's name
  textTag,        // length, the characters, each one key
};

// 300 is written as 0xAC 0x02: the low seven bits, 44, with the top bit set, then 2. A 64-bit
// number needs at most ten bytes, which the callers' buffers allow for.
std::size_t putNumber(std::uint8_t* out, std::uint64_t n) {
  std::size_t size = 0;
  for (; n >= 0x80; n >>= 7) out[size++] = static_cast<std::uint8_t>(n | 0x80);
  out[size++] = static_cast<std::uint8_t>(n);
  return size;
}

std::uint64_t takeNumber(const std::vector<std::uint8_t>& block, std::size_t& at) {
  std::uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = block[at++];
    n |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if (byte < 0x80) return n;
  }
}

std::uint8_t byteOf(int value) { return static_cast<std::uint8_t>(value); }

}  // namespace

void Replay::add(const ReplayLine& line) {
  std::uint8_t head[16];
  std::size_t size = 0;
  const host::Event& e = line.event;
  if (line.shot) {
    head[size++] = shotTag;
    size += putNumber(head + size, line.shotFile.size());
    append(line.us, head, size, line.shotFile);
    return;
  }
  switch (e.kind) {
    case host::EventKind::key:
      head[size++] = keyTag;
      head[size++] = byteOf(e.character);
      head[size++] = byteOf(e.scanCode);
      break;
    case host::EventKind::stick:
      head[size++] = byteOf(stickTag + e.stick);
      head[size++] = byteOf(e.x);
      head[size++] = byteOf(e.y);
      break;
    case host::EventKind::button:
      // Button 1 of stick B pressed is 3 + 2 * 1 + 1 = 6. A stick other than 0 or 1 would run into
      // the next tag.
      head[size++] = byteOf(buttonTag + 2 * e.stick + (e.down ? 1 : 0));
      break;
    case host::EventKind::attach:
      head[size++] = byteOf(attachTag + e.stick);
      break;
    case host::EventKind::detach:
      head[size++] = byteOf(detachTag + e.stick);
      break;
    case host::EventKind::quit:
    case host::EventKind::screenshot:
      return;  // never in a recording
  }
  append(line.us, head, size);
}

void Replay::addText(std::int64_t us, std::string_view characters) {
  // An empty record must not be stored, since take reads a character before it looks at the
  // length.
  if (characters.empty()) return;
  std::uint8_t head[16];
  std::size_t size = 0;
  head[size++] = textTag;
  size += putNumber(head + size, characters.size());
  append(us, head, size, characters);
}

// `us` must not be less than lastUs_, because the difference is stored unsigned.
void Replay::append(std::int64_t us, const std::uint8_t* head, std::size_t headSize,
                    std::string_view payload) {
  std::uint8_t delay[10];
  const std::size_t delaySize = putNumber(delay, static_cast<std::uint64_t>(us - lastUs_));
  const std::size_t size = delaySize + headSize + payload.size();
  // Room for the whole record is made sure of first, so the inserts below never reallocate. What
  // is left of the old block stays unused.
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
    blocks_.emplace_back().reserve(std::max(blockBytes, size));
  }
  std::vector<std::uint8_t>& block = blocks_.back();
  block.insert(block.end(), delay, delay + delaySize);
  block.insert(block.end(), head, head + headSize);
  block.insert(block.end(), payload.begin(), payload.end());
  lastUs_ = us;
  // With nothing left waiting, nextUs_ has to be worked out anew from the record just added.
  if (finished()) arrive();
}

// Finds the next record and sets nextUs_ to its time, or to never. The delay is read through a
// copy of the offset, so take meets it again and skips it.
void Replay::arrive() {
  while (block_ < blocks_.size() && offset_ == blocks_[block_].size()) {
    // Stays at the end of the last block, since append may still add to it.
    if (block_ + 1 == blocks_.size()) break;
    ++block_;
    offset_ = 0;
  }
  if (block_ == blocks_.size() || offset_ == blocks_[block_].size()) {
    nextUs_ = never;
    return;
  }
  std::size_t at = offset_;
  nextUs_ = takenUs_ + static_cast<std::int64_t>(takeNumber(blocks_[block_], at));
}

// A record must be waiting. The result is current_, which the next call overwrites.
const ReplayLine& Replay::take() {
  const std::vector<std::uint8_t>& block = blocks_[block_];
  std::size_t at = offset_;
  takeNumber(block, at);
  const std::uint8_t tag = block[at++];
  current_.us = nextUs_;
  current_.shot = false;
  host::Event& e = current_.event;
  // The text and key branches set no kind, so they rely on a fresh Event being a key.
  e = host::Event{};
  if (tag == textTag) {
    const std::uint64_t length = takeNumber(block, at);
    e.character = block[at + typed_];
    // A text record gives one key a call, and offset_ stays at its start until the last. For "hi",
    // the first call returns 'h' with typed_ at 1; the second returns 'i' and moves on.
    if (++typed_ < length) return current_;  // the rest is typed at the same time
    typed_ = 0;
    at += length;
  } else if (tag == shotTag) {
    const std::uint64_t length = takeNumber(block, at);
    current_.shot = true;
    current_.shotFile.assign(reinterpret_cast<const char*>(block.data() + at), length);
    at += length;
  } else if (tag == keyTag) {
    e.character = block[at++];
    e.scanCode = block[at++];
  } else if (tag < buttonTag) {
    e.kind = host::EventKind::stick;
    e.stick = tag - stickTag;
    e.x = block[at++];
    e.y = block[at++];
  } else if (tag < attachTag) {
    e.kind = host::EventKind::button;
    e.stick = (tag - buttonTag) / 2;
    e.down = (tag - buttonTag) % 2 == 1;
  } else {
    e.kind = tag < detachTag ? host::EventKind::attach : host::EventKind::detach;
    // Works for both because the tags lie two apart: 8 gives 1 and 10 gives 3 % 2 = 1, both stick
    // B.
    e.stick = (tag - attachTag) % 2;
  }
  offset_ = at;
  // Set before arrive, which adds the next record's delay to it.
  takenUs_ = nextUs_;
  arrive();
  return current_;
}

}  // namespace zq::services
