// The game's files on a POSIX system, and under node and in the page
// through the toolchain's file system.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/file_names.h"
#include "host/files.h"

namespace zq::host {
namespace {

std::string reason(int error) {
  if (error == ELOOP) return "a folder on the way is a link, which is not followed";
  return std::strerror(error);
}

// Each part of a relative `folder` opened in turn, none of them a link.
int openWithoutLinks(const std::filesystem::path& folder) {
  // Opening part by part from a descriptor ties each step to the folder already opened, even if a
  // path is renamed meanwhile.
  int at = ::open(folder.is_absolute() ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::filesystem::path& part : folder.relative_path()) {
    if (at < 0) break;
    if (part.empty() || part == ".") continue;
    int next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Kept because fstatat and close may overwrite errno, which the caller reads after a failure.
    int error = errno;
    struct stat info {};
    // The open may report a link as "not a directory"; looking at the entry itself turns that into
    // the ELOOP that reason explains.
    if (next < 0 && ::fstatat(at, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
      error = ELOOP;
    }
    ::close(at);
    errno = error;
    at = next;
  }
  return at;
}

// `variable`'s folder, or `underHome` (".config", ".local/share") in $HOME;
// empty when neither names an absolute path.
std::filesystem::path baseFolder(const char* variable, const char* underHome) {
  const char* named = std::getenv(variable);
  // A relative value counts as unset and falls through to the home folder.
  if (named != nullptr && named[0] == '/') return named;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::filesystem::path(home) / underHome;
}

// A value of user-dirs.dirs: "$HOME/rest" or an absolute path, in quotes.
std::filesystem::path userDirValue(std::string_view value, const char* home) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
  value = value.substr(1, value.size() - 2);
  if (value == "$HOME" || value.starts_with("$HOME/")) {
    if (home == nullptr || home[0] != '/') return {};
    // Skips "$HOME/", six characters: the rest must not start with a slash, or it would replace
    // the home path when joined. For a bare "$HOME" the start is held at its length, 5, since
    // substr throws beyond that.
    return std::filesystem::path(home) /
           std::string(value.substr(std::min<std::size_t>(6, value.size())));
  }
  if (value.starts_with("/")) return std::string(value);
  return {};
}

}  // namespace

// Reads up to and including the first `end`, or to the file's end, but at most `most` bytes.
// Reaching the limit still counts as read, so a caller tells a cut text by its missing `end`.
FileRead readFile(const std::filesystem::path& path, char end, std::size_t most) {
  FileRead result;
  // It is looked at before it is opened too, for the file systems that
  // would wait in the open itself (node's).
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    result.outcome = FileRead::Outcome::notRegular;
    return result;
  }
  // O_NONBLOCK keeps the open from waiting on a pipe put there since the look above.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.outcome = errno == ENOENT ? FileRead::Outcome::missing : FileRead::Outcome::cannotOpen;
    result.why = reason(errno);
    return result;
  }
  // Asked of the descriptor this time, as the path may lead to another file by now.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.outcome = FileRead::Outcome::notRegular;
    return result;
  }
  char buffer[4096];
  while (result.bytes.size() < most) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - result.bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.outcome = FileRead::Outcome::cannotRead;
      result.why = reason(errno);
      // Bytes read before the failure are dropped, so a partial text is not taken for the file.
      result.bytes.clear();
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    std::string_view chunk(buffer, static_cast<std::size_t>(n));
    std::size_t stop = chunk.find(end);
    // With end '\n', "ab\ncd" adds "ab\n"; without a match npos takes the whole chunk.
    result.bytes.append(chunk.substr(0, stop == std::string_view::npos ? stop : stop + 1));
    if (stop != std::string_view::npos) break;
  }
  ::close(fd);
  result.outcome = FileRead::Outcome::read;
  return result;
}

