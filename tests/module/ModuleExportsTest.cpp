// The module's dynamic symbol table defines PluginMain and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> definedDynamicSymbols(const std::string& path) {
  // nm prints one "address type name" line per defined dynamic symbol; the path is single-quoted
  // for the shell.
  const std::string command = "nm -D --defined-only '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> names;
  if (!pipe) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe.get())) {
    std::istringstream words(line);
    std::string address, type, name;
    // Lines that do not split into three words are skipped; a failed popen yields no names, so the
    // size check below fails.
    if (words >> address >> type >> name) names.push_back(name);
  }
  return names;
}

}  // namespace

TEST(ModuleExports, OnlyPluginMainIsDefined) {
  const auto names = definedDynamicSymbols(TYPECOVE_MODULE_PATH);
  ASSERT_EQ(names.size(), 1u) << "defined dynamic symbols: " << ::testing::PrintToString(names);
  EXPECT_EQ(names.front(), "PluginMain");
}
