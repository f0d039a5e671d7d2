// SDL_mixer backend. SDL_mixer 2.6 cannot change an effect's pitch, so a pitched effect is
// resampled once with SDL_AudioStream into the device format and kept beside the original.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioLog.h"

namespace qe {

namespace {

constexpr int kChannels = 32;

struct Effect {
  Mix_Chunk* chunk = nullptr;
  std::vector<Uint8> samples;  // owns the data of a resampled chunk; empty for originals
};

class SdlMixerBackend : public AudioBackend {
 public:
  SdlMixerBackend() { open(); }
  ~SdlMixerBackend() override { close(); }

  void preloadBackgroundMusic(const std::string& file) override { loadMusic(file); }

  void playBackgroundMusic(const std::string& file, bool loop) override {
    if (!open_) return;
    Mix_Music* m = loadMusic(file);
    if (!m) return;
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
      audioLog(kAudioError, "cannot play music %s: %s", file.c_str(), Mix_GetError());
      return;
    }
    current_ = file;
  }

  void stopBackgroundMusic(bool releaseData) override {
    if (!open_) return;
    Mix_HaltMusic();
    if (releaseData && !current_.empty()) {
      auto it = music_.find(current_);
      if (it != music_.end()) {
        Mix_FreeMusic(it->second);
        music_.erase(it);
      }
      current_.clear();
    }
  }

  void pauseBackgroundMusic() override {
    if (open_) Mix_PauseMusic();
  }
  void resumeBackgroundMusic() override {
    if (open_) Mix_ResumeMusic();
  }
  bool isBackgroundMusicPlaying() const override {
    return open_ && Mix_PlayingMusic() && !Mix_PausedMusic();
  }

  void preloadEffect(const std::string& file) override { loadEffect(file, 1.0f); }

  unsigned int playEffect(const std::string& file, bool loop, float pitch, float pan,
                          float gain) override {
    if (!open_) return 0;
    Effect* e = loadEffect(file, pitch);
    if (!e) return 0;
    int ch = Mix_PlayChannel(-1, e->chunk, loop ? -1 : 0);
    if (ch < 0) {
      // Every channel busy: like a phone's mixer, the new sound is simply not heard.
      return 0;
    }
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    pan = std::clamp(pan, -1.0f, 1.0f);
    Uint8 left = static_cast<Uint8>(pan <= 0 ? 255 : std::lround(255 * (1 - pan)));
    Uint8 right = static_cast<Uint8>(pan >= 0 ? 255 : std::lround(255 * (1 + pan)));
    Mix_SetPanning(ch, left, right);  // 255/255 removes the effect again
    unsigned int id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    channelId_[ch] = id;
    channelFile_[ch] = file;
    return id;
  }

  void stopEffect(unsigned int id) override {
    if (!open_ || id == 0) return;
    for (int ch = 0; ch < kChannels; ++ch)
      if (channelId_[ch] == id && Mix_Playing(ch)) Mix_HaltChannel(ch);
  }

  void stopAllEffects() override {
    if (open_) Mix_HaltChannel(-1);
  }

  void unloadEffect(const std::string& file) override {
    if (!open_) return;
    // A chunk must not be freed while a channel still reads it.
    for (int ch = 0; ch < kChannels; ++ch)
      if (channelFile_[ch] == file && Mix_Playing(ch)) Mix_HaltChannel(ch);
    for (auto it = effects_.begin(); it != effects_.end();) {
      if (it->first.first == file) {
        Mix_FreeChunk(it->second.chunk);
        it = effects_.erase(it);
      } else {
        ++it;
      }
    }
    failed_.erase(file);
  }

  double effectSeconds(const std::string& file, float pitch) override {
    if (!open_) return -1.0;
    Effect* e = loadEffect(file, pitch);
    if (!e) return -1.0;
    int frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
    return static_cast<double>(e->chunk->alen) / frameBytes / frequency_;
  }

  std::string describe() const override {
    if (!open_) return "sdl_mixer (no device)";
    const char* drv = SDL_GetCurrentAudioDriver();
    return std::string("sdl_mixer (") + (drv ? drv : "?") + ")";
  }

 private:
  bool tryOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    return true;
  }

  void open() {
    Mix_Init(MIX_INIT_MP3);
    bool ok = tryOpen();
    if (!ok) {
      // No sound card (servers, CI): the dummy driver keeps the timing and the decoding.
      audioLog(kAudioWarn, "no sound device (%s); using the dummy audio driver",
               SDL_GetError());
      // Overriding: a driver named in SDL_AUDIODRIVER would otherwise win over the hint.
      // The override goes again at once, so a later device follows the environment.
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
      ok = tryOpen();
      SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (!ok) {
      audioLog(kAudioError, "audio disabled: %s", Mix_GetError());
      Mix_Quit();
      return;
    }
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(kChannels);
    open_ = true;
  }

  void close() {
    if (!open_) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [name, m] : music_) Mix_FreeMusic(m);
    music_.clear();
    for (auto& [key, e] : effects_) Mix_FreeChunk(e.chunk);
    effects_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
  }

