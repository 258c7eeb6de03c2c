// The host's virtual clock: work falls due in time order as the driver advances it, also re-entrantly,
// and tasks posted from other threads run on the main thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "HostFixturePlugin.h"
#include "aihost/Clock.h"

namespace typecove_test {
namespace {

// Each test builds a fresh host in its own temporary home. The members must stay in this order,
// because host is made from home and clock is taken from host.
class HostClockTest : public ::testing::Test {
 protected:
  TempFolder home;
  aihost::Host host{hostOptions(home)};
  aihost::Clock& clock = host.clock();
  std::vector<std::string> ran;

  // Records what ran, with the host time it saw.
  std::function<void()> record(const std::string& what) {
    // Labels read "what@ticks". The tests expect 60 ticks per host second, so work due after 0.5 s
    // is recorded as "half a second@30".
    return [this, what] { ran.push_back(what + "@" + std::to_string(clock.ticks())); };
  }
};

TEST_F(HostClockTest, DueWorkRunsInTimeOrderAtItsOwnTime) {
  clock.callAfter(2.0, record("two seconds"));
  // The repeating interval is in ticks, while callAfter takes seconds. Advancing 3.5 s moves 210
  // ticks, so the timer fires at 90 and 180, and the 2 s call at 120 falls between them.
  const int64_t timer = clock.addRepeating(90, record("timer"));
  clock.callAfter(0.5, record("half a second"));

  clock.advance(3.5);

  EXPECT_EQ(ran, (std::vector<std::string>{"half a second@30", "timer@90", "two seconds@120", "timer@180"}));
  EXPECT_EQ(clock.ticks(), 210);
  EXPECT_DOUBLE_EQ(clock.now(), 1700000000 + 3.5);
  clock.removeRepeating(timer);
  // Only the removed timer was still counted, so one-shots that have run are no longer scheduled.
  EXPECT_EQ(clock.scheduledCount(), 0u);
}

TEST_F(HostClockTest, NothingRunsBeforeItIsDue) {
  clock.callAfter(30, record("notice"));
  // 29.99 s stays short of the 1800 ticks the notice is due at. Only the further 0.01 s reaches
  // it.
  clock.advance(29.99);
  EXPECT_TRUE(ran.empty());
  clock.advance(0.01);
  EXPECT_EQ(ran, (std::vector<std::string>{"notice@1800"}));
  clock.advance(100);
  EXPECT_EQ(ran.size(), 1u) << "a one-shot runs once";
}

// A modal loop inside a timer advances time itself; the outer advance neither repeats nor skips work.
TEST_F(HostClockTest, AdvanceIsReentrant) {
  clock.callAfter(1, [this] {
    ran.push_back("modal@" + std::to_string(clock.ticks()));
    clock.advance(2);
    ran.push_back("modal closed@" + std::to_string(clock.ticks()));
  });
  clock.callAfter(2, record("inside the modal loop"));
  clock.callAfter(5, record("after the modal loop"));

  // At tick 60 the modal advances 2 s to tick 180 and runs the 2 s call at 120 on the way. The
  // outer call then only moves on to 240, and the 5 s call waits for 300.
  clock.advance(4);
  EXPECT_EQ(ran, (std::vector<std::string>{"modal@60", "inside the modal loop@120", "modal closed@180"}));
  EXPECT_EQ(clock.ticks(), 240);
  clock.advance(1);
  EXPECT_EQ(ran.back(), "after the modal loop@300");
}

TEST_F(HostClockTest, RepeatingWorkCanStopItself) {
  int64_t id = 0;
  int runs = 0;
  // The lambda captures id by reference, because the id exists only once addRepeating returns.
  // Over the 600 ticks of advance(10) it would otherwise run ten times.
  id = clock.addRepeating(60, [&] {
    if (++runs == 2) clock.removeRepeating(id);
  });
  clock.advance(10);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(clock.scheduledCount(), 0u);
}

TEST_F(HostClockTest, PostedTasksRunOnTheMainThread) {
  std::thread::id ranOn;
  std::thread worker([&] { clock.post([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(ranOn, std::thread::id()) << "nothing runs until the main thread's loop turns";

  clock.runPending();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(clock.ticks(), 0) << "running posted tasks does not move time";
}

TEST_F(HostClockTest, WaitForPostedRunsATaskThatArrivesLater) {
  bool ran = false;
  EXPECT_FALSE(clock.waitForPosted(0.01));
  std::thread worker([&] { clock.post([&] { ran = true; }); });
  // With nothing posted, the 0.01 s wait above returned false. Here the call returns true once the
  // worker's task has arrived and run on this thread.
  EXPECT_TRUE(clock.waitForPosted(30));
  worker.join();
  EXPECT_TRUE(ran);
}

TEST_F(HostClockTest, ResetForgetsEverythingScheduled) {
  clock.callAfter(1, record("one-shot"));
  clock.addRepeating(60, record("timer"));
  clock.post(record("posted"));
  clock.reset();
  clock.advance(10);
  EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace typecove_test