// The lock of a file is its folder's: the file itself is replaced under it.
struct FileLock::State {
  int folder = -1;
  State() = default;
  ~State() {
    // Closing the descriptor is what gives up the lock.
    if (folder >= 0) ::close(folder);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

FileLock::FileLock() : state_(std::make_unique<State>()) {}
FileLock::~FileLock() = default;

// Waits until the lock is free; an empty string means it is held. It binds those who also take it,
// not other programs. A second take for a folder already held would wait on the first, since the
// two descriptors count as separate holders.
std::string FileLock::take(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return reason(errno);
  int taken = 0;
  do {
    taken = ::flock(fd, LOCK_EX);
  } while (taken != 0 && errno == EINTR);
  if (taken != 0) {
    const int error = errno;
    ::close(fd);
    return reason(error);
  }
  // The former lock is let go after the new one is held, so a failed take leaves it in place.
  if (state_->folder >= 0) ::close(state_->folder);
  state_->folder = fd;
  return "";
}

// A save goes begin, write, close, rename, syncFolder. Until the rename the old file stays
// untouched, and dropping the object at any step before it removes the temporary file.
struct Replacement::State {
  int folder = -1;
  int fd = -1;
  std::string name;
  std::string temp;
  bool tempExists = false;

  ~State() { abandon(); }
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void abandon() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    // The name is relative to the folder's descriptor, so that is closed last.
    if (tempExists) ::unlinkat(folder, temp.c_str(), 0);
    tempExists = false;
    if (folder >= 0) ::close(folder);
    folder = -1;
  }
};

Replacement::Replacement() : state_(std::make_unique<State>()) {}
Replacement::~Replacement() = default;

std::string Replacement::begin(const std::filesystem::path& folder, bool folderLinks,
                               const std::string& name, const std::string& temp) {
  State& s = *state_;
  // Ends a save left open on this object before its names are overwritten.
  s.abandon();
  s.name = name;
  s.temp = temp;
  const std::filesystem::path shown = folder.empty() ? "." : folder;
  s.folder = folderLinks ? ::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : openWithoutLinks(shown);
  if (s.folder < 0) return reason(errno);
  struct stat old {};
  bool keepMode = false;
  // The entry itself is looked at: a link under this name is let through, and the rename replaces
  // the link, not the file it points to.
  if (::fstatat(s.folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISREG(old.st_mode)) {
      keepMode = true;
    } else if (!S_ISLNK(old.st_mode)) {
      return "it is not a regular file";
    }
  } else if (errno != ENOENT) {
    return reason(errno);
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_EXCL makes sure the file is new and not one somebody else has open. One leftover is
    // removed and the open tried again; a second clash is reported.
    s.fd = ::openat(s.folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
    if (s.fd >= 0 || errno != EEXIST || attempt > 0) break;
    // Left by a run that ended while saving.
    if (::unlinkat(s.folder, temp.c_str(), 0) != 0) return temp + ": " + reason(errno);
  }
  if (s.fd < 0) return reason(errno);
  // Set after the open has succeeded, so abandon does not delete a file that was not made here.
  s.tempExists = true;
  // The umask narrows the 0666 above, and a stricter old mode such as 0600 must carry over to the
  // new file.
  if (keepMode && ::fchmod(s.fd, old.st_mode & 0777) != 0) return reason(errno);
  return "";
}

std::string Replacement::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(state_->fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return reason(errno);
    // Taken as an error, as trying again might loop forever.
    if (n == 0) return "nothing was written";
    // A write may take part of the bytes; the rest goes in the next round.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return "";
}

std::string Replacement::close(bool sync) {
  State& s = *state_;
  // The data has to be on the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (sync && ::fsync(s.fd) != 0) return reason(errno);
  int fd = s.fd;
  // Cleared before the close: even a failed close may have freed the number, and abandon must not
  // close it a second time.
  s.fd = -1;
  if (::close(fd) != 0) return reason(errno);
  return "";
}

std::string Replacement::rename() {
  State& s = *state_;
  if (::renameat(s.folder, s.temp.c_str(), s.folder, s.name.c_str()) != 0) return reason(errno);
  // The temporary name is gone now, and abandon must not try to remove it.
  s.tempExists = false;
  return "";
}

std::string Replacement::syncFolder() {
  // Comes after rename: the new name is an entry of the folder, and a crash may undo it until the
  // folder too is on the disk.
  if (::fsync(state_->folder) != 0) return reason(errno);
  return "";
}

std::string temporaryName(const std::string& name) {
  // The process number keeps two running programs from writing to the same temporary file.
  return name + "." + std::to_string(::getpid()) + ".tmp";
}

void removeLeftovers(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  // With ec a folder that cannot be opened gives an empty walk instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::filesystem::path& path = entry.path();
    struct stat info {};
    // lstat looks at the entry itself, so a link is left alone, as are files of other users.
    if (isTemporaryName(path.filename().string(), name) && ::lstat(path.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
      ::unlink(path.c_str());
    }
  }
}

std::string checkWritable(const std::filesystem::path& folder) {
  // Making and renaming entries needs write and search permission on the folder, whatever the old
  // file's own mode.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return reason(errno);
  return "";
}

std::filesystem::path dataFolder() { return baseFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path configFolder() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

// As `xdg-user-dir PICTURES` names it: XDG_PICTURES_DIR in
// ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs, or the home folder.
std::filesystem::path picturesFolder() {
  const char* home = std::getenv("HOME");
  std::filesystem::path folder;
  if (const std::filesystem::path config = configFolder(); !config.empty()) {
    // The whole file (it holds no NUL), a few lines; more than 64 KiB of it
    // is not looked at.
    const FileRead dirs = readFile(config / "user-dirs.dirs", '\0', std::size_t{64} << 10);
    const std::string_view key = "XDG_PICTURES_DIR=";
    for (std::string_view rest = dirs.bytes; !rest.empty();) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      // A last line without a newline leaves rest empty, which ends the loop.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      // The last such line counts, even if its value is unusable and leaves the folder empty.
      if (line.starts_with(key)) folder = userDirValue(line.substr(key.size()), home);
    }
  }
  struct stat info {};
  if (!folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return folder;
  }
  // A folder named but gone is passed over as xdg-user-dirs-update does.
  if (home != nullptr && home[0] == '/') return home;
  // Empty when there is neither a usable folder nor an absolute home.
  return {};
}

std::tm localTime(std::time_t when) {
  std::tm local{};
  // Fills the caller's own struct, where localtime would use one shared by the whole process.
  localtime_r(&when, &local);
  return local;
}

}  // namespace zq::host
