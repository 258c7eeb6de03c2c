// The User suite: the host's progress display (one compact transcript line per display) and its own
// alerts and yes/no questions.
#include "DocumentSuiteTables.h"
#include "DocumentsState.h"
#include "aihost/Alerts.h"
#include "aihost/Transcript.h"

namespace aihost {

namespace {

using State = Documents::State;

// The display being shown, opened when none is.
ProgressRecord& openProgress(State& state) {
  // A record opened here collects every update and text until closeProgress runs. Updates after a
  // close open a new record.
  if (!state.progressOpen) {
    state.progress.push_back(ProgressRecord());
    state.progressOpen = true;
  }
  return state.progress.back();
}

const std::string* textOf(State& state, AIUnicodeStringRef text, const char* where) {
  auto* object = text ? state.objects.use<UnicodeStringObject>(text, ObjectKind::UnicodeString, where) : nullptr;
  return object ? &object->utf8 : nullptr;
}

AIErr updateProgress(int32_t current, int32_t maximum) {
  return onDocuments(kAIUserSuite, [&](State& state) -> AIErr {
    // Every update is kept, in order, for the transcript line.
    openProgress(state).values.emplace_back(current, maximum);
    return kSPNoError;
  });
}

AIErr setProgressText(AIUnicodeStringRef text) {
  return onDocuments(kAIUserSuite, [&](State& state) -> AIErr {
    const std::string* utf8 = textOf(state, text, "AI User Suite SetProgressText");
    if (!utf8) return kSPBadParameterError;
    openProgress(state).text = *utf8;
    return kSPNoError;
  });
}

AIErr closeProgress() {
  return onDocuments(kAIUserSuite, [&](State& state) -> AIErr {
    // Closing when no display is open does nothing and succeeds.
    if (!state.progressOpen) return kSPNoError;
    state.progressOpen = false;
    ProgressRecord& record = state.progress.back();
    record.closed = true;
    // Text 'Saving' with updates (1, 3) and (3, 3) gives 'progress: Saving 1/3 3/3 closed'.
    // oneLine keeps the text on one line.
    std::string line = "progress: " + Transcript::oneLine(record.text);
    for (const auto& value : record.values) line += " " + std::to_string(value.first) + "/" + std::to_string(value.second);
    state.host.transcript().add(line + " closed");
    return kSPNoError;
  });
}

// This returns an answer, not an error code, so it cannot go through onDocuments. With no
// documents state or an unusable question string the answer is no. The second and third arguments
// are not used.
AIBoolean yesNoAlert(AIUnicodeStringRef question, AIBoolean, const char*) {
  State* state = documentsFor(kAIUserSuite);
  if (!state) return 0;
  const std::string* utf8 = textOf(*state, question, "AI User Suite YesNoAlert");
  return utf8 && state->host.alerts().ask(*utf8) ? 1 : 0;
}

AIErr messageAlert(AIUnicodeStringRef text, int32_t dontShowKey) {
  return onDocuments(kAIUserSuite, [&](State& state) -> AIErr {
    const char* where = "AI User Suite MessageAlert";
    const std::string* utf8 = textOf(state, text, where);
    if (!utf8) return kSPBadParameterError;
    // A nonzero dontShowKey is recorded as a problem, but the alert is still shown.
    if (dontShowKey != 0) state.host.recordProblem(std::string(where) + ": dontShowKey must be 0");
    state.host.alerts().show("message", *utf8);
    return kSPNoError;
  });
}

AIErr errorAlert(AIUnicodeStringRef text) {
  return onDocuments(kAIUserSuite, [&](State& state) -> AIErr {
    const std::string* utf8 = textOf(state, text, "AI User Suite ErrorAlert");
    if (!utf8) return kSPBadParameterError;
    state.host.alerts().show("error", *utf8);
    return kSPNoError;
  });
}

}  // namespace

const AIUserSuite* userSuiteTable() {
  static const AIUserSuite suite = [] {
    // The table is value-initialized, so every entry not assigned below is null.
    AIUserSuite table{};
    table.UpdateProgress = &updateProgress;
    table.SetProgressText = &setProgressText;
    table.CloseProgress = &closeProgress;
    table.YesNoAlert = &yesNoAlert;
    table.MessageAlert = &messageAlert;
    table.ErrorAlert = &errorAlert;
    return table;
  }();
  return &suite;
}

}  // namespace aihost
