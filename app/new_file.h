// Files the console writes on request, such as screenshots: created new, never over an
// existing file and never through a symbolic link. POSIX open(2) only.
#pragma once
#include <filesystem>
#include <string>

namespace br {

// Creates `file` (mode 0644 before the umask) and returns its open descriptor for writing,
// or -1 with `error` saying why: it exists (as a file, a directory or a link), or its folder
// cannot be written.
int create_new_file(const std::filesystem::path& file, std::string& error);

}  // namespace br
