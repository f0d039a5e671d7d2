#pragma once
// Shared by the interval actions' sources only: the two-phase creation of an action from
// its initWithDuration arguments, and linear interpolation.
#include <utility>

namespace qe::interval {

template <class T, class... Args>
T* make(Args&&... args) {
  T* a = new T();
  if (!a->initWithDuration(std::forward<Args>(args)...)) { delete a; return nullptr; }
  a->autorelease();
  return a;
}

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace qe::interval
