// The host's readers and writers of numbers under every locale: script coordinates and
// values, --dt, and the numbers a recording writes, as in the C locale (the JVM may have
// switched the process to the user's language by the time a pipe's script lines are read).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"
#include "Record.h"
#include "Script.h"
#include "TestLocales.h"
#include "engine/base/Numbers.h"

using namespace qarvo_host;

namespace {

std::string readings() {
  std::string r;
  std::vector<ScriptEvent> events;
  std::string error;
  parseScript("10 touch-begin 320.5 -12.25\n11 key-down 1010 0.75\n12 axis 1002 -0.5\n13 touch-move 1,5 2\n",
              "s.txt", events, error);
  for (const auto& e : events)
    r += qe::formatGeneral(e.x, 9) + " " + qe::formatGeneral(e.y, 9) + " " + qe::formatGeneral(e.value, 9) + "\n";
  r += error + "\n";
  for (const char* dt : {"0.02", "0,02"}) {
    std::vector<std::string> args = {"qarvo", "--headless", "--dt", dt};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Options o;
    std::string why;
    const bool ok = parseOptions(static_cast<int>(argv.size()), argv.data(), o, why);
    r += std::string(ok ? "ok " : "refused ") + qe::formatGeneral(o.dt, 17) + " " + why + "\n";
  }
  r += Recorder::number(0.85f) + " " + Recorder::number(-1e-7f) + "\n";
  return r;
}

}  // namespace

TEST(HostTextLocaleTest, ScriptsOptionsAndRecordingsReadAndWriteNumbersAsInTheCLocale) {
  const test_locales::Made made = test_locales::makeCommaLocales();
  if (!made.missing.empty()) GTEST_SKIP() << made.missing;
  std::string inC;
  {
    test_locales::ProcessLocale c("C");
    inC = readings();
  }
  EXPECT_NE(inC.find("320.5 -12.25 1\n0 0 0.75\n0 0 -0.5\n"), std::string::npos) << inC;
  EXPECT_NE(inC.find("s.txt:4: coordinates must be numbers"), std::string::npos) << inC;
  EXPECT_NE(inC.find("ok 0.02"), std::string::npos) << inC;
  EXPECT_NE(inC.find("refused"), std::string::npos) << inC;
  EXPECT_NE(inC.find("0.850000024 -1.00000001e-07"), std::string::npos) << inC;
  for (const auto& name : test_locales::localesToTry()) {
    test_locales::ProcessLocale in(name);
    ASSERT_TRUE(in.ok()) << name;
    EXPECT_EQ(readings(), inC) << name;
  }
}
