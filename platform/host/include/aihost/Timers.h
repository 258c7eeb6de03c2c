// Plug-in timers: "AI Timer"/"AI Go" every period ticks of the host's virtual clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AIMessages.h"

namespace aihost {

class Host;

struct TimerView {
  std::string name;
  int32_t periodTicks = 0;
};

class Timers {
 public:
  explicit Timers(Host& host);
  ~Timers();
  void installSuites();

  // Live timers in the order they were added.
  std::vector<TimerView> list() const;
  // The lines of the `timers` command.
  std::vector<std::string> describe() const;
  // Stops every timer (the plug-in was unloaded).
  void forgetPlugin();

  // The timer suite's work.
  AIErr add(SPPluginRef self, const char* name, int32_t periodTicks, AITimerHandle* timer);
  AIErr remove(AITimerHandle timer);

 private:
  struct Timer {
    std::string name;
    int32_t periodTicks = 0;
    int64_t clockId = 0;
    bool removed = false;
  };
  void fire(Timer& timer);

  Host& host_;
  std::vector<std::unique_ptr<Timer>> timers_;  // removed ones stay, marked
};

}  // namespace aihost
