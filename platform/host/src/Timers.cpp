/*
 * Serves the plug-in's Timer suite. addTimer and removeTimer go through onHost to the host's
 * Timers, which registers each timer as a repeating callback on the host clock. Each time that
 * callback fires, the plug-in is sent a timer message. Timers are never erased from timers_; a
 * removed one is only marked, so its handle, which is the Timer's address, stays recognizable.
 * forgetPlugin stops every timer still running.
 */
#include "aihost/Timers.h"

#include "AITimer.h"
#include "SuiteCall.h"
#include "aihost/Clock.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"

namespace aihost {

namespace {

AIErr addTimer(SPPluginRef self, const char* name, int32_t periodTicks, AITimerHandle* timer) {
  return onHost(kAITimerSuite, [&](Host& host) { return host.timers().add(self, name, periodTicks, timer); });
}

AIErr removeTimer(AITimerHandle timer) {
  return onHost(kAITimerSuite, [&](Host& host) { return host.timers().remove(timer); });
}

const AITimerSuite kTimerSuite = {&addTimer, &removeTimer};

template <class Timer>
AITimerHandle handleOf(Timer* timer) {
  return reinterpret_cast<AITimerHandle>(timer);
}

}  // namespace

Timers::Timers(Host& host) : host_(host) {}

Timers::~Timers() = default;

void Timers::installSuites() { host_.suites().add(kAITimerSuite, kAITimerSuiteVersion, &kTimerSuite); }

std::vector<TimerView> Timers::list() const {
  std::vector<TimerView> views;
  for (const auto& timer : timers_)
    if (!timer->removed) views.push_back(TimerView{timer->name, timer->periodTicks});
  return views;
}

std::vector<std::string> Timers::describe() const {
  std::vector<std::string> lines;
  for (const TimerView& timer : list())
    lines.push_back("timer " + quoted(timer.name) + " every " + std::to_string(timer.periodTicks) + " ticks");
  return lines;
}

void Timers::forgetPlugin() {
  for (const auto& timer : timers_) {
    if (timer->removed) continue;
    host_.clock().removeRepeating(timer->clockId);
    timer->removed = true;
  }
}

AIErr Timers::add(SPPluginRef self, const char* name, int32_t periodTicks, AITimerHandle* timer) {
  if (!timer) return kSPBadParameterError;
  *timer = nullptr;
  const std::string timerName = name ? name : "";
  // Only the host's own plug-in reference is accepted.
  if (!self || self != host_.pluginRef()) {
    host_.recordProblem("AI Timer Suite: AddTimer \"" + timerName + "\" with a plug-in reference that is not self");
    return kSPBadParameterError;
  }
  if (periodTicks <= 0) {
    host_.recordProblem("AI Timer Suite: AddTimer \"" + timerName + "\" with a period of " +
                        std::to_string(periodTicks) + " ticks");
    return kSPBadParameterError;
  }
  // Each Timer sits behind its own unique_ptr, so its address stays the same as timers_ grows.
  // That address is captured by the clock callback and used as the handle.
  timers_.push_back(std::make_unique<Timer>());
  Timer* added = timers_.back().get();
  added->name = timerName;
  added->periodTicks = periodTicks;
  added->clockId = host_.clock().addRepeating(periodTicks, [this, added] { fire(*added); });
  *timer = handleOf(added);
  return kSPNoError;
}

AIErr Timers::remove(AITimerHandle handle) {
  for (const auto& timer : timers_) {
    if (handleOf(timer.get()) != handle) continue;
    // A second remove of the same handle finds the marked timer, so it is reported as a remove of
    // a removed timer rather than of an unknown one.
    if (timer->removed) {
      host_.recordProblem("AI Timer Suite: RemoveTimer on the removed timer \"" + timer->name + "\"");
      return kSPBadParameterError;
    }
    host_.clock().removeRepeating(timer->clockId);
    timer->removed = true;
    return kSPNoError;
  }
  host_.recordProblem(std::string("AI Timer Suite: RemoveTimer on ") + (handle ? "an unknown" : "no") + " timer");
  return kSPBadParameterError;
}

void Timers::fire(Timer& timer) {
  // A tick can still arrive after removal or before the host has started. In either case no
  // message is sent.
  if (timer.removed || !host_.started()) return;
  AITimerMessage message{};
  message.timer = handleOf(&timer);
  host_.send(kCallerAITimer, kSelectorAIGoTimer, &message.d);
}

}  // namespace aihost
