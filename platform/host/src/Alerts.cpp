/*
 * Records each alert and question the plug-in raises and writes it to the host's transcript.
 * Questions take their answers in order from a queue that queueAnswer must fill beforehand.
 */
#include "aihost/Alerts.h"

#include "aihost/Host.h"
#include "aihost/Transcript.h"

namespace aihost {

Alerts::Alerts(Host& host) : host_(host) {}

void Alerts::show(const std::string& kind, const std::string& text) {
  shown_.push_back(AlertRecord{kind, text, false});
  host_.transcript().add(kind + ": " + Transcript::oneLine(text));
}

bool Alerts::ask(const std::string& text) {
  bool answer = false;
  if (answers_.empty()) {
    // An empty queue answers no, and the host records the unplanned question as a misuse.
    host_.recordProblem("question with no answer queued: " + text);
  } else {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown_.push_back(AlertRecord{"question", text, answer});
  host_.transcript().add("question: " + Transcript::oneLine(text) + (answer ? " -> yes" : " -> no"));
  return answer;
}

void Alerts::queueAnswer(bool yes) { answers_.push_back(yes); }

std::vector<std::string> Alerts::texts() const {
  std::vector<std::string> texts;
  for (const AlertRecord& record : shown_) texts.push_back(record.text);
  return texts;
}

}  // namespace aihost
