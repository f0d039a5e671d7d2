#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace qe {

Ref::~Ref() = default;

void Ref::retain() {
  assert(refCount_ > 0 && "retain on a dead object");
  ++refCount_;
}

void Ref::release() {
  assert(refCount_ > 0 && "release on a dead object");
  if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::current().add(this);
  return this;
}

AutoreleasePool& AutoreleasePool::current() {
  // Never destroyed, like the renderer: objects still waiting for a drain when the process
  // ends stay owned by the pool instead of being cut loose by its destructor.
  static AutoreleasePool* pool = new AutoreleasePool();
  return *pool;
}

void AutoreleasePool::drain() {
  // Swap first: a destructor that auto-releases something lands in the fresh list.
  draining_.swap(objects_);
  for (Ref* r : draining_) r->release();
  draining_.clear();
}

bool AutoreleasePool::contains(const Ref* obj) const {
  return std::find(objects_.begin(), objects_.end(), obj) != objects_.end();
}

}  // namespace qe
