/*
 * Checks the requests that Audio passes to the sound engine, not the sound itself. The test
 * environment records each request, and the cases call Audio, then compare the record's operation,
 * file and settings with what they expect. The record builds up across calls, so a case that
 * counts requests clears it just before the call it measures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/Audio.h"
#include "GameTestEnv.h"
#include "engine/audio/AudioEngine.h"

class AudioTest : public GameTestEnv {};

TEST_F(AudioTest, EveryOperationAsksTheEngineForItsFileAndSettings) {
  struct Case {
    const char* name;
    // A pointer to member lets one loop run each row's operation on the shared instance.
    void (Audio::*op)();
    const char* call;
    const char* file;
    bool loop;
    // Compared for effects only; the 1.0 in the music rows is not checked.
    float pitch;
  };
  // playBack1, playBack2 and playStart all ask for the same looping file. Despite its name, stoop
  // plays an effect and stops nothing.
  const Case cases[] = {
      {"playHurt", &Audio::playHurt, "playEffect", "sound/lose.mp3", false, 0.5f},
      {"playStar", &Audio::playStar, "playEffect", "sound/eatprops.wav", false, 0.5f},
      {"stoop", &Audio::stoop, "playEffect", "sound/stoop.mp3", false, 1.0f},
      {"playBack1", &Audio::playBack1, "playBackgroundMusic", "sound/start.mp3", true, 1.0f},
      {"playBack2", &Audio::playBack2, "playBackgroundMusic", "sound/start.mp3", true, 1.0f},
      {"playStart", &Audio::playStart, "playBackgroundMusic", "sound/start.mp3", true, 1.0f},
      {"playEnd", &Audio::playEnd, "playBackgroundMusic", "sound/end.mp3", true, 1.0f},
      {"playWin", &Audio::playWin, "playBackgroundMusic", "sound/shengli.mp3", true, 1.0f},
  };
  Audio* a = Audio::getInstance();
  for (const Case& c : cases) {
    audio()->clearCalls();
    (a->*c.op)();
    // Exactly one request per operation; the assertion also guards the access to the first element
    // below.
    ASSERT_EQ(audio()->calls().size(), 1u) << c.name;
    const auto& call = audio()->calls()[0];
    EXPECT_EQ(call.op, c.call) << c.name;
    EXPECT_EQ(call.file, c.file) << c.name;
    EXPECT_EQ(call.loop, c.loop) << c.name;
    if (call.op == "playEffect") {
      EXPECT_FLOAT_EQ(call.pitch, c.pitch) << c.name;
      EXPECT_FLOAT_EQ(call.pan, 0.0f) << c.name;
      EXPECT_FLOAT_EQ(call.gain, 1.0f) << c.name;
    }
  }
}

TEST_F(AudioTest, PrepareLoadsInOrder) {
  Audio::getInstance()->prepare();
  std::vector<std::string> got;
  // Joining operation and file into one string lets a single comparison cover kind, file and
  // order. The second preload of start.mp3 is part of the expected list, so dropping it fails the
  // case.
  for (const auto& c : audio()->calls()) got.push_back(c.op + " " + c.file);
  const std::vector<std::string> want = {
      "preloadBackgroundMusic sound/start.mp3", "preloadBackgroundMusic sound/end.mp3",
      "preloadBackgroundMusic sound/start.mp3", "preloadEffect sound/eatprops.wav",
      "preloadEffect sound/stoop.mp3",          "preloadEffect sound/shengli.mp3",
      "preloadEffect sound/lose.mp3",
  };
  EXPECT_EQ(got, want);
}

TEST_F(AudioTest, EveryStopReleasesTheMusicAndLeavesEffectsAlone) {
  Audio* a = Audio::getInstance();
  a->playEnd();
  // Music and an effect are both started first, so there is something to stop and something to
  // leave alone.
  a->playHurt();
  audio()->clearCalls();
  a->stopAlL();
  // Seven requests, each one a music stop that also releases the data. Since the loop accepts no
  // other operation, a request to stop effects would fail here.
  ASSERT_EQ(audio()->calls().size(), 7u);
  for (const auto& c : audio()->calls()) {
    EXPECT_EQ(c.op, "stopBackgroundMusic");
    EXPECT_TRUE(c.releaseData);
  }
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  // Stopping keeps the shared instance, so pointers callers already hold stay good.
  EXPECT_EQ(Audio::getInstance(), a);
}
