/*
 * A simulated clock: the time is a start instant plus a tick count, and the count moves only
 * through advance or when due work runs, never with the wall clock. Delayed and repeating work
 * sits in a schedule ordered by due tick. Posted tasks wait in a separate mutex-guarded queue that
 * can be filled from other threads. advance and runPending alternate between draining every posted
 * task and running one due entry, until nothing is due by their limit.
 */
#include "aihost/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "aihost/Host.h"

namespace aihost {

namespace {

int64_t ticksFor(double seconds) {
  // Zero, negative and NaN delays all give 0 ticks, so such work is due at once.
  return seconds > 0 ? static_cast<int64_t>(std::llround(seconds * Clock::kTicksPerSecond)) : 0;
}

double systemSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

Clock::Clock(Host& host)
    : host_(host), epochStart_(host.options().startTime > 0 ? host.options().startTime : systemSeconds()) {}

double Clock::now() const { return epochStart_ + static_cast<double>(tick_.load()) / kTicksPerSecond; }

int64_t Clock::ticks() const { return tick_.load(); }

void Clock::advance(double seconds) {
  // The target is fixed before any work runs, so timers that this work adds and that fall due
  // before the target still run during this advance.
  const int64_t target = tick_.load() + ticksFor(seconds);
  do {
    runPosted();
  } while (runNextDue(target));
  // A nested advance (a modal loop inside a timer) may already have gone further.
  if (tick_.load() < target) tick_ = target;
}

void Clock::runPending() {
  do {
    runPosted();
  } while (runNextDue(tick_.load()));
}

bool Clock::waitUntilPosted(double timeoutSeconds, size_t count) {
  std::unique_lock<std::mutex> lock(postedMutex_);
  const auto timeout = std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
  // A count of 0 counts as 1. The call returns false when the timeout passes before enough tasks
  // are queued.
  return postedReady_.wait_for(lock, timeout, [this, count] { return posted_.size() >= std::max<size_t>(count, 1); });
}

// Runs the queue only when something arrived in time, and returns whether any task ran.
bool Clock::waitForPosted(double timeoutSeconds) { return waitUntilPosted(timeoutSeconds, 1) && runPosted(); }

void Clock::callAfter(double delaySeconds, std::function<void()> fn) {
  due_.emplace(tick_.load() + ticksFor(delaySeconds), Scheduled{nextId_++, 0, std::move(fn)});
}

int64_t Clock::addRepeating(int64_t periodTicks, std::function<void()> fn) {
  // The period is at least one tick, so a zero or negative period cannot repeat forever at the
  // same tick.
  const int64_t period = std::max<int64_t>(1, periodTicks);
  const int64_t id = nextId_++;
  due_.emplace(tick_.load() + period, Scheduled{id, period, std::move(fn)});
  return id;
}

void Clock::removeRepeating(int64_t id) {
  // Looks through the entries one by one for the id; an unknown id, or one that has already run,
  // changes nothing.
  for (auto entry = due_.begin(); entry != due_.end(); ++entry) {
    if (entry->second.id == id) {
      due_.erase(entry);
      return;
    }
  }
}

void Clock::post(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(fn));
  }
  postedReady_.notify_one();
}

size_t Clock::scheduledCount() const { return due_.size(); }

void Clock::reset() {
  // The tick count is kept, so time never goes back after a reset.
  due_.clear();
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.clear();
}

// Takes the earliest entry due by untilTick off the schedule before running it (a repeating one goes
// back at its next time first), so that the work may add, remove or advance re-entrantly.
bool Clock::runNextDue(int64_t untilTick) {
  auto next = due_.begin();
  if (next == due_.end() || next->first > untilTick) return false;
  const int64_t dueTick = next->first;
  Scheduled entry = std::move(next->second);
  due_.erase(next);
  // The clock jumps forward to the entry's due tick but never moves backward when late work runs.
  if (tick_.load() < dueTick) tick_ = dueTick;
  // The function is copied before the entry is moved back into the schedule, because the move
  // empties entry.fn.
  std::function<void()> work = entry.fn;
  if (entry.periodTicks > 0) due_.emplace(dueTick + entry.periodTicks, std::move(entry));
  work();
  return true;
}

bool Clock::runPosted() {
  bool ran = false;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(postedMutex_);
      if (posted_.empty()) return ran;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
    ran = true;
  }
}

}  // namespace aihost
