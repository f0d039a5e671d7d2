#pragma once
// Shared fixture for game tests: assets from the build, a settings store in a fresh temp
// directory, the recording null audio backend, the null renderer, a fresh running scene
// and a seeded random generator. Process-wide game state is put back to a first run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qe {
class NullAudioBackend;
class Scene;
class SettingsStore;
}  // namespace qe

class GameTestEnv : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes `scene` the running scene now (no transition, no frame stepped).
  void runScene(qe::Scene* scene);
  // Steps `frames` frames of `dt` seconds through the scene manager.
  void step(int frames = 1, float dt = 1.0f / 60);
  // Steps whole frames of `dt` until `seconds` of game time have passed.
  void advance(float seconds, float dt = 1.0f / 60);
  // Steps one frame during which `fn` runs from a per-frame update, as the battle's own
  // requests do (the collision pass, the frame loop), not between frames as input does.
  void stepCalling(const std::function<void()>& fn, float dt = 1.0f / 60);

  qe::Scene* scene() const { return scene_; }
  qe::SettingsStore* store() const;
  qe::NullAudioBackend* audio() const;
  const std::string& dataDir() const { return dataDir_; }

  // Builds the fixture with a chosen seed (the default SetUp seeds with 1).
  static constexpr unsigned kSeed = 1;

 private:
  std::string dataDir_;
  qe::Scene* scene_ = nullptr;
};
