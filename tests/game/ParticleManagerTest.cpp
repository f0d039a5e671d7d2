// The particle registry: first registration wins, callers get independent copies.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "GameTestEnv.h"
#include "effects/ParticleManager.h"
#include "engine/base/Log.h"

namespace {

// The registry is a singleton that keeps the first entry for a key, so each test uses keys of its
// own.
class ParticleManagerTest : public GameTestEnv {
 protected:
  // A one-key definition file in the test's data directory.
  std::string writePlist(const std::string& name, int maxParticles) {
    const std::string path = dataDir() + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is returned.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        << "<key>maxParticles</key><integer>" << maxParticles << "</integer>"
                        << "</dict></plist>\n";
    return path;
  }
};

TEST_F(ParticleManagerTest, FirstRegistrationOfAKeyStays) {
  ParticleManager* pm = ParticleManager::getInstance();
  pm->AddPlistData(writePlist("a.plist", 11), "pmFirstWins");
  pm->AddPlistData(writePlist("b.plist", 22), "pmFirstWins");
  EXPECT_EQ(qe::valueAt(pm->GetPlistData("pmFirstWins"), "maxParticles").asInt(), 11);
}

TEST_F(ParticleManagerTest, LookupsAreIndependentCopies) {
  ParticleManager* pm = ParticleManager::getInstance();
  pm->AddPlistData(writePlist("c.plist", 7), "pmCopies");
  qe::ValueMap first = pm->GetPlistData("pmCopies");
  // Changes one existing key and adds a new one, so a lookup that shared its map with the registry
  // would show up either way.
  first["maxParticles"] = qe::Value(99);
  first["extra"] = qe::Value(1);
  qe::ValueMap second = pm->GetPlistData("pmCopies");
  EXPECT_EQ(qe::valueAt(second, "maxParticles").asInt(), 7);
  EXPECT_EQ(second.count("extra"), 0u);
}

TEST_F(ParticleManagerTest, UnknownKeyAndUnreadableFileGiveEmptyDefinitionsAndLogLines) {
  std::vector<std::string> lines;
  // The sink holds a reference to the local `lines`, so it must be reset before this function
  // returns.
  qe::setLogSink([&](qe::LogPriority, std::string_view tag, std::string_view msg) {
    lines.push_back(std::string(tag) + ": " + std::string(msg));
  });
  ParticleManager* pm = ParticleManager::getInstance();
  EXPECT_TRUE(pm->GetPlistData("pmNeverRegistered").empty());
  pm->AddPlistData(dataDir() + "/missing.plist", "pmMissingFile");
  EXPECT_FALSE(pm->hasPlistData("pmMissingFile"));
  // A later good file can still register the key: nothing was stored for it.
  pm->AddPlistData(writePlist("d.plist", 3), "pmMissingFile");
  EXPECT_EQ(qe::valueAt(pm->GetPlistData("pmMissingFile"), "maxParticles").asInt(), 3);
  // Reset before the ASSERT below, which could otherwise leave the function with the sink still
  // installed.
  qe::setLogSink({});
  ASSERT_GE(lines.size(), 2u);
  // The order matters: the lookup of the unknown key logs first, the unreadable file second.
  EXPECT_NE(lines[0].find("pmNeverRegistered"), std::string::npos);
  EXPECT_NE(lines[1].find("missing.plist"), std::string::npos);
}

}  // namespace
