#pragma once
// Pages side by side, one shown at a time (the view clips to its box); dragging turns
// pages, scrollToPage slides.
#include <functional>

#include "engine/base/Vector.h"
#include "engine/ui/Layout.h"

namespace qe::ui {

class PageView : public Layout {
 public:
  enum class EventType { TURNING = 0 };
  using ccPageViewCallback = std::function<void(Ref*, EventType)>;

  static PageView* create();
  PageView() = default;
  bool init() override;

  // A page without a content size of its own is given the view's.
  void addPage(Widget* page);
  void insertPage(Widget* page, int index);
  void removePageAtIndex(int index);
  void removeAllPages();
  const Vector<Widget*>& getPages() const { return pages_; }
  Widget* getPage(int index) const;
  int getCurrentPageIndex() const { return current_; }
  int getCurPageIndex() const { return current_; }
  // Slides to the page (clamped to the pages there are) over the scroll time.
  void scrollToPage(int index);
  // Jumps there at once.
  void setCurrentPageIndex(int index);
  void setScrollTime(float seconds) { scrollTime_ = seconds; }
  // The page-turn event: called whenever the current page index changes.
  void addEventListener(const ccPageViewCallback& cb) { pageCallback_ = cb; }
  // How far (fraction of the width) a drag must go to turn the page.
  void setTurnThreshold(float f) { threshold_ = f; }
  bool isScrolling() const { return scrolling_; }
  Node* getInnerContainer() const { return inner_; }

  void setContentSize(const Size& s) override;
  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;
  void update(float dt) override;
  void dumpFields(JsonWriter& w) const override;

 private:
  void layoutPages();
  void changeCurrent(int index);
  void startScroll();
  Node* inner_ = nullptr;
  Vector<Widget*> pages_;
  int current_ = 0;
  float scrollTime_ = 0.3f, threshold_ = 0.15f;
  bool scrolling_ = false, dragging_ = false;
  float scrollFrom_ = 0, scrollTo_ = 0, scrollElapsed_ = 0;
  float dragStartX_ = 0, innerStartX_ = 0;
  ccPageViewCallback pageCallback_;
};

}  // namespace qe::ui