  Mix_Music* loadMusic(const std::string& file) {
    if (!open_) return nullptr;
    auto it = music_.find(file);
    if (it != music_.end()) return it->second;
    if (failed_.count(file)) return nullptr;
    std::string path = resolveAudioPath(file);
    Mix_Music* m = path.empty() ? nullptr : Mix_LoadMUS(path.c_str());
    if (!m) {
      failed_.insert(file);
      audioLog(kAudioError, "cannot load music %s: %s", file.c_str(),
               path.empty() ? "file not found" : Mix_GetError());
      return nullptr;
    }
    music_[file] = m;
    return m;
  }

  Effect* loadEffect(const std::string& file, float pitch) {
    if (!(pitch > 0.0f) || !std::isfinite(pitch)) pitch = 1.0f;
    // Pitches are cached at a hundredth: the game uses a handful of fixed values.
    int key = static_cast<int>(std::lround(pitch * 100.0f));
    if (key <= 0) key = 1;
    auto it = effects_.find({file, key});
    if (it != effects_.end()) return &it->second;
    if (failed_.count(file)) return nullptr;

    Effect* base = nullptr;
    auto bit = effects_.find({file, 100});
    if (bit != effects_.end()) {
      base = &bit->second;
    } else {
      std::string path = resolveAudioPath(file);
      Mix_Chunk* c = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
      if (!c) {
        failed_.insert(file);
        audioLog(kAudioError, "cannot load effect %s: %s", file.c_str(),
                 path.empty() ? "file not found" : Mix_GetError());
        return nullptr;
      }
      base = &effects_[{file, 100}];
      base->chunk = c;
    }
    if (key == 100) return base;

    Effect pitched;
    if (!resample(*base->chunk, key / 100.0, pitched.samples)) {
      audioLog(kAudioWarn, "cannot repitch %s: %s; playing it unchanged", file.c_str(),
               SDL_GetError());
      return base;
    }
    pitched.chunk = Mix_QuickLoad_RAW(pitched.samples.data(),
                                      static_cast<Uint32>(pitched.samples.size()));
    if (!pitched.chunk) return base;
    auto [pos, inserted] = effects_.emplace(std::make_pair(file, key), std::move(pitched));
    (void)inserted;
    return &pos->second;
  }

  // Playing at `pitch` times the speed is converting from a source rate of
  // frequency × pitch down to the device rate.
  bool resample(const Mix_Chunk& in, double pitch, std::vector<Uint8>& out) {
    int srcRate = static_cast<int>(std::lround(frequency_ * pitch));
    if (srcRate <= 0) return false;
    SDL_AudioStream* s =
        SDL_NewAudioStream(format_, static_cast<Uint8>(channels_), srcRate, format_,
                           static_cast<Uint8>(channels_), frequency_);
    if (!s) return false;
    const int frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
    bool ok = true;
    auto drain = [&] {
      for (;;) {
        int avail = SDL_AudioStreamAvailable(s);
        if (avail <= 0) return;
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(avail));
        int got = SDL_AudioStreamGet(s, out.data() + at, avail);
        out.resize(at + static_cast<size_t>(std::max(got, 0)));
        if (got <= 0) {
          ok = got == 0;
          return;
        }
      }
    };
    // SDL 2.26 loses up to a block of output at the flush, depending on how the input
    // was cut; silence after the effect absorbs that, and the result is cut to the exact
    // resampled length.
    const Uint32 piece = static_cast<Uint32>(1024 * frameBytes);
    for (Uint32 at = 0; ok && at < in.alen; at += piece) {
      int n = static_cast<int>(std::min(piece, in.alen - at));
      ok = SDL_AudioStreamPut(s, in.abuf + at, n) == 0;
      drain();
    }
    std::vector<Uint8> silence(piece, 0);  // S16 silence is zero
    for (int i = 0; ok && i < 4; ++i) ok = SDL_AudioStreamPut(s, silence.data(), piece) == 0;
    ok = ok && SDL_AudioStreamFlush(s) == 0;
    drain();
    const size_t inFrames = in.alen / static_cast<Uint32>(frameBytes);
    const size_t wantFrames = static_cast<size_t>(
        std::llround(static_cast<double>(inFrames) * frequency_ / srcRate));
    out.resize(wantFrames * static_cast<size_t>(frameBytes), 0);
    SDL_FreeAudioStream(s);
    return ok && !out.empty();
  }

  bool open_ = false;
  int frequency_ = 44100;
  Uint16 format_ = AUDIO_S16SYS;
  int channels_ = 2;
  std::map<std::string, Mix_Music*> music_;
  std::string current_;
  std::map<std::pair<std::string, int>, Effect> effects_;
  std::set<std::string> failed_;  // logged once, not retried every shot
  unsigned int channelId_[kChannels] = {};
  std::string channelFile_[kChannels];
  unsigned int nextId_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlMixerAudioBackend() {
  return std::make_unique<SdlMixerBackend>();
}

}  // namespace qe
