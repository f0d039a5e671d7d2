#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace qe {
namespace {
// Sums of frame times drift from the decimal intervals the game asks for (6 x 1/60 is a
// hair under 0.1f); without this slack a 0.1 s timer at 60 fps would fire on the 7th frame.
constexpr double kSlack = 1e-6;
}  // namespace

struct Scheduler::TargetState {
  const void* target = nullptr;
  bool paused = false;
  std::vector<Timer*> timers;  // live and dead, pruned by compact()
  bool hasUpdate = false;
};

struct Scheduler::Timer {
  const void* target = nullptr;
  TargetState* state = nullptr;
  ScheduleKey key;
  Callback cb;
  Invoker inv = nullptr;
  void* ctx = nullptr;
  double elapsed = 0;    // towards the next run, phase kept
  double sinceLast = 0;  // what the callback is told
  float interval = 0;
  float delay = 0;
  unsigned repeat = 0;
  unsigned runs = 0;
  bool useDelay = false;
  bool dead = false;
};

struct Scheduler::Update {
  void* target;
  UpdateFn fn;
  int priority;
  uint64_t order;
  TargetState* state;
  bool dead;
};

Scheduler::Scheduler() {
  timers_.reserve(256);
  updates_.reserve(64);
}

Scheduler::~Scheduler() {
  for (Timer* t : timers_) delete t;
  for (Timer* t : freeTimers_) delete t;
  for (auto& [k, s] : targets_) delete s;
  for (TargetState* s : freeStates_) delete s;
}

Scheduler::TargetState& Scheduler::stateFor(const void* target, bool pausedIfNew) {
  auto it = targets_.find(target);
  if (it != targets_.end()) {
    // A state whose callbacks have all ended (kept only until the frame's clean-up) holds
    // no pause of its own; the caller's flag counts, as for a new target.
    TargetState& st = *it->second;
    if (!st.hasUpdate && std::all_of(st.timers.begin(), st.timers.end(), [](const Timer* t) { return t->dead; }))
      st.paused = pausedIfNew;
    return st;
  }
  TargetState* s;
  if (!freeStates_.empty()) { s = freeStates_.back(); freeStates_.pop_back(); }
  else s = new TargetState();
  s->target = target;
  s->paused = pausedIfNew;
  s->timers.clear();
  s->hasUpdate = false;
  targets_.emplace(target, s);
  return *s;
}

Scheduler::Timer* Scheduler::findTimer(const ScheduleKey& key, const void* target) const {
  auto it = targets_.find(target);
  if (it == targets_.end()) return nullptr;
  for (Timer* t : it->second->timers)
    if (!t->dead && t->key == key) return t;
  return nullptr;
}

// --- updates ---------------------------------------------------------------------------

static void callNodeUpdate(void* target, float dt) { static_cast<Node*>(target)->update(dt); }

void Scheduler::scheduleUpdate(Node* node, int priority, bool paused) {
  scheduleUpdate(static_cast<void*>(node), &callNodeUpdate, priority, paused);
}

void Scheduler::scheduleUpdate(void* target, UpdateFn fn, int priority, bool paused) {
  for (Update& u : updates_) {
    if (u.target == target && !u.dead) {
      if (u.priority == priority) return;
      u.dead = true;  // re-inserted below at the new priority
      needsCompact_ = true;
      break;
    }
  }
  TargetState& st = stateFor(target, paused);
  st.hasUpdate = true;
  Update nu{target, fn, priority, updateOrder_++, &st, false};
  // Keep sorted by (priority, order). While updating, inserting before the current index
  // would make the loop revisit an entry, so new entries wait until the frame has run.
  auto pos = std::upper_bound(updates_.begin(), updates_.end(), nu, [](const Update& a, const Update& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
  });
  if (updating_) {
    pendingUpdates_.push_back(nu);
  } else {
    updates_.insert(pos, nu);
  }
}

