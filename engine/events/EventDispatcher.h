#pragma once
// Input and custom events.
//
// Touches (design coordinates) go to one-by-one listeners: onTouchBegan returning true
// claims the touch, and moved/ended/cancelled then go only to the claimers. A claimer that
// swallows hides the touch from every listener after it.
// Order: fixed-priority listeners with a negative priority (lowest first), then listeners
// with scene-graph priority (what is drawn on top first: higher global z-order, then later
// in the draw walk), then positive fixed priorities. A listener of a node that is off the
// stage or paused gets nothing (visibility is not checked: widgets decide that themselves).
// Controller events follow the same order and go to every listener (no claiming).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace qe {

class Node;
class EventDispatcher;

// Controller key codes the hosts report (buttons and axes share one numbering).
namespace ControllerKey {
constexpr int JOYSTICK_LEFT_X = 1000;
constexpr int JOYSTICK_LEFT_Y = 1001;
constexpr int JOYSTICK_RIGHT_X = 1002;
constexpr int JOYSTICK_RIGHT_Y = 1003;
constexpr int BUTTON_A = 1004;
constexpr int BUTTON_B = 1005;
constexpr int BUTTON_C = 1006;
constexpr int BUTTON_X = 1007;
constexpr int BUTTON_Y = 1008;
constexpr int BUTTON_Z = 1009;
constexpr int BUTTON_DPAD_UP = 1010;
constexpr int BUTTON_DPAD_DOWN = 1011;
constexpr int BUTTON_DPAD_LEFT = 1012;
constexpr int BUTTON_DPAD_RIGHT = 1013;
constexpr int BUTTON_DPAD_CENTER = 1014;
constexpr int BUTTON_LEFT_SHOULDER = 1015;
constexpr int BUTTON_RIGHT_SHOULDER = 1016;
constexpr int AXIS_LEFT_TRIGGER = 1017;
constexpr int AXIS_RIGHT_TRIGGER = 1018;
constexpr int BUTTON_LEFT_THUMBSTICK = 1019;
constexpr int BUTTON_RIGHT_THUMBSTICK = 1020;
constexpr int BUTTON_START = 1021;
constexpr int BUTTON_SELECT = 1022;
constexpr int BUTTON_PAUSE = 1023;
}  // namespace ControllerKey

class Touch : public Ref {
 public:
  static Touch* create(int id, const Vec2& location);
  bool init(int id, const Vec2& location);
  int getId() const { return id_; }
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }
  // Moves the touch: the old location becomes the previous one.
  void moveTo(const Vec2& location) { previous_ = location_; location_ = location; }

 private:
  int id_ = 0;
  Vec2 location_, previous_, start_;
};

// A connected game controller and the last value of each key and axis.
class Controller {
 public:
  struct KeyStatus {
    bool isPressed = false;
    float value = 0;
    bool isAnalog = false;
  };
  explicit Controller(int deviceId, std::string name = "") : id_(deviceId), name_(std::move(name)) {}
  int getDeviceId() const { return id_; }
  const std::string& getDeviceName() const { return name_; }
  // Unknown codes report a released key with value 0.
  KeyStatus getKeyStatus(int keyCode) const;
  void setKeyStatus(int keyCode, const KeyStatus& s) { keys_[keyCode] = s; }
  bool isConnected() const { return connected_; }
  void setConnected(bool c) { connected_ = c; }

 private:
  int id_;
  std::string name_;
  std::unordered_map<int, KeyStatus> keys_;
  bool connected_ = true;
};

class Event {
 public:
  enum class Type { Touch, Controller, Custom };
  explicit Event(Type t) : type_(t) {}
  virtual ~Event() = default;
  Type getType() const { return type_; }
  // Stops the event from reaching later listeners.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  // The node of the listener being called (null for fixed priority).
  Node* getCurrentTarget() const { return currentTarget_; }

 private:
  friend class EventDispatcher;
  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
 public:
  enum class Code { Began, Moved, Ended, Cancelled };
  explicit EventTouch(Code c) : Event(Type::Touch), code_(c) {}
  Code getEventCode() const { return code_; }

 private:
  Code code_;
};

class EventController : public Event {
 public:
  enum class Code { KeyDown, KeyUp, Axis, Connected, Disconnected };
  EventController(Code c, Controller* ctrl, int keyCode) : Event(Type::Controller), code_(c), ctrl_(ctrl), key_(keyCode) {}
  Code getEventCode() const { return code_; }
  Controller* getController() const { return ctrl_; }
  int getKeyCode() const { return key_; }

 private:
  Code code_;
  Controller* ctrl_;
  int key_;
};

class EventCustom : public Event {
 public:
  explicit EventCustom(std::string name) : Event(Type::Custom), name_(std::move(name)) {}
  const std::string& getEventName() const { return name_; }
  void setUserData(void* d) { data_ = d; }
  void* getUserData() const { return data_; }

