/*
 * Works on an open folder: begin holds its descriptor, and the later steps name their entries
 * relative to it, so they stay in that folder even if its path comes to mean another. The calls go
 * begin, write as often as needed, close, rename and then syncFolder. After a failure the caller
 * can just drop the object, whose destructor cleans up through abandon.
 */
#include "services/replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zq::services {
namespace {

std::string reason(int error) {
  if (error == ELOOP) return "a folder on the way is a link, which is not followed";
  return std::strerror(error);
}

// Each part of a relative `folder` opened in turn, none of them a link.
int openWithoutLinks(const std::filesystem::path& folder) {
  int at = ::open(folder.is_absolute() ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::filesystem::path& part : folder.relative_path()) {
    if (at < 0) break;
    if (part.empty() || part == ".") continue;
    int next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Kept because fstatat and close may change errno. Opening a link this way can fail as "not a
    // directory", so the entry is looked at again and reported as a link.
    int error = errno;
    struct stat info {};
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

}  // namespace

Replacement::~Replacement() { abandon(); }

// May run at any stage and more than once. The folder is closed last because unlinkat needs it.
void Replacement::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (tempExists_) ::unlinkat(folder_, temp_.c_str(), 0);
  tempExists_ = false;
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
}

std::string Replacement::begin(const std::filesystem::path& folder, bool folderLinks,
                               const std::string& name, const std::string& temp) {
  abandon();
  name_ = name;
  temp_ = temp;
  const std::filesystem::path shown = folder.empty() ? "." : folder;
  folder_ = folderLinks ? ::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                        : openWithoutLinks(shown);
  if (folder_ < 0) return reason(errno);
  struct stat old {};
  bool keepMode = false;
  // Looks at the entry itself: a link passes here and is later replaced, not followed.
  if (::fstatat(folder_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISREG(old.st_mode)) {
      keepMode = true;
    } else if (!S_ISLNK(old.st_mode)) {
      return "it is not a regular file";
    }
  } else if (errno != ENOENT) {
    return reason(errno);
  }
  // O_EXCL insists on a new file. If the name is taken, the old entry is removed and creation
  // tried once more; a second clash is reported.
  for (int attempt = 0; attempt < 2; ++attempt) {
    fd_ =
        ::openat(folder_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST || attempt > 0) break;
    // Left by a run that ended while saving.
    if (::unlinkat(folder_, temp.c_str(), 0) != 0) return temp + ": " + reason(errno);
  }
  if (fd_ < 0) return reason(errno);
  tempExists_ = true;
  // The mode given at creation is cut by the umask, so an old 0664 might otherwise come back as
  // 0644.
  if (keepMode && ::fchmod(fd_, old.st_mode & 0777) != 0) return reason(errno);
  return "";
}

std::string Replacement::write(std::string_view bytes) {
  // One call may take fewer bytes than offered, so the rest is offered again; an interrupted call
  // is repeated.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return reason(errno);
    if (n == 0) return "nothing was written";
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return "";
}

std::string Replacement::close(bool sync) {
  if (sync && ::fsync(fd_) != 0) return reason(errno);
  int fd = fd_;
  // Forgotten before the close, so that abandon cannot close the same number again after a
  // failure.
  fd_ = -1;
  if (::close(fd) != 0) return reason(errno);
  return "";
}

std::string Replacement::rename() {
  if (::renameat(folder_, temp_.c_str(), folder_, name_.c_str()) != 0) return reason(errno);
  // The temporary name is gone now, so abandon has nothing to remove.
  tempExists_ = false;
  return "";
}

std::string Replacement::syncFolder() {
  if (::fsync(folder_) != 0) return reason(errno);
  return "";
}

}  // namespace zq::services
