// Alerts and questions: shown to the "user" by recording them; answers come from the driver's queue.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace aihost {

class Host;

struct AlertRecord {
  std::string kind;  // "alert" (kit one-button), "message", "error", "question"
  std::string text;
  bool answer = false;  // questions only
};

class Alerts {
 public:
  explicit Alerts(Host& host);

  // A modal message; recorded and written to the transcript, then dismissed.
  void show(const std::string& kind, const std::string& text);
  // A yes/no question; the next queued answer, or no (and a recorded problem) when none is queued.
  bool ask(const std::string& text);
  void queueAnswer(bool yes);

  const std::vector<AlertRecord>& shown() const { return shown_; }
  std::vector<std::string> texts() const;
  void clear() { shown_.clear(); }

 private:
  Host& host_;
  std::vector<AlertRecord> shown_;
  std::deque<bool> answers_;
};

}  // namespace aihost
