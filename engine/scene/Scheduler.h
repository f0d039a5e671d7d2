#pragma once
// Per-frame updates and timed callbacks, driven only by SceneManager::step.
//
// Rules the game relies on:
// - A timed callback is keyed by (target, callback): a member function pointer or a string
//   key. Scheduling one that is already scheduled only changes its interval; its elapsed
//   time, repeat count and delay are left as they are.
// - Repeat convention: repeat N means N + 1 runs; REPEAT_FOREVER never stops. With a delay
//   the first run comes after the delay, the later ones every interval.
// - At most one run per callback per frame. When a frame spans several intervals the runs
//   that did not fit are dropped (not caught up later) and the phase is kept; the callback
//   receives the time since its previous run (or since it was scheduled), but never less
//   than its interval (its delay, for the first run after one): a run on its beat counts
//   a whole interval at any frame rate.
// - An interval of 0 runs every frame.
// - A callback may unschedule itself or any other callback while it runs. A callback
//   scheduled while the scheduler runs (from an update, an action or another callback)
//   starts counting on the next frame, as one scheduled between frames counts the next.
// - Order in a frame: update targets by priority (lower first, same priority in the order
//   scheduled), then timed callbacks in the order they were first scheduled.
// - Targets are not retained: Node unschedules itself on cleanup and destruction.
// - In steady state a frame allocates nothing.
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qe {

class Node;

// Identifies one callback of a target: a member function pointer (compared by its bytes)
// or a string key.
struct ScheduleKey {
  std::string name;
  unsigned char member[16] = {};
  bool isMember = false;

  ScheduleKey() = default;
  ScheduleKey(std::string_view n) : name(n) {}
  ScheduleKey(const char* n) : name(n) {}
  ScheduleKey(const std::string& n) : name(n) {}
  template <class T>
  static ScheduleKey of(void (T::*fn)(float)) {
    static_assert(sizeof(fn) <= sizeof(member), "member function pointer too large");
    ScheduleKey k;
    k.isMember = true;
    std::memcpy(k.member, &fn, sizeof(fn));
    return k;
  }
  // Calls the member function the key names on `ctx`, a T.
  template <class T>
  static void invoke(void* ctx, const ScheduleKey& key, float dt) {
    void (T::*fn)(float);
    std::memcpy(&fn, key.member, sizeof(fn));
    (static_cast<T*>(ctx)->*fn)(dt);
  }
  bool operator==(const ScheduleKey& o) const {
    return isMember == o.isMember &&
           (isMember ? std::memcmp(member, o.member, sizeof(member)) == 0 : name == o.name);
  }
};

class Scheduler {
 public:
  static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;
  // Priority of the action manager's update: before everything else.
  static constexpr int PRIORITY_SYSTEM = INT_MIN;

  using Callback = std::function<void(float)>;
  // Plain function + context, for callbacks that must not allocate (member trampolines).
  using Invoker = void (*)(void* context, const ScheduleKey& key, float dt);
  using UpdateFn = void (*)(void* target, float dt);

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // --- per-frame update -------------------------------------------------------------
  // One update per target; scheduling again changes nothing but the priority.
  void scheduleUpdate(void* target, UpdateFn fn, int priority, bool paused);
  // Calls node->update(dt) every frame.
  void scheduleUpdate(Node* node, int priority, bool paused);
  void unscheduleUpdate(const void* target);
  bool isUpdateScheduled(const void* target) const;

  // --- timed callbacks ----------------------------------------------------------------
  void schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                const ScheduleKey& key);
  void schedule(Callback cb, void* target, float interval, bool paused, const ScheduleKey& key) {
    schedule(std::move(cb), target, interval, REPEAT_FOREVER, 0.f, paused, key);
  }
  // No std::function: context is passed back to the invoker with the key.
  void schedule(Invoker inv, void* context, void* target, float interval, unsigned repeat, float delay,
                bool paused, const ScheduleKey& key);
  // Member function of any class.
  template <class T>
  void schedule(void (T::*fn)(float), T* target, float interval, unsigned repeat, float delay, bool paused) {
    schedule(&ScheduleKey::invoke<T>, static_cast<void*>(target), static_cast<void*>(target), interval, repeat,
             delay, paused, ScheduleKey::of(fn));
  }
  template <class T>
  void unschedule(void (T::*fn)(float), const T* target) {
    unschedule(ScheduleKey::of(fn), static_cast<const void*>(target));
  }
  template <class T>
  bool isScheduled(void (T::*fn)(float), const T* target) const {
    return isScheduled(ScheduleKey::of(fn), static_cast<const void*>(target));
  }

  void unschedule(const ScheduleKey& key, const void* target);
  bool isScheduled(const ScheduleKey& key, const void* target) const;
  // Interval of a scheduled callback, or -1 when none.
  float getInterval(const ScheduleKey& key, const void* target) const;
  // Timed callbacks and the update of one target.
  void unscheduleAllForTarget(const void* target);
  void unscheduleAll();

  // --- pausing ------------------------------------------------------------------------
  // Paused targets keep their timers where they are; resume continues exactly from there.
  // Pausing a target with nothing scheduled has no effect: schedule with paused = true.
  void pauseTarget(const void* target);
  void resumeTarget(const void* target);
  bool isTargetPaused(const void* target) const;

  // Scales every dt (1 = normal).
  void setTimeScale(float s) { timeScale_ = s; }
  float getTimeScale() const { return timeScale_; }

  // One frame.
  void update(float dt);

  // Number of live timed callbacks plus updates (dumps, tests).
  size_t size() const;
  // Describes each live entry for dumps: (target, key name or "<member>", interval).
  struct Info { const void* target; std::string key; float interval; unsigned repeat; bool paused; };
  std::vector<Info> describe() const;

 private:
  struct Timer;
  struct Update;
  struct TargetState;
  Timer* findTimer(const ScheduleKey& key, const void* target) const;
  TargetState& stateFor(const void* target, bool pausedIfNew);
  void compact();

  std::vector<Timer*> timers_;          // in first-scheduled order; dead ones removed after a frame
  std::vector<Timer*> freeTimers_;      // recycled storage
  std::vector<Update> updates_;         // sorted by priority, then order
  std::vector<Update> pendingUpdates_;  // added while a frame runs
  std::unordered_map<const void*, TargetState*> targets_;
  std::vector<TargetState*> freeStates_;
  float timeScale_ = 1.f;
  bool updating_ = false;
  bool needsCompact_ = false;
  bool orphanStates_ = false;
  uint64_t updateOrder_ = 0;
};

}  // namespace qe
