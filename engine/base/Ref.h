#pragma once
// Reference counting: every engine object that is shared (nodes, actions, textures,
// effects) derives from Ref. create() functions return an auto-released object: the
// pool gives up that first reference when it is drained at the end of the frame, so an
// object nobody retained by then is freed.
#include <cstdint>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace qe {

class Ref {
 public:
  void retain();
  void release();
  // Hands the caller's reference to the current auto-release pool; returns this.
  Ref* autorelease();
  uint32_t getReferenceCount() const { return refCount_; }

 protected:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

 public:
  virtual ~Ref();

 private:
  uint32_t refCount_ = 1;
};

// The pool drained once a frame by the scene manager (and by tests that need it).
class AutoreleasePool {
 public:
  static AutoreleasePool& current();
  void add(Ref* obj) { objects_.push_back(obj); }
  // Releases every object added since the last drain (objects added while draining wait
  // for the next drain).
  void drain();
  bool contains(const Ref* obj) const;
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
  std::vector<Ref*> draining_;
};

// Strong handle: retains what it points to, releases on reset or destruction.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
  RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
  ~RefPtr() { if (p_) p_->release(); }
  RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
  RefPtr& operator=(RefPtr&& o) noexcept {
    if (this != &o) { T* old = p_; p_ = std::exchange(o.p_, nullptr); if (old) old->release(); }
    return *this;
  }
  RefPtr& operator=(T* p) { reset(p); return *this; }
  void reset(T* p = nullptr) {
    if (p) p->retain();
    T* old = p_;
    p_ = p;
    if (old) old->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Two-phase creation used across the engine and the game: allocate, construct, run
// the build step `init()`; on success auto-release and return, else delete and null.
template <class T, class... Args>
T* createWithInit(Args&&... args) {
  T* obj = new (std::nothrow) T();
  if (obj && obj->init(std::forward<Args>(args)...)) {
    obj->autorelease();
    return obj;
  }
  delete obj;
  return nullptr;
}

}  // namespace qe
