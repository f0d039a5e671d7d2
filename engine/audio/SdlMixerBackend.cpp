// SDL_mixer backend. SDL_mixer 2.6 cannot change an effect's pitch, so a pitched effect is
// resampled once with SDL_AudioStream into the device format and kept beside the original.
// Effects are held decoded up to kHeldEffectBytes each (about six seconds); a longer file
// preloaded or played as an effect is decoded for each play and freed when its channel
// stops, as a phone's sound pool would refuse to hold it: held, a half-minute tune would
// keep 5 MiB of samples for the whole run.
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
constexpr Uint32 kHeldEffectBytes = 1u << 20;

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

  void preloadEffect(const std::string& file) override {
    if (!open_) return;
    sweep();
    if (effects_.count({file, 100}) || long_.count(file) || failed_.count(file)) return;
    // Its length from the file, without decoding it: a long one is not decoded now.
    const std::string path = resolveAudioPath(file);
    if (Mix_Music* probe = path.empty() ? nullptr : Mix_LoadMUS(path.c_str())) {
      const double seconds = Mix_MusicDuration(probe);
      Mix_FreeMusic(probe);
      if (seconds * frequency_ * frameBytes() > kHeldEffectBytes) {
        long_.insert(file);
        return;
      }
    }
    loadEffect(file, 1.0f);
  }

  unsigned int playEffect(const std::string& file, bool loop, float pitch, float pan,
                          float gain) override {
    if (!open_) return 0;
    sweep();
    Effect once;
    Mix_Chunk* chunk = chunkFor(file, pitch, once);
    if (!chunk) return 0;
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0) {
      // Every channel busy: like a phone's mixer, the new sound is simply not heard.
      release(once);
      return 0;
    }
    if (once.chunk) playingOnce_[ch] = std::move(once);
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
    sweep();
  }

  void stopAllEffects() override {
    if (!open_) return;
    Mix_HaltChannel(-1);
    sweep();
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
    long_.erase(file);
    sweep();
  }

  double effectSeconds(const std::string& file, float pitch) override {
    if (!open_) return -1.0;
    sweep();
    Effect once;
    const Mix_Chunk* chunk = chunkFor(file, pitch, once);
    if (!chunk) return -1.0;
    const double seconds = static_cast<double>(chunk->alen) / frameBytes() / frequency_;
    release(once);
    return seconds;
  }

  size_t decodedEffectBytes() const override {
    size_t bytes = 0;
    for (const auto& [key, e] : effects_) bytes += e.chunk->alen;
    for (const Effect& e : playingOnce_)
      if (e.chunk) bytes += e.chunk->alen;
    return bytes;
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
    sweep();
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

  int frameBytes() const { return SDL_AUDIO_BITSIZE(format_) / 8 * channels_; }

  // Pitches are cached at a hundredth: the game uses a handful of fixed values.
  static int pitchKey(float pitch) {
    if (!(pitch > 0.0f) || !std::isfinite(pitch)) pitch = 1.0f;
    int key = static_cast<int>(std::lround(pitch * 100.0f));
    return key <= 0 ? 1 : key;
  }

  // The file decoded at its own speed; null (logged once) when it cannot be.
  Mix_Chunk* decodeFile(const std::string& file) {
    std::string path = resolveAudioPath(file);
    Mix_Chunk* c = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
    if (!c) {
      failed_.insert(file);
      long_.erase(file);
      audioLog(kAudioError, "cannot load effect %s: %s", file.c_str(),
               path.empty() ? "file not found" : Mix_GetError());
    }
    return c;
  }

  // `base` resampled to play at key / 100 of its speed; false (logged) when that fails.
  bool repitch(const Mix_Chunk& base, int key, const std::string& file, Effect& out) {
    if (!resample(base, key / 100.0, out.samples)) {
      audioLog(kAudioWarn, "cannot repitch %s: %s; playing it unchanged", file.c_str(),
               SDL_GetError());
      return false;
    }
    out.chunk = Mix_QuickLoad_RAW(out.samples.data(), static_cast<Uint32>(out.samples.size()));
    return out.chunk != nullptr;
  }

  // A held effect; null when the file cannot be decoded or is too long to hold.
  Effect* loadEffect(const std::string& file, float pitch) {
    const int key = pitchKey(pitch);
    auto it = effects_.find({file, key});
    if (it != effects_.end()) return &it->second;
    if (failed_.count(file) || long_.count(file)) return nullptr;

    Effect* base = nullptr;
    auto bit = effects_.find({file, 100});
    if (bit != effects_.end()) {
      base = &bit->second;
    } else {
      Mix_Chunk* c = decodeFile(file);
      if (!c) return nullptr;
      if (c->alen > kHeldEffectBytes) {
        Mix_FreeChunk(c);
        long_.insert(file);
        return nullptr;
      }
      base = &effects_[{file, 100}];
      base->chunk = c;
    }
    if (key == 100) return base;

    Effect pitched;
    if (!repitch(*base->chunk, key, file, pitched)) return base;
    auto [pos, inserted] = effects_.emplace(std::make_pair(file, key), std::move(pitched));
    (void)inserted;
    return &pos->second;
  }

  // The samples to play: a held effect's, or a long effect's decoded into `once` (which the
  // caller frees); null when the file cannot be had.
  Mix_Chunk* chunkFor(const std::string& file, float pitch, Effect& once) {
    if (Effect* e = loadEffect(file, pitch)) return e->chunk;
    if (long_.count(file) && decodeOnce(file, pitch, once)) return once.chunk;
    return nullptr;
  }

  // A long effect decoded for one play at `pitch`; the caller frees it.
  bool decodeOnce(const std::string& file, float pitch, Effect& out) {
    Mix_Chunk* c = decodeFile(file);
    if (!c) return false;
    const int key = pitchKey(pitch);
    if (key != 100 && repitch(*c, key, file, out)) {
      Mix_FreeChunk(c);
    } else {
      out.chunk = c;
    }
    return true;
  }

  static void release(Effect& e) {
    if (e.chunk) Mix_FreeChunk(e.chunk);  // a resampled chunk's samples go with `e`
    e = Effect{};
  }

  // Frees the long effects whose channels have stopped.
  void sweep() {
    for (int ch = 0; ch < kChannels; ++ch)
      if (playingOnce_[ch].chunk && !Mix_Playing(ch)) release(playingOnce_[ch]);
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
  std::set<std::string> long_;    // too long to hold: decoded for each play
  Effect playingOnce_[kChannels];  // such a play's samples, by channel, until it stops
  unsigned int channelId_[kChannels] = {};
  std::string channelFile_[kChannels];
  unsigned int nextId_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlMixerAudioBackend() {
  return std::make_unique<SdlMixerBackend>();
}

}  // namespace qe
