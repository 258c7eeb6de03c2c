// The windows area's script commands and the lines they print.
//
// | command                                        | what it does                                          |
// |------------------------------------------------|-------------------------------------------------------|
// | windows                                        | one line per window (as the first line of `window`)   |
// | window "TITLE"                                 | the window, then one line per widget, then its flyout |
// | click WIDGET [in "TITLE"]                      | a click                                               |
// | double-click WIDGET [in "TITLE"]               | a click, then the second press of a double click      |
// | type WIDGET [in "TITLE"] "CHARS"               | types each character ("\b" Backspace, "\n" Enter)     |
// | key WIDGET [in "TITLE"] KEY                    | KEY: delete backspace enter escape home end left      |
// |                                                | right select-all                                      |
// | paste WIDGET [in "TITLE"] "TEXT"               | pastes over the selection                             |
// | cut WIDGET [in "TITLE"]                        | removes the selection (the context menu's cut)        |
// | leave-field                                    | keyboard focus to the document window                 |
// | click-window "TITLE"                           | a click on the window's background                    |
// | flyout "TITLE" "ENTRY"                         | chooses the panel's flyout entry showing ENTRY        |
// | resize "TITLE" W H                             | drags the panel to W x H (within its minimum)         |
// | close-window "TITLE"                           | the window's close box                                |
// | follow-link WIDGET [in "TITLE"] "URL"          | a link followed inside a web view                     |
// | in-dialog "TITLE" COMMAND...                   | queues COMMAND for the next modal dialog titled TITLE |
// | in-next-dialog COMMAND...                      | queues COMMAND for the next modal dialog              |
//
// WIDGET is the widget's text, else its tooltip, else "#N" (its place in the window's order, from 0).
// Without `in`, the running modal dialog is searched, else every window, shown ones first.
//
// Lines written to the transcript by the windows area:
//   panel shown: "T"   panel hidden: "T"   floating dialog shown: "T"   floating dialog hidden: "T"
//   dialog shown: "T"  dialog closed: "T"  (modal)
//   web view in "T": load "URL" | reload "URL" | back to "URL" | forward to "URL" | follow link to "URL"
#include <cmath>
#include <sstream>

#include "HostWindowObjects.h"
#include "aihost/Host.h"
#include "aihost/ScriptRunner.h"

