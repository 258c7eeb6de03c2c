// A simulated host with the plug-in linked in, over a temporary data folder. The kit and the plug-in
// keep process-wide state, so every test runs the plug-in to its shutdown before the next one starts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "TypecoveResources.h"
#include "aihost/Host.h"
#include "aihost/Menus.h"
#include "hdicore/PluginMain.h"

namespace typecove_test {

class PluginHostTest : public ::testing::Test {
 protected:
  void TearDown() override { closeHost(); }

  // Quits a running plug-in; the host must have noticed no misuse.
  void closeHost() {
    if (!host_) return;
    if (host_->started()) host_->quit();
    EXPECT_EQ(host_->problems(), std::vector<std::string>());
    host_.reset();
  }

  // A fresh host, the plug-in linked in but not started; an empty home is the test's folder.
  aihost::Host& makeHost(aihost::HostOptions options) {
    closeHost();
    if (options.home.empty()) options.home = home_.path();
    host_ = std::make_unique<aihost::Host>(options);
    host_->loadEntry(&PluginMain, tcove::resources::typecoveResourceBlob(),
                     tcove::resources::typecoveResourceBlobSize());
    return *host_;
  }

  aihost::Host& makeHost(int32_t majorVersion = 30, const std::string& machineId = "", const std::string& home = "") {
    aihost::HostOptions options;
    options.home = home;
    options.majorVersion = majorVersion;
    options.machineId = machineId;
    return makeHost(options);
  }

  // The item showing text in the group named group, if there is one.
  bool findItem(const std::string& group, const std::string& text, aihost::MenuItemView* found = nullptr) {
    for (const auto& view : host_->menus().groups()) {
      if (view.name != group) continue;
      for (const auto& item : view.items) {
        if (item.text != text) continue;
        if (found) *found = item;
        return true;
      }
    }
    return false;
  }

  bool anyItem(const std::string& text) {
    aihost::MenuItemView ignored;
    return host_->menus().findItem(text, ignored);
  }

  TempFolder home_;
  std::unique_ptr<aihost::Host> host_;
};

}  // namespace typecove_test
