/*
 * Passes the game's sound requests to the shared audio engine and reports them to the state dumps.
 * Short sounds go out as effects that play once, while music loops on a single channel, so the
 * stop methods are interchangeable and act on that channel alone. The provider set up by
 * registerAudioState reads the engine and the settings store directly, without needing an Audio
 * object.
 */
#include "battle/Audio.h"

#include <nlohmann/json.hpp>

#include "engine/audio/AudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StateRegistry.h"

Audio* Audio::_instance = nullptr;

namespace {
qe::AudioEngine* engine() { return qe::AudioEngine::getInstance(); }
}  // namespace

// Made on first use and never deleted here.
Audio* Audio::getInstance() {
  if (!_instance) _instance = new Audio();
  return _instance;
}

void Audio::prepare() {
  engine()->preloadBackgroundMusic("sound/start.mp3");
  engine()->preloadBackgroundMusic("sound/end.mp3");
  engine()->preloadBackgroundMusic("sound/start.mp3");
  engine()->preloadEffect("sound/eatprops.wav");
  engine()->preloadEffect("sound/stoop.mp3");
  engine()->preloadEffect("sound/shengli.mp3");
  engine()->preloadEffect("sound/lose.mp3");
}

void Audio::playHurt() { engine()->playEffect("sound/lose.mp3", false, 0.5f, 0.0f, 1.0f); }
void Audio::playStar() { engine()->playEffect("sound/eatprops.wav", false, 0.5f, 0.0f, 1.0f); }
void Audio::stoop() { engine()->playEffect("sound/stoop.mp3", false, 1.0f, 0.0f, 1.0f); }

// This, playBack2 and playStart all ask for the same looping track.
void Audio::playBack1() { engine()->playBackgroundMusic("sound/start.mp3", true); }
void Audio::playBack2() { engine()->playBackgroundMusic("sound/start.mp3", true); }
void Audio::playStart() { engine()->playBackgroundMusic("sound/start.mp3", true); }
void Audio::playEnd() { engine()->playBackgroundMusic("sound/end.mp3", true); }
// Played as looping music rather than as an effect, so it goes on until the music is stopped or
// replaced.
void Audio::playWin() { engine()->playBackgroundMusic("sound/shengli.mp3", true); }

// There is one music channel, so every "stop" is the same call: whatever plays is stopped
// and released.
void Audio::stopBack1() { engine()->stopBackgroundMusic(true); }
void Audio::stopBack2() { engine()->stopBackgroundMusic(true); }
void Audio::stopStart() { engine()->stopBackgroundMusic(true); }
void Audio::stopEnd() { engine()->stopBackgroundMusic(true); }
void Audio::stopStoop() { engine()->stopBackgroundMusic(true); }
void Audio::stopWin() { engine()->stopBackgroundMusic(true); }
void Audio::stopHurt() { engine()->stopBackgroundMusic(true); }

void Audio::stopAlL() {
  stopBack1();
  stopBack2();
  stopStoop();
  stopWin();
  stopEnd();
  stopStart();
  stopHurt();
}

void registerAudioState() {
  // The function captures nothing and runs anew for each dump, so the values are those of that
  // moment.
  qe::StateRegistry::getInstance().registerProvider("audio", [](nlohmann::json& out) {
    const qe::MusicState& m = engine()->getMusicState();
    out["music"] = {{"file", m.file}, {"loop", m.loop}, {"playing", m.playing}, {"paused", m.paused}};
    // Reads as false when the switch was never stored.
    out["isMusic"] = qe::SettingsStore::getInstance()->getBoolForKey("isMusic", false);
    size_t dropped = 0;
    nlohmann::json effects = nlohmann::json::array();
    // Taking the started effects also empties the engine's list, and dropped is filled in by the
    // same call. If three effects started since the last dump, this one lists three and another
    // right after it lists none.
    for (const qe::EffectPlay& e : engine()->takeStartedEffects(dropped))
      effects.push_back({{"file", e.file}, {"loop", e.loop}, {"pitch", e.pitch}, {"pan", e.pan}, {"gain", e.gain}});
    out["effects"] = std::move(effects);
    out["effectsDropped"] = dropped;
  });
}
