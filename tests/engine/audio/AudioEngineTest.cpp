#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "engine/audio/AudioEngine.h"

using qe::AudioEngine;
using qe::NullAudioBackend;

namespace {

class AudioEngineTest_Null : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioEngine::end();
    engine = AudioEngine::getInstance();
    backend = engine->getNullBackend();
    ASSERT_NE(backend, nullptr) << "a fresh engine starts on the null backend";
  }
  void TearDown() override { AudioEngine::end(); }
  AudioEngine* engine = nullptr;
  NullAudioBackend* backend = nullptr;
};

TEST_F(AudioEngineTest_Null, RecordsEveryCallWithItsArgumentsInOrder) {
  engine->preloadBackgroundMusic("sound/start.mp3");
  engine->preloadEffect("sound/eatprops.wav");
  engine->playBackgroundMusic("Star_Chaser.mp3", true);
  unsigned a = engine->playEffect("sound/lose.mp3", false, 0.5f, 0.0f, 1.0f);
  unsigned b = engine->playEffect("boom.mp3", true, 1.5f, -0.25f, 0.75f);
  engine->stopEffect(a);
  engine->stopBackgroundMusic(true);
  engine->stopAllEffects();
  engine->unloadEffect("boom.mp3");

  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  const auto& c = backend->calls();
  ASSERT_EQ(c.size(), 9u);
  struct Want { const char* op; const char* file; };
  const Want want[] = {{"preloadBackgroundMusic", "sound/start.mp3"},
                       {"preloadEffect", "sound/eatprops.wav"},
                       {"playBackgroundMusic", "Star_Chaser.mp3"},
                       {"playEffect", "sound/lose.mp3"},
                       {"playEffect", "boom.mp3"},
                       {"stopEffect", ""},
                       {"stopBackgroundMusic", ""},
                       {"stopAllEffects", ""},
                       {"unloadEffect", "boom.mp3"}};
  for (size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(c[i].op, want[i].op) << "call " << i;
    EXPECT_EQ(c[i].file, want[i].file) << "call " << i;
  }
  EXPECT_TRUE(c[2].loop);
  EXPECT_FALSE(c[3].loop);
  EXPECT_FLOAT_EQ(c[3].pitch, 0.5f);
  EXPECT_FLOAT_EQ(c[3].gain, 1.0f);
  EXPECT_TRUE(c[4].loop);
  EXPECT_FLOAT_EQ(c[4].pitch, 1.5f);
  EXPECT_FLOAT_EQ(c[4].pan, -0.25f);
  EXPECT_FLOAT_EQ(c[4].gain, 0.75f);
  EXPECT_EQ(c[5].id, a);
  EXPECT_TRUE(c[6].releaseData);
}

// The music switch of the settings screen relies on pause/resume of whatever plays; the
// engine's own account of the channel (what the dumps report) agrees with the backend's.
TEST_F(AudioEngineTest_Null, MusicChannelFollowsPlayPauseResumeStop) {
  struct Step { void (*act)(AudioEngine*); const char* file; bool loop, playing, paused; } steps[] = {
      {[](AudioEngine* e) { e->resumeBackgroundMusic(); }, "", false, false, false},  // nothing paused
      {[](AudioEngine* e) { e->playBackgroundMusic("Flux2.mp3", true); }, "Flux2.mp3", true, true, false},
      {[](AudioEngine* e) { e->pauseBackgroundMusic(); }, "Flux2.mp3", true, false, true},
      {[](AudioEngine* e) { e->resumeBackgroundMusic(); }, "Flux2.mp3", true, true, false},
      {[](AudioEngine* e) { e->stopBackgroundMusic(false); }, "Flux2.mp3", true, false, false},
      // A stopped track does not come back on resume, nor does pausing it pause anything.
      {[](AudioEngine* e) { e->resumeBackgroundMusic(); }, "Flux2.mp3", true, false, false},
      {[](AudioEngine* e) { e->pauseBackgroundMusic(); }, "Flux2.mp3", true, false, false},
      {[](AudioEngine* e) { e->playBackgroundMusic("Orbital Colossus_0.mp3", false); }, "Orbital Colossus_0.mp3",
       false, true, false},
      {[](AudioEngine* e) { e->stopBackgroundMusic(true); }, "", false, false, false},
  };
  EXPECT_FALSE(engine->isBackgroundMusicPlaying());
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    s.act(engine);
    EXPECT_EQ(engine->isBackgroundMusicPlaying(), s.playing);
    EXPECT_EQ(backend->currentMusic(), s.file);
    const qe::MusicState& m = engine->getMusicState();
    EXPECT_EQ(m.file, s.file);
    EXPECT_EQ(m.loop, s.loop);
    EXPECT_EQ(m.playing, s.playing);
    EXPECT_EQ(m.paused, s.paused);
  }
}

