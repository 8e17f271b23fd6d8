// A bound for code that must never wait on a FIFO: opening one for reading
// blocks until a writer comes, which in a test would hang the whole run.
// While the releaser lives, it opens the FIFO's write end now and then, from
// the deadline on: that lets a reader blocked in open() go, and closing it
// again gives the reader an end of file. The test then fails on released()
// instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

class FifoReleaser {
 public:
  // A reader that is still on the FIFO after deadline was waiting on it: a
  // reader that only looks (open without waiting, then close) is gone in
  // microseconds.
  explicit FifoReleaser(std::string path,
                        std::chrono::milliseconds deadline = std::chrono::seconds(2))
      : path_(std::move(path)), deadline_(deadline), watcher_([this] { Watch(); }) {}
  ~FifoReleaser() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_all();
    watcher_.join();
  }
  FifoReleaser(const FifoReleaser&) = delete;
  FifoReleaser& operator=(const FifoReleaser&) = delete;

  // Whether some reader had to be let go.
  bool released() const { return released_; }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, deadline_, [this] { return stopped_; })) {
      // Without a reader the open fails (ENXIO) and nothing happened.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        released_ = true;
        ::close(fd);
      }
    }
  }

  const std::string path_;
  const std::chrono::milliseconds deadline_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::atomic<bool> released_{false};
  std::thread watcher_;  // last: it starts once everything it uses exists
};

}  // namespace testsupport
