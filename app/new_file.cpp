// Creating a file that must not exist yet: O_EXCL refuses any existing entry, O_NOFOLLOW a
// link in the last path component, so a planted link can never redirect the write.
#include "app/new_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace br {

int create_new_file(const std::filesystem::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) return fd;
  const int err = errno;
  error = file.string() + (err == EEXIST ? ": already exists; name a new file" : ": cannot create: " + std::string(std::strerror(err)));
  return -1;
}

}  // namespace br
