#pragma once
// Textures by file, loaded once. Keys are the full paths FileUtils resolves; a look-up
// by the name used to load also works. Background loads decode on one worker thread and
// upload on the main thread: the completion runs there, inside a frame step (posted through
// the main-thread poster the scene manager installs), exactly once per request, with null when the load failed.
// When a finished decode is posted is the delivery's choice: at once, or when a host says
// (so that it decides on which frame each completion runs, and can repeat it).
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"

namespace qe {

class Texture2D;
class Image;

class TextureCache {
 public:
  using Callback = std::function<void(Texture2D*)>;
  // Hands a function to the main thread; the scene manager installs one that runs it at its
  // next frame. Without one, background loads fail at once.
  using MainThreadPoster = std::function<void(std::function<void()>)>;
  // AsFinished (the default): the worker posts each completion as soon as the file is
  // decoded. Held: finished decodes wait for deliverLoads.
  enum class Delivery { AsFinished, Held };

  static TextureCache* getInstance();
  ~TextureCache();

  // Loads and caches; null on failure, with a log line naming the file and the reason the
  // first time that file fails (a picture asked for at every shot is reported once, not at
  // every shot; a file that loads again is reported afresh when it next fails).
  Texture2D* addImage(const std::string& path);
  // Caches a ready image under `key`; returns the existing texture when the key is taken.
  Texture2D* addImage(const Image& image, const std::string& key);
  // Already cached: the callback runs at once, inside this call. Otherwise the file is
  // decoded on the worker thread and the callback runs later on the main thread with the
  // texture, or with null when it could not be loaded. Several requests for one file
  // share one decode and complete together, in request order; files complete in the
  // order they were first requested.
  void addImageAsync(const std::string& path, Callback callback);
  // Null when not cached.
  Texture2D* getTextureForKey(const std::string& key) const;
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& key);
  // Drops every cached texture (those retained elsewhere live on). Pending background
  // loads still complete.
  void removeAll();
  // Drops the textures nothing but the cache holds (no sprite, sprite frame, font or 3D
  // sprite, and none made this frame), so their memory goes; a later request loads them
  // again, and loads in flight are not touched. Returns how many went. Meant for a moment
  // between screens, such as the start of a loading screen, once the screens left behind
  // no longer hold theirs.
  size_t removeUnusedTextures();
  size_t getTextureCount() const { return textures_.size(); }
  // Requests decoded or being decoded whose completions have not run yet.
  size_t getPendingCount() const { return pending_.size(); }

  void setMainThreadPoster(MainThreadPoster poster);
  // Back to AsFinished, the decodes held so far are posted at once.
  void setDelivery(Delivery delivery);
  Delivery getDelivery() const { return delivery_; }
  // Held: posts the completions of the oldest files not yet delivered, in the order they
  // were first requested, at most `count` of them. With `wait` a file still being decoded is
  // waited for; without, delivery stops at the first file not decoded yet. Returns the
  // files delivered, as first asked for.
  std::vector<std::string> deliverLoads(size_t count, bool wait);
  // Blocks until the worker has nothing left to decode (completions may still be queued
  // on the main thread). For tests and shutdown.
  void waitForWorker();
  // Stops the worker thread after the file it is decoding and drops the requests whose
  // completions have not run: they were to be posted to a main thread that is going away
  // (the scene manager calls it as it goes). A later background request starts afresh.
  void shutdown();

 private:
  TextureCache();
  std::string resolve(const std::string& path) const;
  void reportFailure(const std::string& name, const std::string& reason);
  void workerLoop();
  struct Job;
  void complete(const std::shared_ptr<Job>& job);
  // Takes the decoded files at the front of undelivered_ (mutex_ held).
  std::vector<std::shared_ptr<Job>> takeDecodedFront();

  Delivery delivery_ = Delivery::AsFinished;

  std::map<std::string, RefPtr<Texture2D>> textures_;  // by full path
  std::map<std::string, std::string> aliases_;        // name as asked -> full path
  std::map<std::string, std::shared_ptr<Job>> pending_;  // by full path
  std::set<std::string> failed_;  // names whose failure to load has been reported
  MainThreadPoster poster_;

  std::mutex mutex_;
  std::condition_variable wake_, idle_, decoded_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::deque<std::shared_ptr<Job>> undelivered_;  // in request order, until posted
  bool busy_ = false, quit_ = false;
  std::thread worker_;
};

}  // namespace qe
