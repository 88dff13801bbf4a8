// A full disk as a process sees it, for as long as the object lives: no file may grow
// (RLIMIT_FSIZE 0, SIGXFSZ ignored so the write fails with EFBIG). Root passes every permission
// check but not this. Depends on POSIX setrlimit and signal.
#pragma once
#include <signal.h>
#include <sys/resource.h>

namespace br::testing {

class FullDisk {
 public:
  FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_signal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_signal_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_signal_;
};

}  // namespace br::testing
