#pragma once
// Replacing a file whole, as the score file and the screenshots are: the new
// bytes go to a fresh temporary file in the same folder, which is renamed
// over the name only once it is complete. No link is written through, and a
// name that is neither a file nor a link (a folder, a device, a pipe) is
// refused, never replaced. Every call returns "" or why it failed.

#include <filesystem>
#include <string>
#include <string_view>

namespace zq::services {

class Replacement {
 public:
  Replacement() = default;
  ~Replacement();  // unfinished, the temporary file is removed
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Opens `folder` and creates `temp` in it to take the place of `name`; a
  // `temp` left by an earlier run is removed first (the entry itself, never
  // what a link points at). With `folderLinks` false no part of `folder`
  // may be a link. An existing file's permission bits are kept.
  std::string begin(const std::filesystem::path& folder, bool folderLinks, const std::string& name,
                    const std::string& temp);
  std::string write(std::string_view bytes);
  // Closes the temporary file, synced to the disk first when `sync`.
  std::string close(bool sync);
  // Puts the temporary file in the name's place.
  std::string rename();
  // Syncs the folder, so that the new name itself is on the disk.
  std::string syncFolder();

 private:
  void abandon();

  int folder_ = -1;
  int fd_ = -1;
  std::string name_;
  std::string temp_;
  bool tempExists_ = false;
};

}  // namespace zq::services
