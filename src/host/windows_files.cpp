// The game's files on Windows: wide names throughout (the game's own are
// UTF-8), the player's folders as the shell names them, and a save that
// replaces the table in one step, written through to the disk.

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <string>
#include <vector>

#include "host/file_names.h"
#include "host/files.h"

namespace zq::host {
namespace {

// Windows' own words for `error`, without the full stop and line end.
std::string reason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words(text != nullptr ? text : L"", length);
  LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L'.' || words.back() == L' ')) {
    words.pop_back();
  }
  if (words.empty()) return "error " + std::to_string(error);
  return std::filesystem::path(words).string();
}

std::string lastReason() { return reason(GetLastError()); }

// The game's names are UTF-8; a path made from plain chars would be read in
// another code page.
std::filesystem::path utf8(const std::string& name) {
  return std::u8string(name.begin(), name.end());
}

constexpr DWORD noAttributes = INVALID_FILE_ATTRIBUTES;

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A link, a junction or any other reparse point at `path`, not followed.
bool isReparsePoint(DWORD attributes) {
  return attributes != noAttributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// "" when no folder on the way to `folder` is a reparse point.
std::string checkNoLinks(const std::filesystem::path& folder) {
  std::filesystem::path prefix = folder.root_path();
  for (const std::filesystem::path& part : folder.relative_path()) {
    if (part.empty() || part == ".") continue;
    prefix /= part;
    if (isReparsePoint(GetFileAttributesW(prefix.c_str()))) {
      return "a folder on the way is a link, which is not followed";
    }
  }
  return "";
}

DWORD withoutReadOnly(DWORD attributes) {
  attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::filesystem::path knownFolder(const KNOWNFOLDERID& id) {
  wchar_t* folder = nullptr;
  std::filesystem::path result;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) result = folder;
  CoTaskMemFree(folder);
  return result;
}

// Whether the file at `path` belongs to the user this program runs as.
bool ownedByMe(const std::filesystem::path& path) {
  DWORD size = 0;
  GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &size);
  std::string descriptor(size, '\0');
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (size == 0 ||
      !GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), size, &size) ||
      !GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted)) {
    return false;
  }
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string user(size, '\0');
  const bool mine = size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
                    EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, owner);
  CloseHandle(token);
  return mine;
}

}  // namespace

FileRead readFile(const std::filesystem::path& path, char end, std::size_t most) {
  FileRead result;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != noAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    result.outcome = FileRead::Outcome::notRegular;
    return result;
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    result.outcome = isMissing(error) ? FileRead::Outcome::missing : FileRead::Outcome::cannotOpen;
    result.why = reason(error);
    return result;
  }
  // A device (CON, NUL, a serial port) or a pipe is never read.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    result.outcome = FileRead::Outcome::notRegular;
    return result;
  }
  char buffer[4096];
  while (result.bytes.size() < most) {
    DWORD n = 0;
    const auto wanted = static_cast<DWORD>(std::min(sizeof buffer, most - result.bytes.size()));
    if (!ReadFile(file, buffer, wanted, &n, nullptr)) {
      result.outcome = FileRead::Outcome::cannotRead;
      result.why = lastReason();
      result.bytes.clear();
      CloseHandle(file);
      return result;
    }
    if (n == 0) break;
    std::string_view chunk(buffer, n);
    std::size_t stop = chunk.find(end);
    result.bytes.append(chunk.substr(0, stop == std::string_view::npos ? stop : stop + 1));
    if (stop != std::string_view::npos) break;
  }
  CloseHandle(file);
  result.outcome = FileRead::Outcome::read;
  return result;
}

// The lock of a file is a mutex named after its folder, for every session
// on the machine (or this one, where the desktop allows no more).
struct FileLock::State {
  HANDLE mutex = nullptr;
  State() = default;
  ~State() { release(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  void release() {
    if (mutex == nullptr) return;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    mutex = nullptr;
  }
};

FileLock::FileLock() : state_(std::make_unique<State>()) {}
FileLock::~FileLock() = default;

std::string FileLock::take(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path folder =
      std::filesystem::weakly_canonical(file.has_parent_path() ? file.parent_path() : ".", ec);
  if (ec) return ec.message();
  // The folder's name as the file system compares it, hashed to fit a
  // mutex's name (FNV-1a).
  std::uint64_t hash = 14695981039346656037ULL;
  for (wchar_t c : folder.wstring()) {
    const wchar_t folded = c == L'/' ? L'\\' : static_cast<wchar_t>(towlower(c));
    hash = (hash ^ static_cast<std::uint64_t>(folded)) * 1099511628211ULL;
  }
  const std::wstring name = L"zq-table-" + std::to_wstring(hash);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
  if (mutex == nullptr) mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (mutex == nullptr) return lastReason();
  // A game that ended holding it leaves it abandoned, and so free.
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    std::string why = lastReason();
    CloseHandle(mutex);
    return why;
  }
  state_->release();
  state_->mutex = mutex;
  return "";
}

struct Replacement::State {
  std::filesystem::path name;
  std::filesystem::path temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  bool tempExists = false;
  // What the old file was marked with (read-only, hidden), for the new one.
  DWORD keptAttributes = 0;