void Scheduler::unscheduleUpdate(const void* target) {
  for (Update& u : updates_)
    if (u.target == target && !u.dead) { u.dead = true; needsCompact_ = true; }
  for (Update& u : pendingUpdates_)
    if (u.target == target) u.dead = true;
  auto it = targets_.find(target);
  if (it != targets_.end()) it->second->hasUpdate = false;
  if (!updating_) compact();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
  for (const Update& u : updates_) if (u.target == target && !u.dead) return true;
  for (const Update& u : pendingUpdates_) if (u.target == target && !u.dead) return true;
  return false;
}

// --- timers ----------------------------------------------------------------------------

void Scheduler::schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const ScheduleKey& key) {
  if (Timer* t = findTimer(key, target)) {
    t->interval = interval;
    return;
  }
  schedule(nullptr, nullptr, target, interval, repeat, delay, paused, key);
  Timer* t = findTimer(key, target);
  t->cb = std::move(cb);
}

void Scheduler::schedule(Invoker inv, void* context, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const ScheduleKey& key) {
  if (Timer* t = findTimer(key, target)) {
    t->interval = interval;
    return;
  }
  Timer* t;
  if (!freeTimers_.empty()) { t = freeTimers_.back(); freeTimers_.pop_back(); *t = Timer(); }
  else t = new Timer();
  TargetState& st = stateFor(target, paused);
  t->target = target;
  t->state = &st;
  t->key = key;
  t->inv = inv;
  t->ctx = context;
  t->interval = interval < 0 ? 0 : interval;
  t->repeat = repeat;
  t->delay = delay;
  t->useDelay = delay > 0;
  st.timers.push_back(t);
  timers_.push_back(t);
}

void Scheduler::unschedule(const ScheduleKey& key, const void* target) {
  if (Timer* t = findTimer(key, target)) {
    t->dead = true;
    needsCompact_ = true;
    if (!updating_) compact();
  }
}

bool Scheduler::isScheduled(const ScheduleKey& key, const void* target) const { return findTimer(key, target) != nullptr; }

float Scheduler::getInterval(const ScheduleKey& key, const void* target) const {
  const Timer* t = findTimer(key, target);
  return t ? t->interval : -1.f;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  for (Timer* t : it->second->timers) t->dead = true;
  for (Update& u : updates_) if (u.target == target) u.dead = true;
  for (Update& u : pendingUpdates_) if (u.target == target) u.dead = true;
  it->second->hasUpdate = false;
  needsCompact_ = true;
  if (!updating_) compact();
  // The state goes too, so a later schedule starts with the pause flag it is given.
  it = targets_.find(target);
  if (it != targets_.end() && it->second->timers.empty() && !it->second->hasUpdate && !updating_) {
    freeStates_.push_back(it->second);
    targets_.erase(it);
  } else if (it != targets_.end()) {
    it->second->paused = false;
    orphanStates_ = true;
  }
}

void Scheduler::unscheduleAll() {
  for (Timer* t : timers_) t->dead = true;
  for (Update& u : updates_) u.dead = true;
  for (Update& u : pendingUpdates_) u.dead = true;
  for (auto& [k, s] : targets_) s->hasUpdate = false;
  needsCompact_ = true;
  orphanStates_ = true;
  if (!updating_) compact();
}

// Only targets with something scheduled have a state; the rest pass paused = true when
// they schedule (Node does), which keeps off-stage nodes out of the table.
void Scheduler::pauseTarget(const void* target) {
  auto it = targets_.find(target);
  if (it != targets_.end()) it->second->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  it->second->paused = false;
  if (it->second->timers.empty() && !it->second->hasUpdate && !updating_) {
    freeStates_.push_back(it->second);
    targets_.erase(it);
  }
}

bool Scheduler::isTargetPaused(const void* target) const {
  auto it = targets_.find(target);
  return it != targets_.end() && it->second->paused;
}

// --- the frame -------------------------------------------------------------------------

