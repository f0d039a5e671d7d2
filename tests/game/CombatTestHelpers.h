#pragma once
// Small look-ups shared by the combat tests.
#include <cstddef>
#include <string>

#include "effects/EffectManager.h"
#include "engine/audio/AudioEngine.h"

// Effects of one kind now showing on the effect layer.
template <class T>
size_t countShowing() {
  size_t n = 0;
  for (qe::Node* e : EffectManager::showing())
    if (dynamic_cast<T*>(e)) ++n;
  return n;
}

// Sound effects of one file played so far.
inline size_t countEffects(const qe::NullAudioBackend* audio, const std::string& file) {
  size_t n = 0;
  for (const auto& c : audio->calls())
    if (c.op == "playEffect" && c.file == file) ++n;
  return n;
}
