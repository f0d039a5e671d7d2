// How much decoded sound the SDL_mixer backend holds: short effects stay decoded once
// preloaded; a long one is decoded only while it plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

using qe::AudioEngine;

namespace {

constexpr size_t kFrameBytes = 4;  // the device: 44.1 kHz, stereo, 16-bit
constexpr double kRate = 44100;

std::string asset(const char* name) { return std::string(QARVO_ASSET_DIR) + "/" + name; }

// A WAV of `seconds` of a quiet square wave in the device's own format.
std::string writeWav(double seconds) {
  char path[] = "/tmp/qarvo-effect-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  const uint32_t frames = uint32_t(seconds * kRate), bytes = frames * uint32_t(kFrameBytes);
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(2);
  u32(uint32_t(kRate)), u32(uint32_t(kRate) * 4), u16(4), u16(16), f.write("data", 4), u32(bytes);
  std::vector<int16_t> pcm(size_t(frames) * 2);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (i / 200) % 2 ? 2000 : -2000;
  f.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
  return path;
}

class EffectMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine::end();
    engine = AudioEngine::getInstance();
    engine->setBackend(qe::createSdlMixerAudioBackend());
    ASSERT_NE(engine->getBackend()->describe().find("sdl_mixer"), std::string::npos);
  }
  void TearDown() override { AudioEngine::end(); }
  size_t held() const { return engine->getBackend()->decodedEffectBytes(); }
  AudioEngine* engine = nullptr;
};

}  // namespace

TEST_F(EffectMemoryTest, EffectsUpToAboutSixSecondsAreHeldLongerOnesAreNot) {
  struct Case {
    double seconds;
    bool heldAfterPreload;
  };
  for (const Case& c : {Case{5.0, true}, Case{7.0, false}}) {
    SCOPED_TRACE(c.seconds);
    const std::string wav = writeWav(c.seconds);
    const size_t before = held(), pcm = size_t(c.seconds * kRate) * kFrameBytes;
    engine->preloadEffect(wav);
    EXPECT_EQ(held() - before, c.heldAfterPreload ? pcm : 0u);
    EXPECT_NEAR(engine->getBackend()->effectSeconds(wav, 1.0f), c.seconds, 0.01);
    EXPECT_EQ(held() - before, c.heldAfterPreload ? pcm : 0u) << "measuring it keeps nothing more";

    // Playing: the long one is decoded for the play, at its pitch, and freed when stopped.
    const unsigned id = engine->playEffect(wav, true, 0.5f);
    ASSERT_NE(id, 0u);
    const size_t playing = held() - before;
    EXPECT_NEAR(double(playing), c.heldAfterPreload ? 3.0 * double(pcm) : 2.0 * double(pcm), 8.0 * kFrameBytes);
    engine->stopEffect(id);
    EXPECT_EQ(held() - before, c.heldAfterPreload ? playing : 0u);
    engine->unloadEffect(wav);
    EXPECT_EQ(held(), before);
    unlink(wav.c_str());
  }
}

TEST_F(EffectMemoryTest, TheGamesPreloadsHoldOnlyTheShortEffects) {
  // The sounds the game preloads at start, among them a half-minute tune as an effect.
  for (const char* f : {"sound/eatprops.wav", "sound/stoop.mp3", "sound/shengli.mp3", "sound/lose.mp3"})
    engine->preloadEffect(asset(f));
  const size_t preloaded = held();
  EXPECT_GT(preloaded, 100000u);
  EXPECT_LT(preloaded, 400000u);

  const std::string tune = asset("sound/shengli.mp3");
  const double seconds = engine->getBackend()->effectSeconds(tune, 1.0f);
  EXPECT_GT(seconds, 20.0);
  const unsigned a = engine->playEffect(tune), b = engine->playEffect(tune);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_GE(held() - preloaded, size_t(2 * seconds * kRate * kFrameBytes) - 16);
  engine->stopEffect(a);
  EXPECT_NEAR(double(held() - preloaded), seconds * kRate * kFrameBytes, 16);
  engine->stopAllEffects();
  EXPECT_EQ(held(), preloaded);
  // The short ones still play from what is held.
  EXPECT_NE(engine->playEffect(asset("sound/lose.mp3"), false, 0.5f), 0u);
}