namespace aihost {

namespace {

std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string size(const Frame& frame) { return number(frame.width) + "x" + number(frame.height); }

std::string imageList(const ImageSet& images) {
  std::string list;
  for (size_t i = 0; i < images.size(); ++i) list += (i ? "," : "") + std::to_string(images[i]);
  return list;
}

bool hasImages(const ImageSet& images) {
  for (uint16_t id : images)
    if (id) return true;
  return false;
}

const char* kindName(WindowKind kind) {
  switch (kind) {
    case WindowKind::Panel: return "panel";
    case WindowKind::ModalDialog: return "modal-dialog";
    case WindowKind::FloatingDialog: return "floating-dialog";
  }
  return "window";
}

const char* kindName(const WidgetView& widget) {
  if (widget.dialogButton == "default") return "default-button";
  if (widget.dialogButton == "cancel") return "cancel-button";
  switch (widget.kind) {
    case WidgetKind::TextButton: return "text-button";
    case WidgetKind::ImageButton: return "image-button";
    case WidgetKind::TextLabel: return "text-label";
    case WidgetKind::ImageLabel: return "image-label";
    case WidgetKind::Checkbox: return "checkbox";
    case WidgetKind::TextField: return "text-field";
    case WidgetKind::TextView: return "text-view";
    case WidgetKind::WebView: return "web-view";
  }
  return "widget";
}

std::string headerLine(const WindowView& window) {
  std::string line = "window " + quoted(window.title) + " " + kindName(window.kind) + " " + size(window.frame) +
                     (window.shown ? " shown" : " hidden");
  if (window.resizableHorizontally || window.resizableVertically) {
    line += window.resizableHorizontally && window.resizableVertically ? " resizable"
            : window.resizableHorizontally                             ? " resizable-horizontally"
                                                                       : " resizable-vertically";
    line += " min " + number(window.minimumWidth) + "x" + number(window.minimumHeight);
  }
  if (hasImages(window.icon)) line += " icon " + imageList(window.icon);
  return line;
}

std::string widgetLine(size_t index, const WidgetView& widget) {
  const Frame& f = widget.frame;
  std::string line = "  #" + std::to_string(index) + " " + kindName(widget) + " " + number(f.x) + "," + number(f.y) +
                     "," + number(f.width) + "," + number(f.height);
  line += widget.kind == WidgetKind::WebView ? " url " + quoted(widget.url) : " " + quoted(widget.text);
  if (!widget.tooltip.empty()) line += " tooltip " + quoted(widget.tooltip);
  line += widget.enabled ? " enabled" : " disabled";
  line += widget.visible ? " visible" : " hidden";
  switch (widget.kind) {
    case WidgetKind::Checkbox:
      line += widget.state == 1 ? " checked" : widget.state == 0 ? " unchecked" : " mixed";
      break;
    case WidgetKind::TextButton:
    case WidgetKind::ImageButton:
      line += " style " + std::to_string(widget.style);
      break;
    case WidgetKind::TextField:
      line += widget.alignment == 20 ? " align center" : widget.alignment == 30 ? " align right" : " align left";
      if (!widget.editable) line += " read-only";
      break;
    case WidgetKind::TextView:
      if (!widget.editable) line += " read-only";
      break;
    default:
      break;
  }
  if (widget.kind == WidgetKind::ImageButton || widget.kind == WidgetKind::ImageLabel) {
    line += " images " + imageList(widget.images);
  }
  if (widget.focused) line += " focused";
  return line;
}

// A word as the script reader reads it back.
std::string scriptWord(const std::string& word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string scriptLine(const std::vector<std::string>& words, size_t first) {
  std::string line = words[first];  // the command's name, bare
  for (size_t i = first + 1; i < words.size(); ++i) line += " " + scriptWord(words[i]);
  return line;
}

// WIDGET [in "TITLE"] followed by extra words.
struct Aim {
  std::string widget;
  std::string window;
  std::vector<std::string> extra;
};

Aim aimOf(const std::vector<std::string>& args, size_t extraWords, const char* usage) {
  Aim aim;
  if (!args.empty()) {
    aim.widget = args[0];
    size_t next = 1;
    if (args.size() >= 3 + extraWords && args[1] == "in") {
      aim.window = args[2];
      next = 3;
    }
    aim.extra.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  }
  if (args.empty() || aim.extra.size() != extraWords) throw ScriptError(std::string("usage: ") + usage);
  return aim;
}

void require(bool done, const std::string& error) {
  if (!done) throw ScriptError(error);
}

double dimension(const std::string& word) {
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != word.size() || !std::isfinite(value) || value < 0) {
    throw ScriptError("not a size: " + word);
  }
  return value;
}

Key keyNamed(const std::string& name) {
  static const std::pair<const char*, Key> keys[] = {
      {"delete", Key::Delete}, {"backspace", Key::Backspace}, {"enter", Key::Enter},   {"escape", Key::Escape},
      {"home", Key::Home},     {"end", Key::End},             {"left", Key::Left},     {"right", Key::Right},
      {"select-all", Key::SelectAll}};
  for (const auto& key : keys)
    if (name == key.first) return key.second;
  throw ScriptError("unknown key: " + name);
}

}  // namespace

std::vector<std::string> Windows::describe(const std::string& title) const {
  WindowView window;
  if (!findWindow(title, window)) return {};
  std::vector<std::string> lines{headerLine(window)};
  for (size_t i = 0; i < window.widgets.size(); ++i) lines.push_back(widgetLine(i, window.widgets[i]));
  for (const FlyoutEntryView& entry : window.flyout) {
    lines.push_back("  flyout " + quoted(entry.text) + (entry.enabled ? "" : " disabled"));
  }
  return lines;
}

std::vector<std::string> Windows::describeAll() const {
  std::vector<std::string> lines;
  for (const WindowView& window : list()) lines.push_back(headerLine(window));
  return lines;
}

void Windows::addScriptCommands(ScriptRunner& runner) {
  ScriptRunner* script = &runner;
  auto print = [](Host& host, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) host.transcript().add(line);
  };

  runner.addCommand("windows", "", [print](Host& host, const std::vector<std::string>& args) {
    if (!args.empty()) throw ScriptError("usage: windows");
    const std::vector<std::string> lines = host.windows().describeAll();
    print(host, lines.empty() ? std::vector<std::string>{"windows: none"} : lines);
  });
  runner.addCommand("window", "\"TITLE\"", [print](Host& host, const std::vector<std::string>& args) {
    if (args.size() != 1) throw ScriptError("usage: window \"TITLE\"");
    std::vector<std::string> lines = host.windows().describe(args[0]);
    if (lines.empty()) throw ScriptError("no window " + inQuotes(args[0]));
    print(host, lines);
  });