void Scheduler::update(float rawDt) {
  const float dt = rawDt * timeScale_;
  updating_ = true;
  // Timers that this frame's updates, actions or timer callbacks start sit past `count`:
  // they begin at the end of this frame, so its time is not theirs and they start counting
  // on the next one (a 1.5 s effect started by the collision pass stays 90 frames, not 89).
  const size_t count = timers_.size();

  for (size_t i = 0; i < updates_.size(); ++i) {
    const Update& u = updates_[i];
    if (u.dead || u.state->paused) continue;
    u.fn(u.target, dt);
  }

  for (size_t i = 0; i < count; ++i) {
    Timer* t = timers_[i];
    if (t->dead || t->state->paused) continue;
    t->elapsed += dt;
    t->sinceLast += dt;
    bool fire = false;
    const double beat = t->useDelay ? t->delay : t->interval;
    if (t->useDelay) {
      if (t->elapsed + kSlack >= t->delay) {
        fire = true;
        t->useDelay = false;
        t->elapsed -= t->delay;
        // Catch-up is dropped: at most one run per frame.
        if (t->interval > 0 && t->elapsed >= t->interval) t->elapsed = std::fmod(t->elapsed, double(t->interval));
        else if (t->interval <= 0) t->elapsed = 0;
      }
    } else if (t->interval <= 0) {
      fire = true;
      t->elapsed = 0;
    } else if (t->elapsed + kSlack >= t->interval) {
      fire = true;
      t->elapsed -= t->interval;
      if (t->elapsed >= t->interval) t->elapsed = std::fmod(t->elapsed, double(t->interval));
      if (t->elapsed < 0) t->elapsed = 0;
    }
    if (!fire) continue;
    // A run on its beat is told at least the whole beat: with the phase kept, the time since
    // the previous run is a little short whenever that run came a frame late (4.98 s on a
    // 5 s timer at 59.9 fps), and callers that count whole seconds of it would lose one.
    float since = static_cast<float>(std::max(t->sinceLast, beat));
    t->sinceLast = 0;
    ++t->runs;
    // Mark first so a callback that checks isScheduled on its last run sees it ending.
    bool last = t->repeat != REPEAT_FOREVER && t->runs > t->repeat;
    if (last) { t->dead = true; needsCompact_ = true; }
    if (t->inv) t->inv(t->ctx, t->key, since);
    else if (t->cb) t->cb(since);
  }

  updating_ = false;
  if (!pendingUpdates_.empty()) {
    for (const Update& nu : pendingUpdates_) {
      if (nu.dead) continue;
      auto pos = std::upper_bound(updates_.begin(), updates_.end(), nu, [](const Update& a, const Update& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
      });
      updates_.insert(pos, nu);
    }
    pendingUpdates_.clear();
  }
  if (needsCompact_) compact();
}

void Scheduler::compact() {
  needsCompact_ = false;
  size_t w = 0;
  for (size_t r = 0; r < timers_.size(); ++r) {
    Timer* t = timers_[r];
    if (t->dead) {
      auto& v = t->state->timers;
      v.erase(std::remove(v.begin(), v.end(), t), v.end());
      t->cb = nullptr;
      freeTimers_.push_back(t);
    } else {
      timers_[w++] = t;
    }
  }
  timers_.resize(w);
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.dead; }),
                 updates_.end());
  if (orphanStates_) {
    orphanStates_ = false;
    for (auto it = targets_.begin(); it != targets_.end();) {
      TargetState* s = it->second;
      if (s->timers.empty() && !s->hasUpdate && !s->paused) {
        freeStates_.push_back(s);
        it = targets_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

size_t Scheduler::size() const {
  size_t n = 0;
  for (const Timer* t : timers_) if (!t->dead) ++n;
  for (const Update& u : updates_) if (!u.dead) ++n;
  for (const Update& u : pendingUpdates_) if (!u.dead) ++n;
  return n;
}

std::vector<Scheduler::Info> Scheduler::describe() const {
  std::vector<Info> out;
  for (const Update& u : updates_)
    if (!u.dead) out.push_back({u.target, "update", 0.f, REPEAT_FOREVER, u.state->paused});
  for (const Timer* t : timers_)
    if (!t->dead) out.push_back({t->target, t->key.isMember ? "<member>" : t->key.name, t->interval, t->repeat, t->state->paused});
  return out;
}

}  // namespace qe
