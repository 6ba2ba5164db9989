// The files the player names for the game to read or write as it runs (a
// replay, the logs): any of them may be a pipe or a terminal that keeps the
// game waiting, for its other end or for its reader.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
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

// Each line goes out as it is written; a pipe or terminal may keep the game
// waiting for its reader.
class FileLog final : public Log {
 public:
  explicit FileLog(int fd) : fd_(fd), mayWait_(mayWait(fd)) {}
  ~FileLog() override { ::close(fd_); }
  FileLog(const FileLog&) = delete;
  FileLog& operator=(const FileLog&) = delete;

  bool write(std::string_view text) override {
    std::optional<WaitingOnFile> waiting;
    if (mayWait_) waiting.emplace();
    while (!text.empty()) {
      const ssize_t written = ::write(fd_, text.data(), text.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return false;
      text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

 private:
  int fd_;
  bool mayWait_;
};

}  // namespace

std::unique_ptr<Log> openLog(const std::filesystem::path& path) {
  const int fd = openNamed(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return nullptr;
  return std::make_unique<FileLog>(fd);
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