  ~State() { abandon(); }
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void abandon() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (tempExists) {
      SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(temp.c_str());
    }
    tempExists = false;
  }
};

Replacement::Replacement() : state_(std::make_unique<State>()) {}
Replacement::~Replacement() = default;

std::string Replacement::begin(const std::filesystem::path& folder, bool folderLinks,
                               const std::string& name, const std::string& temp) {
  State& s = *state_;
  s.abandon();
  const std::filesystem::path shown = folder.empty() ? "." : folder;
  s.name = shown / utf8(name);
  s.temp = shown / utf8(temp);
  s.keptAttributes = 0;
  if (!folderLinks) {
    if (std::string why = checkNoLinks(shown); !why.empty()) return why;
  }
  const DWORD folderAttributes = GetFileAttributesW(shown.c_str());
  if (folderAttributes == noAttributes) return lastReason();
  if ((folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return reason(ERROR_DIRECTORY);
  const DWORD old = GetFileAttributesW(s.name.c_str());
  if (old == noAttributes) {
    if (!isMissing(GetLastError())) return lastReason();
  } else if ((old & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "it is not a regular file";
  } else if (!isReparsePoint(old)) {
    s.keptAttributes = old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    // CREATE_NEW makes a file of its own, never opening one that is there,
    // a link included.
    s.file = CreateFileW(s.temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (s.file != INVALID_HANDLE_VALUE || attempt > 0) break;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return reason(error);
    // Left by a run that ended while saving.
    SetFileAttributesW(s.temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(s.temp.c_str())) return temp + ": " + lastReason();
  }
  if (s.file == INVALID_HANDLE_VALUE) return lastReason();
  s.tempExists = true;
  return "";
}

std::string Replacement::write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
    if (!WriteFile(state_->file, bytes.data(), chunk, &n, nullptr)) return lastReason();
    if (n == 0) return "nothing was written";
    bytes.remove_prefix(n);
  }
  return "";
}

std::string Replacement::close(bool sync) {
  State& s = *state_;
  if (sync && !FlushFileBuffers(s.file)) return lastReason();
  HANDLE file = s.file;
  s.file = INVALID_HANDLE_VALUE;
  if (!CloseHandle(file)) return lastReason();
  if (s.keptAttributes != 0 && !SetFileAttributesW(s.temp.c_str(), s.keptAttributes)) {
    return lastReason();
  }
  return "";
}

std::string Replacement::rename() {
  State& s = *state_;
  // A read-only file cannot be replaced: its mark comes off only for the
  // move, and the new file has it again.
  const bool readOnly = (s.keptAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) SetFileAttributesW(s.name.c_str(), withoutReadOnly(s.keptAttributes));
  if (!MoveFileExW(s.temp.c_str(), s.name.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    if (readOnly) SetFileAttributesW(s.name.c_str(), s.keptAttributes);
    return reason(error);
  }
  s.tempExists = false;
  return "";
}

// The move was written through; Windows has no folder of its own to sync.
std::string Replacement::syncFolder() { return ""; }

std::string temporaryName(const std::string& name) {
  return name + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
}

namespace {

void removeLeftover(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == noAttributes || isReparsePoint(attributes) ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 || !ownedByMe(path)) {
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(path.c_str(), withoutReadOnly(attributes));
  }
  DeleteFileW(path.c_str());
}

}  // namespace

void removeLeftovers(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::u8string entryName = entry.path().filename().u8string();
    if (isTemporaryName(std::string(entryName.begin(), entryName.end()), name))
      removeLeftover(entry.path());
  }
}

namespace {

// Each line goes out as it is written.
class FileLog final : public Log {
 public:
  explicit FileLog(const std::filesystem::path& path)
      : out_(path, std::ios::binary | std::ios::trunc) {}
  bool opened() const { return static_cast<bool>(out_); }

  bool write(std::string_view text) override {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.flush();
    return static_cast<bool>(out_);
  }

 private:
  std::ofstream out_;
};

}  // namespace

std::unique_ptr<Log> openLog(const std::filesystem::path& path) {
  auto log = std::make_unique<FileLog>(path);
  if (!log->opened()) return nullptr;
  return log;
}

std::string readPieces(const std::filesystem::path& path,
                       const std::function<void(std::string_view)>& take) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::strerror(errno);
  std::vector<char> piece(std::size_t{64} << 10);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (in.gcount() > 0) take({piece.data(), static_cast<std::size_t>(in.gcount())});
  }
  return in.bad() ? "the file could not be read" : "";
}

// Windows says whether a folder can be written only by trying: a file made
// there and gone again when it is closed.
std::string checkWritable(const std::filesystem::path& folder) {
  const std::filesystem::path probe =
      folder / utf8("zq-" + std::to_string(GetCurrentProcessId()) + ".probe");
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lastReason();
  CloseHandle(file);
  return "";
}

// %APPDATA% for the scores and the controller mappings alike.
std::filesystem::path dataFolder() { return knownFolder(FOLDERID_RoamingAppData); }

std::filesystem::path configFolder() { return knownFolder(FOLDERID_RoamingAppData); }

std::filesystem::path picturesFolder() { return knownFolder(FOLDERID_Pictures); }

std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

}  // namespace zq::host
