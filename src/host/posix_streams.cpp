// The files the player names for the game to read or write as it runs (a
// replay, the logs): any of them may be a pipe or a terminal that keeps the
// game waiting, for its other end or for its reader.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <streambuf>
#include <vector>

#include "host/files.h"
#include "host/signals.h"

namespace zq::host {
namespace {

bool plainFile(const struct stat& info) { return S_ISREG(info.st_mode); }

bool mayWait(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) != 0 || !plainFile(info);
}

bool mayWait(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) != 0 || !plainFile(info);
}

int openNamed(const std::filesystem::path& path, int flags) {
  std::optional<WaitingOnFile> waiting;
  if (mayWait(path)) waiting.emplace();
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A log's bytes go out at each flush (the game flushes every line). A
// failed write fails the flush, with errno saying why.
class LogBuffer final : public std::streambuf {
 public:
  explicit LogBuffer(int fd) : fd_(fd), mayWait_(mayWait(fd)) {}
  ~LogBuffer() override {
    LogBuffer::sync();
    ::close(fd_);
  }
  LogBuffer(const LogBuffer&) = delete;
  LogBuffer& operator=(const LogBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      pending_.push_back(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    pending_.append(bytes, static_cast<std::size_t>(count));
    return count;
  }

  int sync() override {
    if (pending_.empty()) return 0;
    std::optional<WaitingOnFile> waiting;
    if (mayWait_) waiting.emplace();
    std::size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t written = ::write(fd_, pending_.data() + done, pending_.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) {
        pending_.clear();
        return -1;
      }
      done += static_cast<std::size_t>(written);
    }
    pending_.clear();
    return 0;
  }

 private:
  int fd_;
  bool mayWait_;
  std::string pending_;
};

class Log final : public std::ostream {
 public:
  explicit Log(int fd) : std::ostream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

 private:
  LogBuffer buffer_;
};

}  // namespace

std::unique_ptr<std::ostream> openLog(const std::filesystem::path& path) {
  const int fd = openNamed(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return nullptr;
  return std::make_unique<Log>(fd);
}

std::string readPieces(const std::filesystem::path& path,
                       const std::function<void(std::string_view)>& take) {
  const int fd = openNamed(path, O_RDONLY);
  if (fd < 0) return std::strerror(errno);
  struct Closing {
    int fd;
    ~Closing() { ::close(fd); }
  } closing{fd};
  const bool waits = mayWait(fd);
  std::vector<char> piece(std::size_t{64} << 10);
  for (;;) {
    ssize_t got = -1;
    {
      std::optional<WaitingOnFile> waiting;
      if (waits) waiting.emplace();
      do {
        got = ::read(fd, piece.data(), piece.size());
      } while (got < 0 && errno == EINTR);
    }
    if (got < 0) return std::strerror(errno);
    if (got == 0) return "";
    take({piece.data(), static_cast<std::size_t>(got)});
  }
}

}  // namespace zq::host
