/*
 * Steps the running actions of many nodes once per frame and keeps them in order while their own
 * callbacks add or remove actions. Each target has one pooled entry with a list of slots, found
 * through a map. While update() runs, removing an action only empties its slot, so indexes in the
 * running loops stay valid. The releases and the closing of gaps wait until the loops are over;
 * outside update() both happen at once.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Assert.h"
#include "engine/scene/Node.h"

namespace qe {

// The live count is the number of slots whose action is not null. An entry goes dead when that
// count drops to zero, but stays in the map until compact() recycles it.
struct ActionManager::Entry {
  struct Slot {
    Action* action;  // retained; null once removed
    bool fresh;      // added during this frame: starts stepping next frame
  };
  Node* target = nullptr;
  std::vector<Slot> slots;
  size_t live = 0;
  bool paused = false;
  bool dead = false;
};

ActionManager::ActionManager() {
  entries_.reserve(256);
  graveyard_.reserve(256);
}

ActionManager::~ActionManager() {
  // Compaction moves dead entries into the free list, so the loop below deletes those as well as
  // the ones pooled earlier.
  removeAllActions();
  compact();
  for (Entry* e : free_) delete e;
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

// The paused argument counts only for a new or revived entry; a target that already has live
// actions keeps its present pause state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
  QE_ASSERT(action && target, "addAction needs an action and a target");
  if (!action || !target) return;
  Entry* e = find(target);
  if (!e) {
    if (!free_.empty()) { e = free_.back(); free_.pop_back(); }
    else e = new Entry();
    e->target = target;
    e->slots.clear();
    e->live = 0;
    e->paused = paused;
    e->dead = false;
    entries_.push_back(e);
    byTarget_.emplace(target, e);
  } else if (e->dead) {
    // The target lost its last action but its entry is not compacted yet, for example when a
    // callback removes everything and then runs something new. Reviving the entry keeps compact()
    // from recycling it.
    e->dead = false;
    e->paused = paused;
  }
  action->retain();
  e->slots.push_back({action, updating_});
  ++e->live;
  if (updating_) hasFresh_ = true;
  action->startWithTarget(target);
}

// Drops a slot: stop() now, the release after the frame (the action may be on the stack).
void ActionManager::removeAt(Entry* e, size_t i) {
  Action* a = e->slots[i].action;
  if (!a) return;
  // The slot is emptied and the count lowered before stop(), so a nested removal from inside
  // stop() finds null here and does not stop or release the action twice.
  e->slots[i].action = nullptr;
  --e->live;
  needsCompact_ = true;
  if (e->live == 0) e->dead = true;
  a->stop();
  if (updating_) graveyard_.push_back(a);
  else a->release();
}

void ActionManager::removeAllActions() {
  for (Entry* e : entries_)
    for (size_t i = 0; i < e->slots.size(); ++i) removeAt(e, i);
  if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Entry* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->slots.size(); ++i) removeAt(e, i);
  e->dead = true;
  needsCompact_ = true;
  if (!updating_) compact();
}

// The entry is looked up by the action's original target, so an action whose target has no entry
// is ignored.
void ActionManager::removeAction(Action* action) {
  if (!action) return;
  Entry* e = find(action->getOriginalTarget());
  if (!e) return;
  for (size_t i = 0; i < e->slots.size(); ++i)
    if (e->slots[i].action == action) { removeAt(e, i); break; }
  if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Entry* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->slots.size(); ++i)
    if (e->slots[i].action && e->slots[i].action->getTag() == tag) { removeAt(e, i); break; }
  if (!updating_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  Entry* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->slots.size(); ++i)
    if (e->slots[i].action && e->slots[i].action->getTag() == tag) removeAt(e, i);
  if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Entry* e = find(target);
  if (!e) return nullptr;
  for (const auto& s : e->slots)
    if (s.action && s.action->getTag() == tag) return s.action;
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Entry* e = find(target);
  return e ? e->live : 0;
}

// Actions of paused targets and those still waiting for their first frame are counted too.
size_t ActionManager::getNumberOfRunningActions() const {
  size_t n = 0;
  for (const Entry* e : entries_) n += e->live;
  return n;
}

void ActionManager::pauseTarget(Node* target) {
  if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Entry* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
  Entry* e = find(target);
  return e && e->paused;
}

void ActionManager::update(float dt) {
  updating_ = true;
  // Targets that get their first action during this frame are appended and wait too.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i];
    if (e->dead || e->paused) continue;
    // The target may be released by its own action (remove-self); keep it for the step.
    Node* target = e->target;
    target->retain();
    current_ = e;
    // The size is read again on each pass and slots are reached by index, because a step may
    // append a slot and move the vector's storage.
    for (size_t k = 0; k < e->slots.size(); ++k) {
      Action* a = e->slots[k].action;
      if (!a || e->slots[k].fresh) continue;
      a->step(dt);
      if (e->dead || e->paused) break;
      // The step may have removed its own action, which empties the slot. The pointer is still
      // usable then, since the release waits in the graveyard.
      if (e->slots[k].action == a && a->isDone()) removeAt(e, k);
    }
    current_ = nullptr;
    target->release();
  }
  // Cleared before the releases below, so removals made by destructors release and compact right
  // away instead of waiting for another frame.
  updating_ = false;

  if (hasFresh_) {
    hasFresh_ = false;
    for (Entry* e : entries_)
      for (auto& s : e->slots) s.fresh = false;
  }
  if (!graveyard_.empty()) {
    // Swap out first: a release can destroy a node whose destructor removes more actions.
    releasing_.swap(graveyard_);
    for (Action* a : releasing_) a->release();
    releasing_.clear();
  }
  if (needsCompact_) compact();
}

// Must not run inside the stepping loops, as it shifts both entries and slots. Slots holding A,
// null, C become A, C with sw ending at 2; entries are packed the same way through w.
void ActionManager::compact() {
  needsCompact_ = false;
  size_t w = 0;
  for (size_t r = 0; r < entries_.size(); ++r) {
    Entry* e = entries_[r];
    if (e->dead && e->live == 0) {
      byTarget_.erase(e->target);
      e->slots.clear();
      free_.push_back(e);
      continue;
    }
    // Close the gaps, keeping the order the actions were run in.
    size_t sw = 0;
    for (size_t k = 0; k < e->slots.size(); ++k)
      if (e->slots[k].action) e->slots[sw++] = e->slots[k];
    e->slots.resize(sw);
    entries_[w++] = e;
  }
  entries_.resize(w);
}

}  // namespace qe
