/*
 * Passes music and effect calls on to an exchangeable backend, and beside that keeps its own
 * record of them. Music calls also update music_, and started effects join a bounded queue that
 * takeStartedEffects() empties. The backend at the start is a null one, which logs calls and
 * models the music state without playing anything.
 */
#include "engine/audio/AudioEngine.h"

#include <iterator>

namespace qe {

namespace {
AudioEngine* g_instance = nullptr;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<NullAudioBackend>()) {}

AudioEngine* AudioEngine::getInstance() {
  if (!g_instance) g_instance = new AudioEngine();
  return g_instance;
}

// Clearing the pointer lets the next getInstance() build a new engine, which starts again with a
// null backend.
void AudioEngine::end() {
  delete g_instance;
  g_instance = nullptr;
}

// The previous backend is destroyed here. Music already started is not replayed to the new one,
// while music_ and the effect queue keep what they hold.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  // Never without a backend: the game calls in at any time.
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

// Gives null when the installed backend is of another kind.
NullAudioBackend* AudioEngine::getNullBackend() const {
  return dynamic_cast<NullAudioBackend*>(backend_.get());
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
  backend_->preloadBackgroundMusic(file);
}
void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  music_.play(file, loop);
  backend_->playBackgroundMusic(file, loop);
}
void AudioEngine::stopBackgroundMusic(bool releaseData) {
  music_.stop(releaseData);
  backend_->stopBackgroundMusic(releaseData);
}
void AudioEngine::pauseBackgroundMusic() {
  music_.pause();
  backend_->pauseBackgroundMusic();
}
void AudioEngine::resumeBackgroundMusic() {
  music_.resume();
  backend_->resumeBackgroundMusic();
}
// The answer comes from the backend, not from music_, so it reflects what the backend itself
// reports.
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isBackgroundMusicPlaying(); }
void AudioEngine::preloadEffect(const std::string& file) { backend_->preloadEffect(file); }
unsigned int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                     float gain) {
  // When the queue is full the oldest start makes room and is counted. Stopping an effect later
  // does not take its entry out.
  if (started_.size() == kKeptEffects) {
    started_.pop_front();
    ++droppedEffects_;
  }
  started_.push_back(EffectPlay{file, loop, pitch, pan, gain});
  return backend_->playEffect(file, loop, pitch, pan, gain);
}
void AudioEngine::stopEffect(unsigned int id) { backend_->stopEffect(id); }
void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }
void AudioEngine::unloadEffect(const std::string& file) { backend_->unloadEffect(file); }

// Hands over the starts since the last call, oldest first, and resets the count. If three more
// effects were started than the queue holds, the result has the latest ones and dropped is 3.
std::vector<EffectPlay> AudioEngine::takeStartedEffects(size_t& dropped) {
  std::vector<EffectPlay> out(std::make_move_iterator(started_.begin()), std::make_move_iterator(started_.end()));
  // Moving the elements out leaves emptied entries behind, so the queue still has to be cleared.
  started_.clear();
  dropped = droppedEffects_;
  droppedEffects_ = 0;
  return out;
}

// --- null backend: a channel model good enough for tests to ask "is music playing?" ---

NullAudioBackend::Call& NullAudioBackend::record(const char* op, const std::string& file) {
  // The log is bounded the same way: the oldest call goes and dropped_ counts it.
  if (calls_.size() == kKeptCalls) {
    calls_.pop_front();
    ++dropped_;
  }
  Call c;
  c.op = op;
  c.file = file;
  calls_.push_back(std::move(c));
  // The caller fills in the remaining fields through this reference. It should do so at once,
  // since later records can push the call out of the log.
  return calls_.back();
}

void NullAudioBackend::preloadBackgroundMusic(const std::string& file) {
  record("preloadBackgroundMusic", file);
}

void NullAudioBackend::playBackgroundMusic(const std::string& file, bool loop) {
  record("playBackgroundMusic", file).loop = loop;
  music_.play(file, loop);
}

void NullAudioBackend::stopBackgroundMusic(bool releaseData) {
  record("stopBackgroundMusic").releaseData = releaseData;
  music_.stop(releaseData);
}

void NullAudioBackend::pauseBackgroundMusic() {
  record("pauseBackgroundMusic");
  music_.pause();
}

void NullAudioBackend::resumeBackgroundMusic() {
  record("resumeBackgroundMusic");
  music_.resume();
}

void NullAudioBackend::preloadEffect(const std::string& file) { record("preloadEffect", file); }

unsigned int NullAudioBackend::playEffect(const std::string& file, bool loop, float pitch,
                                          float pan, float gain) {
  Call& c = record("playEffect", file);
  c.loop = loop;
  c.pitch = pitch;
  c.pan = pan;
  c.gain = gain;
  // Ids count up by one per effect and are logged with the call, so a test can match a later
  // stopEffect to its start.
  c.id = nextId_++;
  return c.id;
}

// The id is logged as given, without a check that it was ever handed out.
void NullAudioBackend::stopEffect(unsigned int id) { record("stopEffect").id = id; }

void NullAudioBackend::stopAllEffects() { record("stopAllEffects"); }

void NullAudioBackend::unloadEffect(const std::string& file) { record("unloadEffect", file); }

}  // namespace qe