 private:
  std::string name_;
  void* data_ = nullptr;
};

class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, Controller, Custom };
  Type getType() const { return type_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  // The node for scene-graph priority, else null.
  Node* getAssociatedNode() const { return node_; }
  int getFixedPriority() const { return fixedPriority_; }
  bool isRegistered() const { return registered_; }
  virtual EventListener* clone() const = 0;

 protected:
  explicit EventListener(Type t) : type_(t) {}

 private:
  friend class EventDispatcher;
  Type type_;
  bool enabled_ = true;
  bool registered_ = false;
  bool paused_ = false;
  Node* node_ = nullptr;
  int fixedPriority_ = 0;
  uint64_t order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  bool init() { return true; }
  void setSwallowTouches(bool s) { swallow_ = s; }
  bool isSwallowTouches() const { return swallow_; }
  EventListenerTouchOneByOne* clone() const override;

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

  // Public for createWithInit; use create().
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

 private:
  friend class EventDispatcher;
  bool swallow_ = false;
  std::vector<int> claimed_;  // touch ids this listener claimed
};

class EventListenerController : public EventListener {
 public:
  static EventListenerController* create();
  bool init() { return true; }
  EventListenerController* clone() const override;

  std::function<void(Controller*, int keyCode, Event*)> onKeyDown;
  std::function<void(Controller*, int keyCode, Event*)> onKeyUp;
  std::function<void(Controller*, int keyCode, Event*)> onKeyRepeat;
  std::function<void(Controller*, int axisCode, Event*)> onAxisEvent;
  std::function<void(Controller*, Event*)> onConnected;
  std::function<void(Controller*, Event*)> onDisconnected;

  // Public for createWithInit; use create().
  EventListenerController() : EventListener(Type::Controller) {}
};

class EventListenerCustom : public EventListener {
 public:
  static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> fn);
  bool init(const std::string& eventName, std::function<void(EventCustom*)> fn);
  const std::string& getEventName() const { return name_; }
  EventListenerCustom* clone() const override;

  // Public for createWithInit; use create().
  EventListenerCustom() : EventListener(Type::Custom) {}

 private:
  friend class EventDispatcher;
  std::string name_;
  std::function<void(EventCustom*)> fn_;
};

class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // The dispatcher retains the listener until it is removed. A listener is registered once.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // priority != 0; lower is asked first; negative ones before the scene graph.
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  // Fixed priority 1, for a custom event.
  EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> fn);
  void removeEventListener(EventListener* listener);
  // Every listener of the node (recursive = also of its descendants).
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeCustomEventListeners(const std::string& name);
  void removeAllEventListeners();
  void pauseEventListenersForTarget(Node* node, bool recursive = false);
  void resumeEventListenersForTarget(Node* node, bool recursive = false);
  size_t getListenerCount() const;

  // Off: nothing is dispatched (transitions block input this way).
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }

  // --- host entry points (design coordinates) ---------------------------------------
  void dispatchTouchBegan(int id, const Vec2& p);
  void dispatchTouchMoved(int id, const Vec2& p);
  void dispatchTouchEnded(int id, const Vec2& p);
  void dispatchTouchCancelled(int id, const Vec2& p);
  // Touches that are down now.
  size_t getActiveTouchCount() const { return touches_.size(); }

  // Records the key status on the controller, then calls onKeyDown/onKeyUp.
  void dispatchControllerKey(int deviceId, int keyCode, bool pressed, float value);
  void dispatchControllerAxis(int deviceId, int axisCode, float value);
  void dispatchControllerConnected(int deviceId, const std::string& name);
  void dispatchControllerDisconnected(int deviceId);
  // Null when the device is not known.
  Controller* getController(int deviceId) const;
  std::vector<Controller*> getControllers() const;
  // The host's way to look for pads; startControllerDiscovery() calls it (no-op if unset).
  void setControllerDiscoveryHandler(std::function<void()> h) { discovery_ = std::move(h); }
  void startControllerDiscovery();

  void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
  void dispatchEvent(Event* event);

 private:
  struct ActiveTouch;
  void dispatchTouch(EventTouch::Code code, int id, const Vec2& p);
  // Listeners of one type in calling order, live and active.
  void collect(EventListener::Type type, std::vector<EventListener*>& out);
  bool isActive(const EventListener* l) const;
  void cleanRemoved();
  void enlist(EventListener* l);
  Controller& controllerFor(int deviceId);

  std::vector<EventListener*> listeners_;  // retained; in registration order
  std::vector<RefPtr<Touch>> touches_;
  std::map<int, std::unique_ptr<Controller>> controllers_;
  std::function<void()> discovery_;
  std::vector<std::vector<EventListener*>> scratch_;
  int dispatchDepth_ = 0;
  bool enabled_ = true;
  bool removedDuringDispatch_ = false;
  uint64_t order_ = 0;
};

}  // namespace qe