// However long a run, what is kept of the calls and of the started effects stays bounded:
// the newest ones, with a count of those that fell out, until they are taken or cleared.
TEST_F(AudioEngineTest_Null, RecordsStayBoundedAndStartedEffectsAreTakenOnce) {
  const size_t n = 3 * std::max(NullAudioBackend::kKeptCalls, AudioEngine::kKeptEffects);
  for (size_t i = 0; i < n; ++i) engine->playEffect("hit" + std::to_string(i) + ".mp3", false, 1, 0, 0.5f);
  ASSERT_EQ(backend->calls().size(), NullAudioBackend::kKeptCalls);
  EXPECT_EQ(backend->droppedCalls(), n - NullAudioBackend::kKeptCalls);
  EXPECT_EQ(backend->calls().back().file, "hit" + std::to_string(n - 1) + ".mp3");
  EXPECT_EQ(backend->calls().front().file, "hit" + std::to_string(n - NullAudioBackend::kKeptCalls) + ".mp3");

  size_t dropped = 0;
  std::vector<qe::EffectPlay> taken = engine->takeStartedEffects(dropped);
  ASSERT_EQ(taken.size(), AudioEngine::kKeptEffects);
  EXPECT_EQ(dropped, n - AudioEngine::kKeptEffects);
  EXPECT_EQ(taken.back().file, "hit" + std::to_string(n - 1) + ".mp3");
  EXPECT_FLOAT_EQ(taken.back().gain, 0.5f);
  EXPECT_TRUE(engine->takeStartedEffects(dropped).empty());
  EXPECT_EQ(dropped, 0u);
  engine->playEffect("boom.mp3", true, 0.5f, -1, 1);
  taken = engine->takeStartedEffects(dropped);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].file, "boom.mp3");
  EXPECT_TRUE(taken[0].loop);
  EXPECT_FLOAT_EQ(taken[0].pitch, 0.5f);
  EXPECT_FLOAT_EQ(taken[0].pan, -1);

  backend->clearCalls();
  EXPECT_TRUE(backend->calls().empty());
  EXPECT_EQ(backend->droppedCalls(), 0u);
}

TEST_F(AudioEngineTest_Null, SettingNoBackendKeepsAWorkingNullOne) {
  engine->setBackend(nullptr);
  ASSERT_NE(engine->getNullBackend(), nullptr);
  EXPECT_NE(engine->playEffect("hit.mp3"), 0u);
}

// The real mixer on SDL's dummy driver, with files from the generated asset set.
class AudioEngineTest_SdlMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine::end();
    engine = AudioEngine::getInstance();
    engine->setBackend(qe::createSdlMixerAudioBackend());
    ASSERT_EQ(engine->getNullBackend(), nullptr);
  }
  void TearDown() override { AudioEngine::end(); }
  static std::string asset(const char* name) { return std::string(QARVO_ASSET_DIR) + "/" + name; }
  AudioEngine* engine = nullptr;
};

TEST_F(AudioEngineTest_SdlMixer, DecodesMp3AndWavAndRepitchesByResampling) {
  qe::AudioBackend* b = engine->getBackend();
  EXPECT_NE(b->describe().find("sdl_mixer"), std::string::npos) << b->describe();
  for (const char* name : {"boom.mp3", "sound/eatprops.wav", "sound/lose.mp3"}) {
    SCOPED_TRACE(name);
    double normal = b->effectSeconds(asset(name), 1.0f);
    ASSERT_GT(normal, 0.01);
    // An octave down lasts twice as long, a fifth up two thirds as long.
    EXPECT_NEAR(b->effectSeconds(asset(name), 0.5f) / normal, 2.0, 0.01);
    EXPECT_NEAR(b->effectSeconds(asset(name), 1.5f) / normal, 1.0 / 1.5, 0.01);
    unsigned id = engine->playEffect(asset(name), false, 0.5f, 0.5f, 0.8f);
    EXPECT_NE(id, 0u);
    engine->stopEffect(id);
  }
  unsigned loop = engine->playEffect(asset("hit.mp3"), true, 1.0f, -1.0f, 1.0f);
  EXPECT_NE(loop, 0u);
  engine->stopAllEffects();
  engine->unloadEffect(asset("hit.mp3"));
  // Unloaded files load again on the next play.
  EXPECT_NE(engine->playEffect(asset("hit.mp3")), 0u);
}

