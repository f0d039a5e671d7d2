// The game's global draw depths are named in one place (app/DrawOrder.h), where their
// stacking is written down: a depth set anywhere else by a bare number would stack
// unseen against the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(DrawOrderTest, EveryGlobalDepthOfTheGameHostsAndStagesIsANamedOne) {
  const std::regex call(R"(setGlobalZOrder\s*\(\s*([^)]*)\))");
  std::vector<std::string> bare;
  int calls = 0;
  for (const char* folder : {"Classes", "hosts", "stage"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QARVO_SOURCE_DIR) + "/" + folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string src = text.str();
      for (auto m = std::sregex_iterator(src.begin(), src.end(), call); m != std::sregex_iterator(); ++m) {
        ++calls;
        if ((*m)[1].str().rfind("draw_depth::", 0) != 0)
          bare.push_back(entry.path().lexically_relative(QARVO_SOURCE_DIR).string() + ": " + m->str());
      }
    }
  }
  EXPECT_GT(calls, 0) << "no depth set at all: the pattern no longer matches the code";
  EXPECT_TRUE(bare.empty()) << "depths not taken from app/DrawOrder.h:\n" << testing::PrintToString(bare);
}

}  // namespace
