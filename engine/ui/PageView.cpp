/*
 * Places pages in a row on an inner node and shows one by shifting that node to minus the page
 * index times the view width. A drag moves the node directly; releasing it picks a target page,
 * and startScroll then sets up a slide that update advances frame by frame. While a drag or slide
 * is under way, layoutPages leaves the node's position alone.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/JsonWriter.h"
#include "engine/events/EventDispatcher.h"

namespace qe::ui {

PageView* PageView::create() { return createWithInit<PageView>(); }

bool PageView::init() {
  if (!Layout::init()) return false;
  touchEnabled_ = true;
  setClippingEnabled(true);
  inner_ = Node::create();
  addChild(inner_);
  scheduleUpdate();
  return true;
}

void PageView::layoutPages() {
  const Size& s = getContentSize();
  for (size_t i = 0; i < pages_.size(); ++i) {
    Widget* p = pages_[i];
    p->setAnchorPoint(Vec2(0, 0));
    // With a width of 640, page 2 sits at x = 1280 and the inner node rests at -1280 to show it.
    p->setPosition(Vec2(float(i) * s.width, 0));
    // A page made without a size fills the view.
    if (p->getContentSize().width <= 0 && p->getContentSize().height <= 0) p->setContentSize(s);
  }
  if (!scrolling_ && !dragging_) inner_->setPositionX(-float(current_) * s.width);
}

void PageView::setContentSize(const Size& s) {
  Layout::setContentSize(s);
  if (inner_) layoutPages();
}

void PageView::addPage(Widget* page) { insertPage(page, int(pages_.size())); }

void PageView::insertPage(Widget* page, int index) {
  if (!page || pages_.contains(page)) return;
  index = std::clamp(index, 0, int(pages_.size()));
  pages_.insert(size_t(index), page);
  inner_->addChild(page);
  layoutPages();
}

void PageView::removePageAtIndex(int index) {
  if (index < 0 || index >= int(pages_.size())) return;
  Widget* p = pages_[size_t(index)];
  inner_->removeChild(p, true);
  pages_.erase(size_t(index));
  // Removing the last page while it is current moves back one: of three pages, index 2 becomes 1.
  // An empty view uses 0.
  if (current_ >= int(pages_.size())) current_ = std::max(0, int(pages_.size()) - 1);
  layoutPages();
}

void PageView::removeAllPages() {
  for (Widget* p : pages_) inner_->removeChild(p, true);
  pages_.clear();
  current_ = 0;
  layoutPages();
}

Widget* PageView::getPage(int index) const {
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

void PageView::changeCurrent(int index) {
  if (index == current_) return;
  current_ = index;
  if (pageCallback_) {
    // The reference keeps the view alive until the callback returns, and the copy lets the
    // callback replace the listener while it is running.
    RefPtr<PageView> keep(this);
    auto cb = pageCallback_;
    cb(this, EventType::TURNING);
  }
}

void PageView::startScroll() {
  scrollFrom_ = inner_->getPositionX();
  scrollTo_ = -float(current_) * getContentSize().width;
  scrollElapsed_ = 0;
  scrolling_ = scrollFrom_ != scrollTo_;
  // A scroll time of zero or less places the page at once instead of starting a slide.
  if (!scrolling_ || scrollTime_ <= 0) {
    scrolling_ = false;
    inner_->setPositionX(scrollTo_);
  }
}

void PageView::scrollToPage(int index) {
  if (pages_.empty()) return;
  changeCurrent(std::clamp(index, 0, int(pages_.size()) - 1));
  startScroll();
}

void PageView::setCurrentPageIndex(int index) {
  if (pages_.empty()) return;
  changeCurrent(std::clamp(index, 0, int(pages_.size()) - 1));
  scrolling_ = false;
  inner_->setPositionX(-float(current_) * getContentSize().width);
}

void PageView::update(float dt) {
  if (!scrolling_) return;
  scrollElapsed_ += dt;
  float t = std::min(1.f, scrollElapsed_ / scrollTime_);
  // Halfway through the time, t = 0.5 gives 0.75, so a slide from 0 to -640 is already at -480.
  float eased = 1 - (1 - t) * (1 - t);  // decelerates into the page
  inner_->setPositionX(scrollFrom_ + (scrollTo_ - scrollFrom_) * eased);
  if (t >= 1) scrolling_ = false;
}

bool PageView::onTouchBegan(Touch* touch) {
  if (!Widget::onTouchBegan(touch)) return false;
  dragging_ = true;
  scrolling_ = false;
  dragStartX_ = touch->getLocation().x;
  // Taken from the live position, so a touch during a slide catches the strip where it is.
  innerStartX_ = inner_->getPositionX();
  return true;
}

void PageView::onTouchMoved(Touch* touch) {
  Widget::onTouchMoved(touch);
  if (!dragging_) return;
  inner_->setPositionX(innerStartX_ + touch->getLocation().x - dragStartX_);
}

void PageView::onTouchEnded(Touch* touch) {
  Widget::onTouchEnded(touch);
  if (!dragging_) return;
  dragging_ = false;
  const float width = getContentSize().width;
  const float dragged = inner_->getPositionX() + float(current_) * width;  // > 0: pulled right
  int target = current_;
  // At width 640 and threshold 0.15 a drag must pass 96: from page 1, a node at -760 gives -120
  // and targets page 2. The clamp below stops a drag past either end.
  if (width > 0 && std::fabs(dragged) > width * threshold_) target += dragged < 0 ? 1 : -1;
  if (!pages_.empty()) changeCurrent(std::clamp(target, 0, int(pages_.size()) - 1));
  // Runs even when the page did not change, to slide a short drag back.
  startScroll();
}

void PageView::onTouchCancelled(Touch* touch) {
  Widget::onTouchCancelled(touch);
  if (!dragging_) return;
  dragging_ = false;
  startScroll();
}

void PageView::dumpFields(JsonWriter& w) const {
  Widget::dumpFields(w);
  w.field("page", current_);
  w.field("pages", static_cast<int>(pages_.size()));
}

}  // namespace qe::ui
