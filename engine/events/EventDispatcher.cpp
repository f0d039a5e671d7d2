/*
 * Keeps the registered listeners and delivers touch, controller and custom events to them
 * synchronously. Each dispatch asks collect() for an ordered snapshot of the matching listeners,
 * then walks it, checking isActive() again before each call because an earlier callback may have
 * removed, disabled or paused a later listener. Removal only clears registered_ while
 * dispatchDepth_ is above zero; cleanRemoved() drops and releases the entries once the outermost
 * dispatch ends, so pointers in a snapshot stay valid. Touches carry extra state between events:
 * touches_ holds those that are down, and each listener's claimed_ holds the ids it took.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Assert.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Scene.h"

namespace qe {

// --- small types -----------------------------------------------------------------------

Touch* Touch::create(int id, const Vec2& location) { return createWithInit<Touch>(id, location); }

bool Touch::init(int id, const Vec2& location) {
  id_ = id;
  // All three start equal, so getDelta() is zero until the first moveTo().
  location_ = previous_ = start_ = location;
  return true;
}

Controller::KeyStatus Controller::getKeyStatus(int keyCode) const {
  auto it = keys_.find(keyCode);
  return it == keys_.end() ? KeyStatus{} : it->second;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() { return createWithInit<EventListenerTouchOneByOne>(); }

// Copies the callbacks and the swallow flag only. Registration, node, priority, enabled state and
// claims start fresh, so the clone can be registered on its own while the original stays in use.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
  auto* c = create();
  c->onTouchBegan = onTouchBegan;
  c->onTouchMoved = onTouchMoved;
  c->onTouchEnded = onTouchEnded;
  c->onTouchCancelled = onTouchCancelled;
  c->swallow_ = swallow_;
  return c;
}

EventListenerController* EventListenerController::create() { return createWithInit<EventListenerController>(); }

EventListenerController* EventListenerController::clone() const {
  auto* c = create();
  c->onKeyDown = onKeyDown;
  c->onKeyUp = onKeyUp;
  c->onKeyRepeat = onKeyRepeat;
  c->onAxisEvent = onAxisEvent;
  c->onConnected = onConnected;
  c->onDisconnected = onDisconnected;
  return c;
}

EventListenerCustom* EventListenerCustom::create(const std::string& name, std::function<void(EventCustom*)> fn) {
  return createWithInit<EventListenerCustom>(name, std::move(fn));
}

bool EventListenerCustom::init(const std::string& name, std::function<void(EventCustom*)> fn) {
  name_ = name;
  fn_ = std::move(fn);
  return true;
}

EventListenerCustom* EventListenerCustom::clone() const { return create(name_, fn_); }

// --- registration ----------------------------------------------------------------------

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
  for (EventListener* l : listeners_) {
    // A listener that someone else still retains must not go on reporting itself as registered.
    l->registered_ = false;
    l->release();
  }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
  QE_ASSERT(l && node, "listener and node required");
  QE_ASSERT(!l->registered_, "listener registered twice");
  if (!l || !node || l->registered_) return;
  // The node is stored without a retain, and isActive() dereferences it, so the listener has to be
  // removed before its node is destroyed.
  l->node_ = node;
  l->fixedPriority_ = 0;
  enlist(l);
}

// A listener removed during a dispatch stays in the list until the dispatch ends; added
// back before then, it takes its old place instead of a second one.
void EventDispatcher::enlist(EventListener* l) {
  l->registered_ = true;
  l->paused_ = false;
  // A fresh number even when the old list entry is reused, so among equals a re-added listener is
  // called after those registered earlier.
  l->order_ = ++order_;
  // Each list entry owns one reference. An entry still waiting for cleanRemoved() has kept its
  // own, so returning here avoids a second retain.
  if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) return;
  l->retain();
  listeners_.push_back(l);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
  QE_ASSERT(l, "listener required");
  QE_ASSERT(priority != 0, "fixed priority 0 is the scene graph's");
  QE_ASSERT(!l || !l->registered_, "listener registered twice");
  // Repeats the asserted conditions so that a bad call changes nothing if execution gets past the
  // asserts.
  if (!l || l->registered_ || priority == 0) return;
  l->node_ = nullptr;
  l->fixedPriority_ = priority;
  enlist(l);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> fn) {
  EventListenerCustom* l = EventListenerCustom::create(name, std::move(fn));
  // Being positive, priority 1 places it after the scene-graph listeners. The returned pointer
  // lets the caller remove just this listener, where removeCustomEventListeners() takes everything
  // with the name.
  addEventListenerWithFixedPriority(l, 1);
  return l;
}

void EventDispatcher::removeEventListener(EventListener* l) {
  if (!l || !l->registered_) return;
  l->registered_ = false;
  l->node_ = nullptr;
  // Set outside a dispatch too, since cleanRemoved() returns at once without it.
  removedDuringDispatch_ = true;
  if (dispatchDepth_ == 0) cleanRemoved();
}

// Climbs parent links from n, so a recursive remove, pause or resume reaches only listeners whose
// nodes are still attached below root at the time of the call.
static bool isDescendantOrSelf(const Node* n, const Node* root) {
  for (; n; n = n->getParent()) if (n == root) return true;
  return false;
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
  if (!node) return;
  bool any = false;
  for (EventListener* l : listeners_) {
    if (!l->registered_ || !l->node_) continue;
    if (l->node_ == node || (recursive && isDescendantOrSelf(l->node_, node))) {
      l->registered_ = false;
      l->node_ = nullptr;
      any = true;
    }
  }
  if (any) {
    removedDuringDispatch_ = true;
    if (dispatchDepth_ == 0) cleanRemoved();
  }
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
  for (EventListener* l : listeners_)
    if (l->type_ == EventListener::Type::Custom && static_cast<EventListenerCustom*>(l)->name_ == name) {
      l->registered_ = false;
      removedDuringDispatch_ = true;
    }
  if (dispatchDepth_ == 0) cleanRemoved();
}

void EventDispatcher::removeAllEventListeners() {
  for (EventListener* l : listeners_) { l->registered_ = false; l->node_ = nullptr; }
  removedDuringDispatch_ = true;
  if (dispatchDepth_ == 0) cleanRemoved();
}

void EventDispatcher::cleanRemoved() {
  if (!removedDuringDispatch_) return;
  // Reset before the releases below, because a destructor they trigger may remove more listeners
  // and set the flag again.
  removedDuringDispatch_ = false;
  std::vector<EventListener*> dead;
  // The dead are gathered inside the predicate because remove_if leaves unspecified pointers in
  // the tail it returns.
  auto it = std::remove_if(listeners_.begin(), listeners_.end(), [&](EventListener* l) {
    if (l->registered_) return false;
    dead.push_back(l);
    return true;
  });
  listeners_.erase(it, listeners_.end());
  // Released last: a listener's closure may hold the last reference to a node.
  for (EventListener* l : dead) l->release();
}

// Marks only listeners present now; one added to the same node later starts unpaused through
// enlist(). Fixed-priority listeners have no node and are unaffected.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
  for (EventListener* l : listeners_)
    if (l->node_ && (l->node_ == node || (recursive && isDescendantOrSelf(l->node_, node)))) l->paused_ = true;
}

// Pauses are a flag, not a count, so one resume undoes several pauses.
void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
  for (EventListener* l : listeners_)
    if (l->node_ && (l->node_ == node || (recursive && isDescendantOrSelf(l->node_, node)))) l->paused_ = false;
}

size_t EventDispatcher::getListenerCount() const {
  size_t n = 0;
  // Skips entries that were removed during a dispatch and still await cleanup; paused and disabled
  // listeners do count.
  for (const EventListener* l : listeners_) if (l->registered_) ++n;
  return n;
}

// --- ordering --------------------------------------------------------------------------

bool EventDispatcher::isActive(const EventListener* l) const {
  if (!l->registered_ || !l->enabled_ || l->paused_) return false;
  return !l->node_ || l->node_->isRunning();
}

namespace {
// Draw order of the nodes that have listeners: later in the walk = drawn on top.
void walk(const Node* n, const std::unordered_set<const Node*>& wanted, std::unordered_map<const Node*, uint64_t>& out,
          uint64_t& counter) {
  // A node can name another to be walked in its place, or null to leave its whole subtree out.
  // Either way the node itself gets no number here, and collect() drops listeners whose node has
  // none.
  if (const Node* standIn = n->getInputStandIn(); standIn != n) {
    if (standIn) walk(standIn, wanted, out, counter);
    return;
  }
  const auto& ch = n->getChildren();
  size_t i = 0;
  // Relies on children being sorted by local z-order, as it stops at the first non-negative one.
  // With children at -1, 0 and 5, all wanted, the numbers are 1 for -1, 2 for the parent, 3 for 0
  // and 4 for 5; touches are then offered in the reverse order, 5 first.
  for (; i < ch.size() && ch.at(i)->getLocalZOrder() < 0; ++i) walk(ch.at(i), wanted, out, counter);
  if (wanted.count(n)) out[n] = ++counter;
  for (; i < ch.size(); ++i) walk(ch.at(i), wanted, out, counter);
}
}  // namespace

void EventDispatcher::collect(EventListener::Type type, std::vector<EventListener*>& out) {
  out.clear();
  std::vector<EventListener*> neg, graph, pos;
  std::unordered_set<const Node*> nodes;
  for (EventListener* l : listeners_) {
    if (l->type_ != type || !isActive(l)) continue;
    if (l->node_) { graph.push_back(l); nodes.insert(l->node_); }
    else if (l->fixedPriority_ < 0) neg.push_back(l);
    else pos.push_back(l);
  }
  // Lower priority first, then earlier registration: -5 comes before -1, and two listeners at 1
  // keep the order they were added in.
  auto byPriority = [](EventListener* a, EventListener* b) {
    return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_ : a->order_ < b->order_;
  };
  std::stable_sort(neg.begin(), neg.end(), byPriority);
  std::stable_sort(pos.begin(), pos.end(), byPriority);
  if (!graph.empty()) {
    std::unordered_map<const Node*, uint64_t> drawn;
    uint64_t counter = 0;
    // Without a running scene drawn stays empty, and every node-bound listener is dropped below.
    if (Scene* s = SceneManager::getInstance()->getRunningScene()) walk(s, nodes, drawn, counter);
    // Only nodes in the running scene's tree take part.
    graph.erase(std::remove_if(graph.begin(), graph.end(), [&](EventListener* l) { return !drawn.count(l->node_); }),
                graph.end());
    std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
      float za = a->node_->getGlobalZOrder(), zb = b->node_->getGlobalZOrder();
      if (za != zb) return za > zb;
      // The filter above guarantees both keys exist, so operator[] inserts nothing while sorting.
      uint64_t da = drawn[a->node_], db = drawn[b->node_];
      if (da != db) return da > db;
      return a->order_ < b->order_;
    });
  }
  out.insert(out.end(), neg.begin(), neg.end());
  out.insert(out.end(), graph.begin(), graph.end());
  out.insert(out.end(), pos.begin(), pos.end());
}

// --- touches ---------------------------------------------------------------------------

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& p) { dispatchTouch(EventTouch::Code::Began, id, p); }
void EventDispatcher::dispatchTouchMoved(int id, const Vec2& p) { dispatchTouch(EventTouch::Code::Moved, id, p); }
void EventDispatcher::dispatchTouchEnded(int id, const Vec2& p) { dispatchTouch(EventTouch::Code::Ended, id, p); }
void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& p) { dispatchTouch(EventTouch::Code::Cancelled, id, p); }

void EventDispatcher::dispatchTouch(EventTouch::Code code, int id, const Vec2& p) {
  if (!enabled_) {
    // A touch that ends while input is blocked is forgotten.
    if (code == EventTouch::Code::Ended || code == EventTouch::Code::Cancelled)
      touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [id](const RefPtr<Touch>& t) { return t->getId() == id; }),
                     touches_.end());
    // A touch that begins while blocked is not recorded, so its later events are ignored even
    // after input is enabled again. One that was already down and is still held carries on with
    // its claimers.
    return;
  }
  // An owning copy keeps the touch alive through the callbacks, even if a nested dispatch takes it
  // out of touches_.
  RefPtr<Touch> touch;
  for (auto& t : touches_) if (t->getId() == id) touch = t;
  if (code == EventTouch::Code::Began) {
    // A new touch with an id still down: the old one never ended; drop its claims.
    if (touch) {
      touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
    }
    // Runs even when no old touch was found: one that ended while input was blocked left its
    // claims behind, and the reused id would otherwise match them.
    for (EventListener* l : listeners_)
      if (l->type_ == EventListener::Type::TouchOneByOne) {
        auto& c = static_cast<EventListenerTouchOneByOne*>(l)->claimed_;
        c.erase(std::remove(c.begin(), c.end(), id), c.end());
      }
    touch = Touch::create(id, p);
    touches_.push_back(touch);
  } else {
    if (!touch) return;
    // Applies to ended and cancelled as well, so the delta there is measured from the last move:
    // moved to (15,10) and ended at (15,10) gives zero.
    touch->moveTo(p);
  }

  std::vector<EventListener*> order;
  collect(EventListener::Type::TouchOneByOne, order);
  EventTouch ev(code);
  ++dispatchDepth_;
  for (EventListener* base : order) {
    if (!isActive(base)) continue;
    auto* l = static_cast<EventListenerTouchOneByOne*>(base);
    ev.currentTarget_ = l->node_;
    if (code == EventTouch::Code::Began) {
      if (!l->onTouchBegan) continue;
      bool claimed = l->onTouchBegan(touch.get(), &ev);
      // A listener that removed itself inside its callback gets no claim and swallows nothing, so
      // the touch goes on to the next one.
      if (claimed && l->registered_) {
        l->claimed_.push_back(id);
        if (l->swallow_) break;
      }
    } else {
      // Only a claim made at the beginning lets a listener see the rest of the touch, so one
      // without onTouchBegan gets nothing at all.
      auto it = std::find(l->claimed_.begin(), l->claimed_.end(), id);
      if (it == l->claimed_.end()) continue;
      // Erased before the callback, which could start a nested dispatch that changes claimed_ and
      // invalidates the iterator.
      if (code != EventTouch::Code::Moved) l->claimed_.erase(it);
      switch (code) {
        case EventTouch::Code::Moved: if (l->onTouchMoved) l->onTouchMoved(touch.get(), &ev); break;
        case EventTouch::Code::Ended: if (l->onTouchEnded) l->onTouchEnded(touch.get(), &ev); break;
        case EventTouch::Code::Cancelled: if (l->onTouchCancelled) l->onTouchCancelled(touch.get(), &ev); break;
        default: break;
      }
      // The order is rebuilt for each event, so a listener that claimed ahead of the swallower may
      // now sit behind it and be skipped.
      if (l->swallow_) break;
    }
    if (ev.isStopped()) break;
  }
  --dispatchDepth_;
  if (code == EventTouch::Code::Ended || code == EventTouch::Code::Cancelled) {
    // Listeners skipped above (swallowed, inactive) must not keep a claim on a finished touch.
    for (EventListener* l : listeners_)
      if (l->type_ == EventListener::Type::TouchOneByOne) {
        auto& c = static_cast<EventListenerTouchOneByOne*>(l)->claimed_;
        c.erase(std::remove(c.begin(), c.end(), id), c.end());
      }
    touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
  }
  if (dispatchDepth_ == 0) cleanRemoved();
}

// --- controllers -----------------------------------------------------------------------

Controller& EventDispatcher::controllerFor(int deviceId) {
  auto it = controllers_.find(deviceId);
  // A key or axis report may arrive before any connect call; it creates a record with an empty
  // name that counts as connected. Records are not erased on disconnect, so Controller pointers
  // stay valid as long as the dispatcher lives.
  if (it == controllers_.end()) it = controllers_.emplace(deviceId, std::make_unique<Controller>(deviceId)).first;
  return *it->second;
}

Controller* EventDispatcher::getController(int deviceId) const {
  auto it = controllers_.find(deviceId);
  return it == controllers_.end() ? nullptr : it->second.get();
}

std::vector<Controller*> EventDispatcher::getControllers() const {
  std::vector<Controller*> out;
  // Disconnected pads are left out here, though getController() still finds them. The map yields
  // them by ascending device id.
  for (auto& [id, c] : controllers_) if (c->isConnected()) out.push_back(c.get());
  return out;
}

void EventDispatcher::startControllerDiscovery() {
  if (discovery_) discovery_();
}


void EventDispatcher::dispatchControllerKey(int deviceId, int keyCode, bool pressed, float value) {
  Controller& c = controllerFor(deviceId);
  // Stored before the enabled check, so getKeyStatus() stays current while dispatch is blocked and
  // a release in that time is not missed.
  c.setKeyStatus(keyCode, {pressed, value, false});
  if (!enabled_) return;
  std::vector<EventListener*> order;
  collect(EventListener::Type::Controller, order);
  EventController ev(pressed ? EventController::Code::KeyDown : EventController::Code::KeyUp, &c, keyCode);
  ++dispatchDepth_;
  for (EventListener* base : order) {
    if (!isActive(base)) continue;
    auto* l = static_cast<EventListenerController*>(base);
    ev.currentTarget_ = l->node_;
    auto& fn = pressed ? l->onKeyDown : l->onKeyUp;
    if (fn) fn(&c, keyCode, &ev);
    if (ev.isStopped()) break;
  }
  --dispatchDepth_;
  if (dispatchDepth_ == 0) cleanRemoved();
}

void EventDispatcher::dispatchControllerAxis(int deviceId, int axisCode, float value) {
  Controller& c = controllerFor(deviceId);
  // Any nonzero value counts as pressed, so a stick resting at 0.01 reads as pressed; callers
  // wanting a dead zone must compare value themselves.
  c.setKeyStatus(axisCode, {value != 0, value, true});
  if (!enabled_) return;
  std::vector<EventListener*> order;
  collect(EventListener::Type::Controller, order);
  EventController ev(EventController::Code::Axis, &c, axisCode);
  ++dispatchDepth_;
  for (EventListener* base : order) {
    if (!isActive(base)) continue;
    auto* l = static_cast<EventListenerController*>(base);
    ev.currentTarget_ = l->node_;
    if (l->onAxisEvent) l->onAxisEvent(&c, axisCode, &ev);
    if (ev.isStopped()) break;
  }
  --dispatchDepth_;
  if (dispatchDepth_ == 0) cleanRemoved();
}

void EventDispatcher::dispatchControllerConnected(int deviceId, const std::string& name) {
  auto it = controllers_.find(deviceId);
  // The name is used only for a new record; a returning device id keeps its existing one.
  if (it == controllers_.end()) it = controllers_.emplace(deviceId, std::make_unique<Controller>(deviceId, name)).first;
  Controller& c = *it->second;
  c.setConnected(true);
  // No enabled_ check here or in the disconnect path, so pads coming and going are reported even
  // while input is blocked.
  std::vector<EventListener*> order;
  collect(EventListener::Type::Controller, order);
  EventController ev(EventController::Code::Connected, &c, 0);
  ++dispatchDepth_;
  for (EventListener* base : order) {
    if (!isActive(base)) continue;
    auto* l = static_cast<EventListenerController*>(base);
    ev.currentTarget_ = l->node_;
    if (l->onConnected) l->onConnected(&c, &ev);
    if (ev.isStopped()) break;
  }
  --dispatchDepth_;
  if (dispatchDepth_ == 0) cleanRemoved();
}

void EventDispatcher::dispatchControllerDisconnected(int deviceId) {
  Controller* c = getController(deviceId);
  if (!c) return;
  // Set before the callbacks, so getControllers() called from onDisconnected already omits this
  // pad.
  c->setConnected(false);
  std::vector<EventListener*> order;
  collect(EventListener::Type::Controller, order);
  EventController ev(EventController::Code::Disconnected, c, 0);
  ++dispatchDepth_;
  for (EventListener* base : order) {
    if (!isActive(base)) continue;
    auto* l = static_cast<EventListenerController*>(base);
    ev.currentTarget_ = l->node_;
    if (l->onDisconnected) l->onDisconnected(c, &ev);
    if (ev.isStopped()) break;
  }
  --dispatchDepth_;
  if (dispatchDepth_ == 0) cleanRemoved();
}

// --- custom ----------------------------------------------------------------------------

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
  // The event lives on this stack frame and userData is passed as a bare pointer, so listeners
  // must not keep either past their callback unless the caller guarantees the data's lifetime.
  EventCustom ev(name);
  ev.setUserData(userData);
  dispatchEvent(&ev);
}

void EventDispatcher::dispatchEvent(Event* event) {
  // Touch and controller events have their own entry points; passed here they are ignored. Custom
  // events do not depend on enabled_.
  if (!event || event->getType() != Event::Type::Custom) return;
  auto* ce = static_cast<EventCustom*>(event);
  std::vector<EventListener*> order;
  collect(EventListener::Type::Custom, order);
  ++dispatchDepth_;
  for (EventListener* base : order) {
    auto* l = static_cast<EventListenerCustom*>(base);
    if (!isActive(l) || l->name_ != ce->getEventName() || !l->fn_) continue;
    event->currentTarget_ = l->node_;
    // If the callback removes its own listener, the release waits for the end of the dispatch, so
    // fn_ is not destroyed while it runs.
    l->fn_(ce);
    if (event->isStopped()) break;
  }
  --dispatchDepth_;
  if (dispatchDepth_ == 0) cleanRemoved();
}

}  // namespace qe
