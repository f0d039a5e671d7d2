#include "engine/render/TextureCache.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace qe {

namespace {
constexpr const char* kTag = "render";
}

struct TextureCache::Job {
  std::string key;   // full path, or the name as asked when it resolves to nothing
  std::string asked;  // the name of the first request
  bool decoded = false;  // under the cache's mutex
  std::vector<Callback> callbacks;
  // A copy taken at request time, so the worker does not read poster_, which the main thread may
  // replace.
  MainThreadPoster poster;
  DecodedImage image;  // freed once uploaded
  bool ok = false;
  std::string error;
};

TextureCache* TextureCache::getInstance() {
  // Never destroyed (see Renderer::getInstance); shutdown() stops the worker.
  static TextureCache* cache = new TextureCache();
  return cache;
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() { shutdown(); }

void TextureCache::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  quit_ = false;
  queue_.clear();
  undelivered_.clear();
  pending_.clear();
}

std::string TextureCache::resolve(const std::string& path) const {
  // Always asked afresh: search paths may have changed since the name was last seen.
  std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  return full.empty() ? path : full;
}

// Tries the key as a stored key, then as a remembered alias, then resolves it as a file name. An
// alias can outlive its texture, so a failed alias look-up falls through instead of ending the
// search.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second.get();
  auto a = aliases_.find(key);
  if (a != aliases_.end()) {
    it = textures_.find(a->second);
    if (it != textures_.end()) return it->second.get();
  }
  std::string full = FileUtils::getInstance()->fullPathForFilename(key);
  if (full.empty()) return nullptr;
  it = textures_.find(full);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::reportFailure(const std::string& name, const std::string& reason) {
  if (failed_.insert(name).second) log(LogPriority::Error, kTag, "texture %s: %s", name.c_str(), reason.c_str());
}

Texture2D* TextureCache::addImage(const std::string& path) {
  if (Texture2D* t = getTextureForKey(path)) return t;
  std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  if (full.empty()) {
    reportFailure(path, "file not found");
    return nullptr;
  }
  DecodedImage image;
  std::string error;
  if (!image.initWithFile(full, error)) {
    reportFailure(path, error);
    return nullptr;
  }
  Texture2D* tex = Texture2D::createWithImage(image);
  if (!tex) {
    reportFailure(path, "the renderer could not create it");
    return nullptr;
  }
  tex->setPath(full);
  textures_[full] = tex;
  aliases_[path] = full;
  failed_.erase(path);
  return tex;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
  if (Texture2D* t = getTextureForKey(key)) return t;
  Texture2D* tex = Texture2D::createWithImage(image);
  if (!tex) {
    log(LogPriority::Error, kTag, "texture %s: the renderer could not create it", key.c_str());
    return nullptr;
  }
  tex->setPath(key);
  textures_[key] = tex;
  return tex;
}

void TextureCache::addImageAsync(const std::string& path, Callback callback) {
  if (Texture2D* t = getTextureForKey(path)) {
    if (callback) callback(t);
    return;
  }
  std::string key = resolve(path);
  if (key != path) aliases_[path] = key;
  auto p = pending_.find(key);
  if (p != pending_.end()) {
    p->second->callbacks.push_back(std::move(callback));
    return;
  }
  auto job = std::make_shared<Job>();
  job->key = key;
  job->asked = path;
  job->callbacks.push_back(std::move(callback));
  if (!poster_) {
    // Nothing would ever run the completion on the main thread: fail now, not never.
    log(LogPriority::Error, "TextureCache", "no main-thread poster set; cannot load '%s' in the background", path.c_str());
    if (callback) callback(nullptr);
    return;
  }
  job->poster = poster_;
  pending_[key] = job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(job);
    undelivered_.push_back(job);
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
  }
  wake_.notify_one();
}

