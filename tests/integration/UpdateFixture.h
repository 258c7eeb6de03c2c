// The plug-in in the host with a local HTTPS server standing in for the maker's site, and the update
// dialog driven as a user would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HttpsTestServer.h"
#include "PluginHostTest.h"
#include "Preferences.h"
#include "aihost/Alerts.h"
#include "aihost/Clock.h"
#include "aihost/Runtime.h"
#include "aihost/Windows.h"

namespace typecove_test {

const char kVersionPath[] = "/check/currentversion.php?p=TCOV23";
const char kUpdateTitle[] = "Update Typecove";
const char kToday[] = "2026-12-12";
// Today plus the default interval of 30 days.
const char kNextCheckIn30Days[] = "2027-01-11";

class UpdateTest : public PluginHostTest {
 protected:
  // Started at noon of 12 December 2026, the network pointed at the test server; the start-up phase
  // still runs.
  aihost::Host& startHost() {
    aihost::HostOptions options;
    options.startTime = 1797076800;
    aihost::Host& host = makeHost(options);
    host.runtime().setNetworkSettings(server_.connectTo(), server_.caFile());
    host.start();
    return host;
  }

  // After the notice flush: notices are alerts from now on.
  aihost::Host& startHostAfterStartupPhase() {
    aihost::Host& host = startHost();
    host.clock().advance(30.0);
    host.alerts().clear();
    return host;
  }

  // Runs the replies of every request in flight (each waits in real time for its transfer).
  void awaitReplies() {
    for (int round = 0; round < 10 && !gPrefs->requestRelays.empty(); ++round) host_->clock().waitForPosted(20.0);
    EXPECT_TRUE(gPrefs->requestRelays.empty()) << "a request got no reply";
    EXPECT_TRUE(gPrefs->replacedRequests.empty());
    EXPECT_EQ(gPrefs->pendingRequest, nullptr);
  }

  // A user's check answered with body.
  void manualCheck(const std::string& body) {
    server_.respond(kVersionPath, 200, body);
    gPrefs->checkForUpdate(true);
    awaitReplies();
  }

  // action runs inside the next showing of the update dialog.
  void insideDialog(std::function<void()> action) { host_->windows().queueForDialog(kUpdateTitle, std::move(action)); }

  aihost::WidgetView dialogWidget(const std::string& selector) {
    aihost::WidgetView view;
    std::string error;
    EXPECT_TRUE(host_->windows().findWidget(kUpdateTitle, selector, view, error)) << error;
    return view;
  }

  void click(const std::string& widget) {
    std::string error;
    EXPECT_TRUE(host_->windows().click(kUpdateTitle, widget, error)) << error;
  }

  // Replaces the days field's text as a user pastes it (no key typed).
  void pasteDays(const std::string& text) {
    std::string error;
    EXPECT_TRUE(host_->windows().pressKey(kUpdateTitle, "#2", aihost::Key::SelectAll, error)) << error;
    EXPECT_TRUE(host_->windows().paste(kUpdateTitle, "#2", text, error)) << error;
  }

  std::vector<std::string> alertTexts() const { return host_->alerts().texts(); }

  HttpsTestServer server_;
};

}  // namespace typecove_test
