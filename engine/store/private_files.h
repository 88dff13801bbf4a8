// Files in the data directory, owner-only and never through a symbolic link: the directory
// (0700), files created 0600 whatever the umask, whole-file replacement through an O_EXCL
// temporary, unique names for kept damaged copies, and the one-game-per-directory lock.
// Depends on POSIX (open, flock, renameat2) only.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace br {

// Creates `dir` (and its parents) when missing; the directory itself 0700. False with `why`
// when it cannot be made or is not a directory.
bool make_private_dir(const std::filesystem::path& dir, std::string& why);

// Opens `file` without following a symbolic link; a file created here, or found with a wider
// mode, is set to 0600. `flags` are open(2)'s access and creation flags. -1 with `why` on failure.
int open_private(const std::filesystem::path& file, int flags, std::string& why);

// Reads a regular file whole (not through a symbolic link); nullopt with `why` otherwise.
std::optional<std::string> read_private(const std::filesystem::path& file, std::string& why);

// Replaces `file` with `bytes` durably: written to `file.tmp-XXXXXX` (O_EXCL, 0600), synced,
// renamed over. A planted link at either name is never written through.
bool replace_private(const std::filesystem::path& file, std::string_view bytes, std::string& why);

// Removes the temporaries that replace_private and the store leave when the process dies
// between creating and renaming them: `prefix.tmp-*` in `prefix`'s directory.
void remove_stale_temporaries(const std::filesystem::path& prefix);

// Moves `file` (and `file` + each side suffix) to `file.tag-<unix time>`, with `-N` added when
// that name is taken: an earlier kept copy is never overwritten. The new name, or nullopt with `why`.
std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& file, std::string_view tag,
                                                std::initializer_list<std::string_view> sides, std::string& why);

// An exclusive lock on dir/busroute.lock for as long as the object lives (flock: it ends with
// the process, however it ends).
class DataDirLock {
 public:
  // nullopt with `why` when another process holds it or the lock file cannot be opened.
  static std::optional<DataDirLock> take(const std::filesystem::path& dir, std::string& why);
  DataDirLock(DataDirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataDirLock& operator=(DataDirLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  DataDirLock(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace br
