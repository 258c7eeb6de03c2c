// Cases that must run in a process of their own: one that could hang (bounded, so a regression fails
// instead of hanging the run), one that must not recurse (on a small stack), one that runs as an
// unprivileged user, and a save stopped with its temporary named so that it can be killed there.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "fileio/SafeWriteTesting.h"

namespace typecove_test {

// How long a child may take before it counts as hung, however loaded the machine and slow the build (a
// sanitizer build under load takes many times as long): only against a hang, never a measure of speed.
constexpr int kChildTimeoutMs = 150000;

// The stack of a child that must not recurse: a reader that recursed on each level of a text nested a
// hundred thousand levels deep overflows it and ends the child, while the hundred levels that readers
// may recurse into fit with room to spare (AddressSanitizer's guard zones make every frame several
// times larger).
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSmallStackBytes = 2 * 1024 * 1024;
#else
constexpr size_t kSmallStackBytes = 256 * 1024;
#endif

// Exit statuses a child body may give besides its own.
constexpr int kChildPassed = 0;
constexpr int kChildCannotDrop = 97;
constexpr int kChildCannotStart = 98;

// The ids of the user "nobody".
inline uid_t nobodyUser() {
  const passwd* entry = ::getpwnam("nobody");
  return entry ? entry->pw_uid : 65534;
}
inline gid_t nobodyGroup() {
  const passwd* entry = ::getpwnam("nobody");
  return entry ? entry->pw_gid : 65534;
}

// In a child only: becomes nobody for good. False when this process may not.
inline bool becomeNobody() {
  const gid_t group = nobodyGroup();
  const uid_t user = nobodyUser();
  return ::setgroups(0, nullptr) == 0 && ::setresgid(group, group, group) == 0 &&
         ::setresuid(user, user, user) == 0 && ::geteuid() == user;
}

namespace detail {

// Waits until fd has something to read or its last writer is gone; false when timeoutMs passed first.
inline bool waitReadable(int fd, int timeoutMs) {
  pollfd watched{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&watched, 1, timeoutMs);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

inline void killAndReap(pid_t child) {
  ::kill(child, SIGKILL);
  int ignored = 0;
  while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace detail

// Runs body in a forked child and gives its exit status once it has ended; nothing when it was killed
// by a signal or had not ended within the bound (it is then killed).
inline std::optional<int> runInChild(const std::function<int()>& body, int timeoutMs = kChildTimeoutMs) {
  int ended[2];
  if (::pipe2(ended, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(ended[0]);
    ::_exit(body());  // the pipe's write end closes with the child
  }
  ::close(ended[1]);
  const bool done = detail::waitReadable(ended[0], timeoutMs);
  ::close(ended[0]);
  if (!done) {
    detail::killAndReap(child);
    return std::nullopt;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// As runInChild, body running on a thread of its own whose stack holds kSmallStackBytes;
// kChildCannotStart when the thread could not be made.
inline std::optional<int> runOnSmallStack(const std::function<int()>& body) {
  return runInChild([&body] {
    struct Call {
      const std::function<int()>* body;
      int status;
    } call{&body, kChildCannotStart};
    pthread_attr_t attributes;
    pthread_t thread;
    if (::pthread_attr_init(&attributes) != 0) return kChildCannotStart;
    const bool started =
        ::pthread_attr_setstacksize(&attributes, kSmallStackBytes) == 0 &&
        ::pthread_create(
            &thread, &attributes,
            [](void* data) -> void* {
              Call& running = *static_cast<Call*>(data);
              running.status = (*running.body)();
              return nullptr;
            },
            &call) == 0;
    ::pthread_attr_destroy(&attributes);
    if (started) ::pthread_join(thread, nullptr);
    return call.status;
  });
}

// As runInChild, body running as nobody; kChildCannotDrop when the child could not become nobody.
inline std::optional<int> runAsNobody(const std::function<int()>& body) {
  return runInChild([&body] { return becomeNobody() ? body() : kChildCannotDrop; });
}

// A child stopped inside a replace (unless told where, its temporary written, on disk and named but not
// yet renamed over the target): it holds the temporary and the temporary's lock until it is killed.
class StoppedSave {
 public:
  // Installs the hook a save calls where it is to stop.
  using StopAt = void (*)(void (*hook)());

  StoppedSave() = default;
  ~StoppedSave() { kill(); }
  StoppedSave(const StoppedSave&) = delete;
  StoppedSave& operator=(const StoppedSave&) = delete;

  // Forks a child that runs save with its replaces stopping before the rename, or where stopAt's hook
  // is called (with temporaries created named, when named; else made unnamed and named once whole);
  // true once the child has stopped there.
  bool start(const std::function<void()>& save, bool named,
             StopAt stopAt = &fileio::testing::setBeforeRenameHook) {
    int stopped[2];
    if (::pipe2(stopped, O_CLOEXEC) != 0) return false;
    child_ = ::fork();
    if (child_ < 0) return false;
    if (child_ == 0) {
      ::close(stopped[0]);
      stopSignal() = stopped[1];
      fileio::testing::allowUnnamedTemporaries(!named);
      stopAt(&stopHere);
      save();
      ::_exit(1);  // the save never reached its rename
    }
    ::close(stopped[1]);
    char byte = 0;
    const bool reached = detail::waitReadable(stopped[0], kChildTimeoutMs) && ::read(stopped[0], &byte, 1) == 1;
    ::close(stopped[0]);
    return reached;
  }

  // Kills the child where it stands.
  void kill() {
    if (child_ > 0) detail::killAndReap(child_);
    child_ = -1;
  }

 private:
  static int& stopSignal() {
    static int fd = -1;
    return fd;
  }
  static void stopHere() {
    const char byte = 1;
    if (::write(stopSignal(), &byte, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }

  pid_t child_ = -1;
};

}  // namespace typecove_test
