// The host's own window and widget objects behind the TC Window Suite's handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EditableText.h"
#include "aihost/Transcript.h"
#include "aihost/Windows.h"

namespace aihost {

// A modal dialog's own button row below its content.
constexpr double kDialogButtonRowHeight = 45;
constexpr double kDialogButtonWidth = 80;
constexpr double kDialogButtonHeight = 21;

struct Windows::Widget {
  int64_t id = 0;
  WidgetKind kind = WidgetKind::TextButton;
  int64_t window = 0;  // 0 until added to one
  Frame frame;
  EditableText text;
  std::string tooltip;
  bool enabled = true;
  bool visible = true;
  int32_t state = 0;
  int32_t style = 30;
  int32_t alignment = 10;
  bool editable = true;
  ImageSet images{};
  std::string lastKeyString;
  int64_t associatedField = 0;
  int32_t dialogButtonEvent = 0;  // kTCDefaultButtonEvent or kTCCancelButtonEvent for a dialog's own buttons
  std::vector<std::string> history;
  size_t historyIndex = 0;

  std::string currentURL() const { return history.empty() ? std::string() : history[historyIndex]; }
  bool isField() const { return kind == WidgetKind::TextField; }
  bool acceptsTyping() const { return (kind == WidgetKind::TextField || kind == WidgetKind::TextView) && editable; }
};

struct Windows::Window {
  int64_t id = 0;
  WindowKind kind = WindowKind::Panel;
  std::string title;
  double width = 0;   // content size
  double height = 0;
  bool resizableHorizontally = false;
  bool resizableVertically = false;
  double minimumWidth = 0;
  double minimumHeight = 0;
  ImageSet icon{};
  bool shown = false;          // a modal dialog: while its loop runs
  bool endRequested = false;   // a modal dialog: its loop ends after the current action
  std::vector<int64_t> widgets;        // in the order added
  std::vector<int64_t> dialogButtons;  // a modal dialog's own row: default, then cancel
  std::vector<FlyoutEntryView> flyout;

  double fullHeight() const { return height + (dialogButtons.empty() ? 0 : kDialogButtonRowHeight); }
};

// Handles are the objects' ids, unique for the life of the process.
inline TCWindowRef windowRefOf(int64_t id) { return reinterpret_cast<TCWindowRef>(static_cast<uintptr_t>(id)); }
inline TCWidgetRef widgetRefOf(int64_t id) { return reinterpret_cast<TCWidgetRef>(static_cast<uintptr_t>(id)); }
inline int64_t idOf(const void* ref) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(ref)); }

}  // namespace aihost
