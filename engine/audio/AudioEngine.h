#pragma once
// The audio engine: one background-music channel and fire-and-forget effects.
// The facade forwards to a backend chosen by the host: SDL_mixer for real sound, or the
// null backend, which plays nothing and records every call so tests can look at them.
// No call reports failure to the game: a missing or undecodable file is logged once and
// the game goes on.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qe {

// What a backend must do. File names are the game's bare names ("sound/start.mp3"); the
// backend resolves them through the file search paths itself.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual void preloadBackgroundMusic(const std::string& file) = 0;
  virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
  virtual void stopBackgroundMusic(bool releaseData) = 0;
  virtual void pauseBackgroundMusic() = 0;
  virtual void resumeBackgroundMusic() = 0;
  virtual bool isBackgroundMusicPlaying() const = 0;

  virtual void preloadEffect(const std::string& file) = 0;
  // Returns an id for stopEffect; 0 when nothing could be played.
  virtual unsigned int playEffect(const std::string& file, bool loop, float pitch, float pan,
                                  float gain) = 0;
  virtual void stopEffect(unsigned int id) = 0;
  virtual void stopAllEffects() = 0;
  virtual void unloadEffect(const std::string& file) = 0;

  // Length in seconds of the effect as it would play at `pitch`, decoding it if needed;
  // negative when the file cannot be decoded or the backend does not decode.
  virtual double effectSeconds(const std::string& file, float pitch) {
    (void)file;
    (void)pitch;
    return -1.0;
  }
  // Bytes of decoded samples the backend holds for effects (preloaded, repitched, or a
  // long effect's current plays); 0 for a backend that does not decode.
  virtual size_t decodedEffectBytes() const { return 0; }
  // A short name for logs: "sdl_mixer (pulseaudio)", "null".
  virtual std::string describe() const = 0;
};

// The music channel as it has been asked to play: the file last played (empty when none or
// released), whether it loops, plays, or is paused. Pausing needs something playing and
// resuming something paused, as on a real channel.
struct MusicState {
  std::string file;
  bool loop = false;
  bool playing = false;
  bool paused = false;

  void play(const std::string& f, bool l) { file = f; loop = l; playing = true; paused = false; }
  void stop(bool releaseData) {
    playing = paused = false;
    if (releaseData) { file.clear(); loop = false; }
  }
  void pause() { if (playing) { playing = false; paused = true; } }
  void resume() { if (paused) { playing = true; paused = false; } }
};

// One effect as it was started.
struct EffectPlay {
  std::string file;
  bool loop = false;
  float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
};

// Plays nothing; keeps a log of the calls since the last clearCalls() with their arguments,
// in order: the latest kKeptCalls of them, so a long run's memory stays flat.
class NullAudioBackend : public AudioBackend {
 public:
  static constexpr size_t kKeptCalls = 1024;
  struct Call {
    std::string op;    // the method name, e.g. "playEffect"
    std::string file;  // empty for calls without a file
    bool loop = false;
    float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
    bool releaseData = false;  // stopBackgroundMusic
    unsigned int id = 0;       // playEffect's result, stopEffect's argument
  };

  const std::deque<Call>& calls() const { return calls_; }
  // Calls that fell out of the log since the last clearCalls(), oldest first.
  size_t droppedCalls() const { return dropped_; }
  void clearCalls() { calls_.clear(); dropped_ = 0; }
  // The music file currently loaded, and whether it "plays" (tracked like a real channel).
  const std::string& currentMusic() const { return music_.file; }

  void preloadBackgroundMusic(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic(bool releaseData) override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  bool isBackgroundMusicPlaying() const override { return music_.playing; }
  void preloadEffect(const std::string& file) override;
  unsigned int playEffect(const std::string& file, bool loop, float pitch, float pan,
                          float gain) override;
  void stopEffect(unsigned int id) override;
  void stopAllEffects() override;
  void unloadEffect(const std::string& file) override;
  std::string describe() const override { return "null"; }

 private:
  Call& record(const char* op, const std::string& file = std::string());

  std::deque<Call> calls_;
  size_t dropped_ = 0;
  MusicState music_;
  unsigned int nextId_ = 1;
};

// SDL_mixer: MP3 and WAV. Pitch by resampling the effect (cached per file and pitch), pan
// with Mix_SetPanning, gain as the channel volume. Opening the device falls back to SDL's
// dummy driver when there is no sound card; if even that fails it behaves like the null
// backend without recording.
std::unique_ptr<AudioBackend> createSdlMixerAudioBackend();

class AudioEngine {
 public:
  // The process-wide engine; created on first use with the null backend.
  static AudioEngine* getInstance();
  // Drops the backend (closing the device) and the instance; the next getInstance starts over.
  static void end();

  // The host picks the backend before launch; tests swap in a NullAudioBackend.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* getBackend() const { return backend_.get(); }
  // The backend as the null one, or null when another backend is in use.
  NullAudioBackend* getNullBackend() const;

  void preloadBackgroundMusic(const std::string& file);
  void playBackgroundMusic(const std::string& file, bool loop = false);
  // releaseData also forgets the decoded file, so the next play loads it again.
  void stopBackgroundMusic(bool releaseData = false);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const;

  void preloadEffect(const std::string& file);
  // pitch 1 is the file's own speed (0.5 an octave down); pan -1 left .. 1 right; gain 0..1.
  unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                          float pan = 0.0f, float gain = 1.0f);
  void stopEffect(unsigned int id);
  void stopAllEffects();
  void unloadEffect(const std::string& file);

  // --- what was asked, whatever the backend (the hosts' dumps report it) ----------------
  // At most this many started effects are kept between two takes; older ones are counted.
  static constexpr size_t kKeptEffects = 1024;
  const MusicState& getMusicState() const { return music_; }
  // The effects started since the last take, oldest first, and how many more fell out.
  std::vector<EffectPlay> takeStartedEffects(size_t& dropped);

 private:
  AudioEngine();
  std::unique_ptr<AudioBackend> backend_;
  MusicState music_;
  std::deque<EffectPlay> started_;
  size_t droppedEffects_ = 0;
};

}  // namespace qe
