#pragma once
// For the menu screens: taps through the event dispatcher, a copy of the log, and
// following a scene switch to where it leads.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "GameTestEnv.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transitions.h"
#include "engine/ui/LayoutReader.h"

// Every platform log line while alive, as "tag: message".
class LogCopy {
 public:
  LogCopy() {
    qe::setLogSink([this](qe::LogPriority, std::string_view tag, std::string_view msg) {
      lines.push_back(std::string(tag) + ": " + std::string(msg));
    });
  }
  ~LogCopy() { qe::setLogSink({}); }
  int count(std::string_view line) const {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
  }
  bool any(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

class MenuTest : public GameTestEnv {
 protected:
  static qe::EventDispatcher* events() { return qe::SceneManager::getInstance()->getEventDispatcher(); }
  static qe::Vec2 centreOf(qe::Node* n) {
    const qe::Size s = n->getContentSize();
    return n->convertToWorldSpace(qe::Vec2(s.width / 2, s.height / 2));
  }
  static void tapAt(const qe::Vec2& p) {
    events()->dispatchTouchBegan(1, p);
    events()->dispatchTouchEnded(1, p);
  }
  // Taps the centre of the node named `name` in the running scene; false when there is none.
  bool tap(const char* name) {
    qe::Node* n = qe::ui::findChildByName(scene(), name);
    if (!n) return false;
    tapAt(centreOf(n));
    return true;
  }
  // Opens `s` as the running scene and lets one frame run.
  void open(qe::Scene* s) {
    ASSERT_NE(s, nullptr);
    runScene(s);
    step(1);
  }
  // The type of the running scene's only child ("" when it has not exactly one).
  static std::string screen() {
    qe::Scene* s = qe::SceneManager::getInstance()->getRunningScene();
    if (!s || s->getChildrenCount() != 1) return "";
    return s->getChildren().at(0)->getTypeName();
  }
  // After a tap: the next frame must start a 1 s tiled fade; returns the screen that runs
  // once it has ended ("" when no such fade started).
  std::string followFade() {
    step(1);
    auto* fade = dynamic_cast<qe::TransitionFadeTiles*>(qe::SceneManager::getInstance()->getRunningScene());
    if (!fade) return "";
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
    advance(1.0f);
    step(2);
    return screen();
  }
};