void TextureCache::workerLoop() {
#ifdef __linux__
  // Decoding is never what a frame waits for: on cores it shares with the frame's thread (a
  // phone's, two under the software rasteriser) the frame goes first. Linux gives each
  // thread its own niceness; 10 is what Android gives its background work.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    std::shared_ptr<Job> job = queue_.front();
    queue_.pop_front();
    busy_ = true;
    lock.unlock();

    // Only the decode happens here; the GL upload needs the main thread.
    job->ok = job->image.initWithFile(job->key, job->error);
    if (job->ok) job->image.premultiplyAlpha();

    lock.lock();
    job->decoded = true;
    if (delivery_ == Delivery::AsFinished) {
      std::vector<std::shared_ptr<Job>> ready = takeDecodedFront();
      lock.unlock();
      for (auto& r : ready) r->poster([this, r] { complete(r); });
      lock.lock();
    }
    decoded_.notify_all();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

void TextureCache::waitForWorker() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::vector<std::shared_ptr<TextureCache::Job>> TextureCache::takeDecodedFront() {
  std::vector<std::shared_ptr<Job>> ready;
  while (!undelivered_.empty() && undelivered_.front()->decoded) {
    ready.push_back(std::move(undelivered_.front()));
    undelivered_.pop_front();
  }
  return ready;
}

void TextureCache::setDelivery(Delivery delivery) {
  std::vector<std::shared_ptr<Job>> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delivery_ = delivery;
    if (delivery == Delivery::AsFinished) ready = takeDecodedFront();
  }
  for (auto& r : ready) r->poster([this, r] { complete(r); });
}

std::vector<std::string> TextureCache::deliverLoads(size_t count, bool wait) {
  std::vector<std::string> delivered;
  std::unique_lock<std::mutex> lock(mutex_);
  while (delivered.size() < count && !undelivered_.empty()) {
    std::shared_ptr<Job> job = undelivered_.front();
    if (!job->decoded) {
      if (!wait) break;
      decoded_.wait(lock, [&job] { return job->decoded; });
    }
    undelivered_.pop_front();
    lock.unlock();
    delivered.push_back(job->asked);
    job->poster([this, job] { complete(job); });
    lock.lock();
  }
  return delivered;
}

void TextureCache::complete(const std::shared_ptr<Job>& job) {
  pending_.erase(job->key);
  Texture2D* tex = nullptr;
  auto existing = textures_.find(job->key);
  if (existing != textures_.end()) {
    tex = existing->second.get();  // a synchronous load got there first
  } else if (job->ok) {
    tex = Texture2D::createWithImage(job->image);
    if (tex) {
      tex->setPath(job->key);
      textures_[job->key] = tex;
      failed_.erase(job->key);
    } else if (failed_.insert(job->key).second) {
      log(LogPriority::Error, kTag, "texture %s: the renderer could not create it", job->key.c_str());
    }
  } else if (failed_.insert(job->key).second) {
    log(LogPriority::Error, kTag, "texture %s", job->error.c_str());
  }
  job->image.reset();  // uploaded or not wanted: the pixels go now, not with the last copy of the job
  // A callback may ask for more textures; it works on its own copy of the list.
  std::vector<Callback> callbacks = std::move(job->callbacks);
  RefPtr<Texture2D> hold(tex);  // alive through the callbacks even if one empties the cache
  for (auto& cb : callbacks)
    if (cb) cb(tex);
}

void TextureCache::removeTexture(Texture2D* texture) {
  if (!texture) return;
  // Searches by pointer because the map is ordered by path. Aliases stay behind; look-ups cope
  // with those that lead nowhere.
  for (auto it = textures_.begin(); it != textures_.end(); ++it)
    if (it->second.get() == texture) {
      textures_.erase(it);
      return;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
  if (textures_.erase(key)) return;
  auto a = aliases_.find(key);
  if (a != aliases_.end()) textures_.erase(a->second);
}

size_t TextureCache::removeUnusedTextures() {
  size_t removed = 0, texels = 0;
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A count of one means that the map's own reference is the last.
    if (it->second->getReferenceCount() == 1) {
      texels += size_t(it->second->getPixelsWide()) * size_t(it->second->getPixelsHigh());
      it = textures_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  // Aliases whose load is still pending are kept, since the completion will fill that key.
  for (auto it = aliases_.begin(); it != aliases_.end();)
    it = textures_.count(it->second) || pending_.count(it->second) ? std::next(it) : aliases_.erase(it);
  if (removed)
    log(LogPriority::Debug, kTag, "released %zu unused textures (%.1f MiB)", removed, double(texels) * 4 / (1 << 20));
  return removed;
}

void TextureCache::removeAll() {
  textures_.clear();
  aliases_.clear();
  failed_.clear();  // a fresh start: what fails after it is news
}

void TextureCache::setMainThreadPoster(MainThreadPoster poster) { poster_ = std::move(poster); }

}  // namespace qe
