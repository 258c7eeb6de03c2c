// Which files of one folder were opened while it watched (inotify), and how often: tells whether code
// read a file without depending on timing or file times.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <stdexcept>
#include <string>

namespace typecove_test {

class FileOpenWatch {
 public:
  explicit FileOpenWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Closes are watched too: the kernel merges an event with an identical one still unread, so two
    // opens in a row would count once.
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE) < 0) {
      if (fd_ >= 0) ::close(fd_);
      throw std::runtime_error("cannot watch " + folder);
    }
  }
  ~FileOpenWatch() { ::close(fd_); }
  FileOpenWatch(const FileOpenWatch&) = delete;
  FileOpenWatch& operator=(const FileOpenWatch&) = delete;

  // Opens of each file (by name) since the watch began or the last call. The kernel queues an open
  // before the open returns, so everything done before this call is counted.
  std::map<std::string, int> opens() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_Q_OVERFLOW) throw std::runtime_error("too many opens to count");
        if ((event->mask & IN_OPEN) && event->len > 0 && !(event->mask & IN_ISDIR)) ++counts_[event->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    std::map<std::string, int> counts;
    counts.swap(counts_);
    return counts;
  }

 private:
  int fd_;
  std::map<std::string, int> counts_;
};

}  // namespace typecove_test