  runner.addCommand("click", "WIDGET [in \"TITLE\"]", [](Host& host, const std::vector<std::string>& args) {
    const Aim aim = aimOf(args, 0, "click WIDGET [in \"TITLE\"]");
    std::string error;
    require(host.windows().click(aim.window, aim.widget, error), error);
  });
  runner.addCommand("double-click", "WIDGET [in \"TITLE\"]", [](Host& host, const std::vector<std::string>& args) {
    const Aim aim = aimOf(args, 0, "double-click WIDGET [in \"TITLE\"]");
    std::string error;
    require(host.windows().doubleClick(aim.window, aim.widget, error), error);
  });
  runner.addCommand("type", "WIDGET [in \"TITLE\"] \"CHARS\"", [](Host& host, const std::vector<std::string>& args) {
    const Aim aim = aimOf(args, 1, "type WIDGET [in \"TITLE\"] \"CHARS\"");
    std::string error;
    require(host.windows().type(aim.window, aim.widget, aim.extra[0], error), error);
  });
  runner.addCommand("key", "WIDGET [in \"TITLE\"] delete|backspace|enter|escape|home|end|left|right|select-all",
                    [](Host& host, const std::vector<std::string>& args) {
                      const Aim aim = aimOf(args, 1, "key WIDGET [in \"TITLE\"] KEY");
                      std::string error;
                      require(host.windows().pressKey(aim.window, aim.widget, keyNamed(aim.extra[0]), error), error);
                    });
  runner.addCommand("paste", "WIDGET [in \"TITLE\"] \"TEXT\"", [](Host& host, const std::vector<std::string>& args) {
    const Aim aim = aimOf(args, 1, "paste WIDGET [in \"TITLE\"] \"TEXT\"");
    std::string error;
    require(host.windows().paste(aim.window, aim.widget, aim.extra[0], error), error);
  });
  runner.addCommand("cut", "WIDGET [in \"TITLE\"]", [](Host& host, const std::vector<std::string>& args) {
    const Aim aim = aimOf(args, 0, "cut WIDGET [in \"TITLE\"]");
    std::string error;
    require(host.windows().cut(aim.window, aim.widget, error), error);
  });
  runner.addCommand("leave-field", "", [](Host& host, const std::vector<std::string>& args) {
    if (!args.empty()) throw ScriptError("usage: leave-field");
    host.windows().leaveField();
  });
  runner.addCommand("click-window", "\"TITLE\"", [](Host& host, const std::vector<std::string>& args) {
    if (args.size() != 1) throw ScriptError("usage: click-window \"TITLE\"");
    std::string error;
    require(host.windows().clickWindow(args[0], error), error);
  });
  runner.addCommand("flyout", "\"TITLE\" \"ENTRY\"", [](Host& host, const std::vector<std::string>& args) {
    if (args.size() != 2) throw ScriptError("usage: flyout \"TITLE\" \"ENTRY\"");
    std::string error;
    require(host.windows().chooseFlyoutEntry(args[0], args[1], error), error);
  });
  runner.addCommand("resize", "\"TITLE\" W H", [](Host& host, const std::vector<std::string>& args) {
    if (args.size() != 3) throw ScriptError("usage: resize \"TITLE\" W H");
    std::string error;
    require(host.windows().resize(args[0], dimension(args[1]), dimension(args[2]), error), error);
  });
  runner.addCommand("close-window", "\"TITLE\"", [](Host& host, const std::vector<std::string>& args) {
    if (args.size() != 1) throw ScriptError("usage: close-window \"TITLE\"");
    std::string error;
    require(host.windows().close(args[0], error), error);
  });
  runner.addCommand("follow-link", "WIDGET [in \"TITLE\"] \"URL\"", [](Host& host, const std::vector<std::string>& args) {
    const Aim aim = aimOf(args, 1, "follow-link WIDGET [in \"TITLE\"] \"URL\"");
    std::string error;
    require(host.windows().followLink(aim.window, aim.widget, aim.extra[0], error), error);
  });
  runner.addCommand("in-dialog", "\"TITLE\" COMMAND...", [script](Host& host, const std::vector<std::string>& args) {
    if (args.size() < 2) throw ScriptError("usage: in-dialog \"TITLE\" COMMAND...");
    const std::string line = scriptLine(args, 1);
    host.windows().queueForDialog(args[0], [script, line] { script->runQueuedLine(line); });
  });
  runner.addCommand("in-next-dialog", "COMMAND...", [script](Host& host, const std::vector<std::string>& args) {
    if (args.empty()) throw ScriptError("usage: in-next-dialog COMMAND...");
    const std::string line = scriptLine(args, 0);
    host.windows().queueForNextDialog([script, line] { script->runQueuedLine(line); });
  });
}

}  // namespace aihost
