// Owner-only files without symbolic links: the data directory's POSIX file handling in one place.
// Depends on POSIX open/fstat/fchmod/fsync/flock and Linux renameat2.
#include "engine/store/private_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace br {
namespace {
namespace fs = std::filesystem;

std::string errno_text() { return std::strerror(errno); }

// lstat looks at the name itself, so a dangling symbolic link still counts as present and its name
// as taken.
bool present(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// Best effort: a rename is durable only once its directory is synced, but a failure here is not
// reported. An empty path, the parent of a bare file name, means the current directory.
void sync_dir(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// write may accept only part of the data: if 4096 of 10000 bytes go out, the next pass offers the
// remaining 5904. A return of 0 ends as failure rather than looping forever.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Never replaces an existing name; falls back to rename only where the file system cannot say.
bool rename_new(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL and ENOSYS mean the flag or the call is unsupported; other errors, such as EEXIST, are
  // final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (present(to)) {
    // Set by hand so that the caller's errno_text() reports a taken name.
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool make_private_dir(const fs::path& given, std::string& why) {
  fs::path dir = given.lexically_normal();
  if (dir.filename().empty() && dir.has_parent_path()) dir = dir.parent_path();  // "d/": the parent is d itself
  std::error_code ec;
  // Parents get the default mode, and only the last directory 0700. An error here is not checked
  // because the mkdir below then fails and reports it.
  if (dir.has_parent_path() && dir.parent_path() != dir) fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) == 0) {
    ::chmod(dir.c_str(), 0700);  // mkdir's mode passes through the umask
    return true;
  }
  if (errno != EEXIST) {
    why = "cannot create " + dir.string() + ": " + errno_text();
    return false;
  }
  if (!fs::is_directory(dir, ec)) {
    why = dir.string() + " is not a directory";
    return false;
  }
  return true;
}

// O_NONBLOCK: opening a planted FIFO must not hang; regular files ignore it.
int open_private(const fs::path& file, int flags, std::string& why) {
  const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    why = file.string() + (errno == ELOOP ? std::string(" is a symbolic link") : ": " + errno_text());
    return -1;
  }
  // Checked on the descriptor, not the path, so the file examined is the one used even if the name
  // changes meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = file.string() + " is not a regular file";
    ::close(fd);
    return -1;
  }
  // A file found as 0644 is tightened to 0600. If that fails, a read-only open still goes ahead,
  // so readable data is not lost to a mode that cannot be changed.
  if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0 && (flags & O_ACCMODE) != O_RDONLY) {
    why = "cannot make " + file.string() + " owner-only: " + errno_text();
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> read_private(const fs::path& file, std::string& why) {
  const int fd = open_private(file, O_RDONLY, why);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[1 << 14];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read " + file.string() + ": " + errno_text();
      ::close(fd);
      return std::nullopt;
    }
    // Only end of file leaves the loop normally, so an empty file gives an empty string, not
    // nullopt.
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

bool replace_private(const fs::path& file, std::string_view bytes, std::string& why) {
  // Beside the target, since rename cannot cross file systems. mkstemp fills in the X's in place,
  // so temp then holds the real name.
  std::string temp = file.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());  // O_CREAT | O_EXCL, 0600
  if (fd < 0) {
    why = "cannot create a file beside " + file.string() + ": " + errno_text();
    return false;
  }
  // Synced before the rename, or a crash could leave the final name on incomplete data.
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) why = "cannot write " + temp + ": " + errno_text();
  ::close(fd);
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
    why = "cannot replace " + file.string() + ": " + errno_text();
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  if (ok) sync_dir(file.parent_path());
  return ok;
}

void remove_stale_temporaries(const fs::path& prefix) {
  const std::string base = prefix.filename().string() + ".tmp";
  const fs::path dir = prefix.has_parent_path() ? prefix.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // For settings.db this matches settings.db.tmp-a1B2c3 but not
    // settings.db.last-good.tmp-a1B2c3, so Store::open calls once per prefix. Matching is by name
    // alone: a temporary still being written would go too.
    if (name == base || name.rfind(base + "-", 0) == 0) ::unlink(it->path().c_str());
  }
}

std::optional<fs::path> keep_aside(const fs::path& file, std::string_view tag,
                                   std::initializer_list<std::string_view> sides, std::string& why) {
  const std::string base = file.string() + "." + std::string(tag) + "-" + std::to_string(std::time(nullptr));
  // A name is free only if its side names are too, so the kept set shares one stem: base, then
  // base-1, base-2.
  auto taken = [&](const std::string& p) {
    if (present(p)) return true;
    for (auto s : sides)
      if (present(p + std::string(s))) return true;
    return false;
  };
  std::string dest = base;
  for (int n = 1; taken(dest); ++n) dest = base + "-" + std::to_string(n);
  // Side files go first: a WAL left beside a restored copy would be replayed into it.
  for (auto s : sides) {
    const std::string side = file.string() + std::string(s);
    if (present(side) && !rename_new(side, dest + std::string(s))) {
      why = "renaming " + side + " to " + dest + std::string(s) + " failed: " + errno_text();
      return std::nullopt;
    }
  }
  // The main file may be missing, as when Store::open clears stray side files; the returned name
  // then serves only as their stem.
  if (present(file) && !rename_new(file, dest)) {
    why = "renaming " + file.string() + " to " + dest + " failed: " + errno_text();
    return std::nullopt;
  }
  sync_dir(file.parent_path());
  return fs::path(dest);
}

std::optional<DataDirLock> DataDirLock::take(const fs::path& dir, std::string& why) {
  const fs::path file = dir / "busroute.lock";
  const int fd = open_private(file, O_RDWR | O_CREAT, why);
  if (fd < 0) return std::nullopt;
  // LOCK_NB fails at once instead of waiting for the holder to exit.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = errno == EWOULDBLOCK ? "another busroute process is using " + dir.string() + " (it holds " + file.string() + ")"
                               : "cannot lock " + file.string() + ": " + errno_text();
    ::close(fd);
    return std::nullopt;
  }
  return DataDirLock(fd);
}

DataDirLock::~DataDirLock() {
  // Closing releases the lock; a moved-from object holds -1 and does nothing. The lock file itself
  // stays on disk.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace br
