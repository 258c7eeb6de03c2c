// Host time and the main thread's event loop: a virtual clock that only the driver advances, timers
// and one-shots that fall due as it advances, and tasks posted from other threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace aihost {

class Host;

class Clock {
 public:
  static constexpr int32_t kTicksPerSecond = 60;

  explicit Clock(Host& host);

  // Host time: seconds since 1970-01-01 UTC.
  double now() const;
  // Ticks (1/60 s) since the host started.
  int64_t ticks() const;

  // Moves host time forward, running everything that falls due in time order (timers, one-shots), and
  // the posted tasks, on the calling (main) thread. Re-entrant from inside a modal loop.
  void advance(double seconds);
  // Runs posted tasks (and work due now) without moving time.
  void runPending();
  // Waits up to timeoutSeconds of real time for a posted task, running those that arrive; true when any ran.
  bool waitForPosted(double timeoutSeconds);
  // Waits up to timeoutSeconds of real time until count posted tasks wait to run, without running them;
  // true when they do.
  bool waitUntilPosted(double timeoutSeconds, size_t count = 1);

  // Runs fn once when host time reaches now + delaySeconds.
  void callAfter(double delaySeconds, std::function<void()> fn);
  // Runs fn every periodTicks until removed; returns its id.
  int64_t addRepeating(int64_t periodTicks, std::function<void()> fn);
  void removeRepeating(int64_t id);
  // Queues fn for the main thread; safe from any thread.
  void post(std::function<void()> fn);

  // Number of one-shots and repeating timers still scheduled.
  size_t scheduledCount() const;
  // Forgets everything scheduled (at unload).
  void reset();

 private:
  struct Scheduled {
    int64_t id;
    int64_t periodTicks;  // 0 for a one-shot
    std::function<void()> fn;
  };
  bool runNextDue(int64_t untilTick);
  bool runPosted();

  Host& host_;
  double epochStart_;
  std::atomic<int64_t> tick_{0};  // read by CurrentTime on any thread
  int64_t nextId_ = 1;
  std::multimap<int64_t, Scheduled> due_;  // by due tick, then insertion order
  mutable std::mutex postedMutex_;
  std::condition_variable postedReady_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace aihost
