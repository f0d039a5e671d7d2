/*
 * Delivers named notifications through a flat list of observers held by one lazily created
 * instance. While a post is on the stack, counted by posting_, a removal only flags the entry, so
 * the indices of running loops stay valid; the outermost post erases flagged entries as it ends.
 * Destroying the instance during a post works the same way: it is parked in retired() and deleted
 * by its own outermost post. No lock guards this state, so calls must not overlap across threads.
 */
#include "engine/events/NotificationCentre.h"

#include <algorithm>
#include <vector>

namespace qe {
namespace {
NotificationCentre* gCentre = nullptr;
// Destroyed while a post was running: each is freed when its own outermost post returns
// (a call-back of a fresh centre's post may discard that one too).
std::vector<NotificationCentre*>& retired() {
  static std::vector<NotificationCentre*> v;
  return v;
}
}  // namespace

NotificationCentre* NotificationCentre::getInstance() {
  if (!gCentre) gCentre = new NotificationCentre();
  return gCentre;
}

NotificationCentre* NotificationCentre::peekInstance() { return gCentre; }

void NotificationCentre::destroyInstance() {
  NotificationCentre* c = gCentre;
  if (!c) return;
  gCentre = nullptr;
  // Deleting now would take observers_ away from the running loop. With every entry flagged, a
  // further post through an old pointer finds nobody to call.
  if (c->posting_ > 0) {
    for (auto& o : c->observers_) o.removed = true;
    retired().push_back(c);
    return;
  }
  delete c;
}

void NotificationCentre::addObserver(Ref* target, std::function<void(Ref*)> cb, const std::string& name, Ref* sender) {
  // The call-back is not compared: adding the same target, name and sender with another function
  // keeps the first one.
  for (const auto& o : observers_)
    if (!o.removed && o.target == target && o.name == name && o.sender == sender) return;
  observers_.push_back({target, std::move(cb), name, sender, false});
}

void NotificationCentre::removeObserver(const Ref* target, const std::string& name) {
  for (auto& o : observers_)
    if (!o.removed && o.target == target && o.name == name) o.removed = true;
  // Erasing during a post would shift entries under its index: if entry 0 removed itself, entry 1
  // would become 0 and be skipped.
  if (posting_ == 0)
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.removed; }),
                     observers_.end());
}

size_t NotificationCentre::removeAllObservers(const Ref* target) {
  size_t n = 0;
  for (auto& o : observers_)
    if (!o.removed && o.target == target) { o.removed = true; ++n; }
  if (posting_ == 0)
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.removed; }),
                     observers_.end());
  return n;
}

void NotificationCentre::postNotification(const std::string& name, Ref* object) {
  ++posting_;
  // Observers added by a call-back wait for the next post.
  const size_t count = observers_.size();
  // Nothing is erased while posting_ is above 0, so count stays within the list even when
  // call-backs remove observers.
  for (size_t i = 0; i < count; ++i) {
    if (observers_[i].removed || observers_[i].name != name) continue;
    if (observers_[i].sender && observers_[i].sender != object) continue;
    std::function<void(Ref*)> fn = observers_[i].fn;  // the entry may move if the list grows
    fn(object);
    if (gCentre != this) break;  // the centre was discarded by the call-back
  }
  --posting_;
  // A nested post takes posting_ from 1 to 2 and back to 1, so only the outermost gets here. No
  // member may be touched after the delete.
  if (posting_ == 0) {
    auto& r = retired();
    if (auto it = std::find(r.begin(), r.end(), this); it != r.end()) {
      r.erase(it);
      delete this;
      return;
    }
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.removed; }),
                     observers_.end());
  }
}

size_t NotificationCentre::getObserverCount() const {
  size_t n = 0;
  for (const auto& o : observers_) if (!o.removed) ++n;
  return n;
}

size_t NotificationCentre::getObserverCount(const std::string& name) const {
  size_t n = 0;
  for (const auto& o : observers_) if (!o.removed && o.name == name) ++n;
  return n;
}

}  // namespace qe
