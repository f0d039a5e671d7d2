#pragma once
// Name-keyed notifications inside the process: observers (a target and a call-back) are
// called, in the order they were added, with the object the poster passes. Targets are not
// retained; a Node that is destroyed is forgotten automatically. destroyInstance() discards
// every observer; the next getInstance() starts empty.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace qe {

class NotificationCentre {
 public:
  static NotificationCentre* getInstance();
  // The instance if there is one (never creates).
  static NotificationCentre* peekInstance();
  static void destroyInstance();

  // sender: only posts with this object reach the observer (null: any object).
  void addObserver(Ref* target, std::function<void(Ref*)> callback, const std::string& name,
                   Ref* sender = nullptr);
  template <class T>
  void addObserver(T* target, void (T::*fn)(Ref*), const std::string& name, Ref* sender = nullptr) {
    addObserver(target, [target, fn](Ref* obj) { (target->*fn)(obj); }, name, sender);
  }
  void removeObserver(const Ref* target, const std::string& name);
  // Every observer of the target; returns how many were removed.
  size_t removeAllObservers(const Ref* target);
  void postNotification(const std::string& name, Ref* object = nullptr);
  size_t getObserverCount() const;
  size_t getObserverCount(const std::string& name) const;

 private:
  struct Observer {
    const Ref* target;
    std::function<void(Ref*)> fn;
    std::string name;
    Ref* sender;
    bool removed;
  };
  std::vector<Observer> observers_;
  int posting_ = 0;
};

}  // namespace qe