TEST_F(AudioEngineTest_SdlMixer, MusicPlaysPausesResumesAndStops) {
  engine->preloadBackgroundMusic(asset("sound/start.mp3"));
  engine->playBackgroundMusic(asset("sound/start.mp3"), true);
  EXPECT_TRUE(engine->isBackgroundMusicPlaying());
  engine->pauseBackgroundMusic();
  EXPECT_FALSE(engine->isBackgroundMusicPlaying());
  engine->resumeBackgroundMusic();
  EXPECT_TRUE(engine->isBackgroundMusicPlaying());
  // The level cards pause what plays and start their own: the new track is not paused.
  engine->pauseBackgroundMusic();
  engine->playBackgroundMusic(asset("Star_Chaser.mp3"), true);
  EXPECT_TRUE(engine->isBackgroundMusicPlaying());
  engine->stopBackgroundMusic(true);
  EXPECT_FALSE(engine->isBackgroundMusicPlaying());
  // Released music is loaded again by the next play.
  engine->playBackgroundMusic(asset("sound/start.mp3"), false);
  EXPECT_TRUE(engine->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest_SdlMixer, MissingOrUndecodableFilesAreSkipped) {
  std::string garbage = std::string(QARVO_SOURCE_DIR) + "/CMakeLists.txt";
  for (const std::string& f : {asset("no/such.mp3"), garbage}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(engine->playEffect(f), 0u);
    EXPECT_EQ(engine->playEffect(f, false, 0.5f), 0u);
    EXPECT_LT(engine->getBackend()->effectSeconds(f, 1.0f), 0.0);
    engine->playBackgroundMusic(f, true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
  }
  // The engine still plays what it can afterwards.
  EXPECT_NE(engine->playEffect(asset("boom.mp3")), 0u);
}

// A sound driver that cannot open (no card, no sound server, a driver named in the
// environment that is not there): the log says so and the game still decodes and "plays"
// through SDL's dummy driver, silently and in real time.
TEST(AudioEngineTest_SdlMixerFallback, AnUnusableDriverFallsBackToTheDummyOne) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  AudioEngine::end();
  AudioEngine* engine = AudioEngine::getInstance();
  engine->setBackend(qe::createSdlMixerAudioBackend());
  EXPECT_EQ(engine->getBackend()->describe(), "sdl_mixer (dummy)");
  EXPECT_TRUE(log.contains("W/audio: no sound device")) << testing::PrintToString(log.lines);
  const std::string boom = std::string(QARVO_ASSET_DIR) + "/boom.mp3";
  EXPECT_GT(engine->getBackend()->effectSeconds(boom, 1.0f), 0.01);
  EXPECT_NE(engine->playEffect(boom), 0u);
  AudioEngine::end();

  // The fallback was for that device only: the next one follows the environment again.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  engine = AudioEngine::getInstance();
  engine->setBackend(qe::createSdlMixerAudioBackend());
  EXPECT_EQ(engine->getBackend()->describe(), "sdl_mixer (disk)");
  AudioEngine::end();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// What the mixer really sends to the device: SDL's disk driver writes the mix to a file.
// One effect panned hard left at full gain, then one hard right at half gain.
TEST(AudioEngineTest_SdlMixerOutput, PanAndGainReachTheMix) {
  char path[] = "/tmp/qarvo-mix-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path, 1);
  AudioEngine::end();
  AudioEngine* engine = AudioEngine::getInstance();
  engine->setBackend(qe::createSdlMixerAudioBackend());
  const std::string hit = std::string(QARVO_ASSET_DIR) + "/hit.mp3";
  const double seconds = engine->getBackend()->effectSeconds(hit, 1.0f);
  ASSERT_GT(seconds, 0) << engine->getBackend()->describe();
  // The disk driver plays in real time: wait for each effect to finish.
  auto playOut = [&](float pan, float gain) {
    ASSERT_NE(engine->playEffect(hit, false, 1.0f, pan, gain), 0u);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds + 0.25));
  };
  playOut(-1.0f, 1.0f);
  playOut(1.0f, 0.5f);
  AudioEngine::end();  // closes the device, so the file is complete
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  unlink(path);
  ASSERT_GT(bytes.size(), size_t(seconds * 2 * 44100 * 4));
  const auto* pcm = reinterpret_cast<const int16_t*>(bytes.data());
  const size_t frames = bytes.size() / 4;
  int peakLeft = 0, peakRight = 0;
  size_t both = 0;
  for (size_t i = 0; i < frames; ++i) {
    int l = std::abs(int(pcm[2 * i])), r = std::abs(int(pcm[2 * i + 1]));
    peakLeft = std::max(peakLeft, l);
    peakRight = std::max(peakRight, r);
    both += l > 0 && r > 0;
  }
  EXPECT_GT(peakLeft, 3000) << "the first effect was not heard";
  EXPECT_EQ(both, 0u) << "a hard-panned effect leaked into the other side";
  EXPECT_NEAR(double(peakRight) / peakLeft, 0.5, 0.02) << "half gain is half the amplitude";
}

}  // namespace
