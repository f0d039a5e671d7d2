#pragma once
// Level selection: two swipeable pages of six level cards, the page indicator, the snow
// and the way back to the main menu. A card opens the battle of its level (through the
// loading screen on the first battle of a run).
#include <string>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace qe {
class Event;
class Touch;
}  // namespace qe

// The strip of pages side by side; a horizontal swipe turns the page.
class LevelLayer : public qe::Layer {
 public:
  // A swipe shorter than this is a tap; drag steps shorter than this do not move the strip.
  static constexpr float kMinSwipe = 20;
  static constexpr float kSlideTime = 0.4f;

  static LevelLayer* create();
  bool init() override;

  // Appends a page: page-sized, right of the pages before it.
  void addNode(qe::Node* node);
  // Slides the strip so the current page rests on screen.
  void goToCurrNode();

  bool onTouchBegan(qe::Touch* touch, qe::Event* event);
  void onTouchMoved(qe::Touch* touch, qe::Event* event);
  void onTouchEnded(qe::Touch* touch, qe::Event* event);

  int getPageCount() const { return pageCount; }
  int getCurPage() const { return curPage; }
  void dumpFields(qe::JsonWriter& w) const override;

 private:
  int pageCount = 0;
  int curPage = 0;
  qe::Vec2 touchDownPoint, touchUpPoint, touchCurPoint;
  float WINDOW_WIDTH = 0, WINDOW_HEIGHT = 0;
};

// One page of cards. A card's tag is its level number (0-based).
class LevelSelectPage : public qe::Node {
 public:
  static constexpr int kCardsPerPage = 6;

  // Null when the background or a card picture cannot be loaded.
  static LevelSelectPage* create(const std::string& background, int pageIndex);
  bool initLevelPage(const std::string& background, int pageIndex);
  using qe::Node::init;
  bool init(const std::string& background, int pageIndex) { return initLevelPage(background, pageIndex); }

  void menuStartCallback(qe::Ref* sender);
  void startgame_callback();
};

class LevelScene : public qe::Scene {
 public:
  static constexpr int kIndicatorTag = 888;
  // The back button's tap area when its picture cannot be loaded (the picture's own size).
  static constexpr qe::Size kBackButtonSize{220, 78};

  // The level scene created last (null once it is gone).
  static LevelScene* instance;

  static LevelScene* create();
  static LevelScene* getInstance() { return instance; }
  bool init() override;
  ~LevelScene() override;

  void menuCloseCallback(qe::Ref* sender);
  LevelLayer* getLevelLayer() const { return _levelLayer; }

 private:
  LevelLayer* _levelLayer = nullptr;
};
