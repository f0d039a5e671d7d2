/*
 * Implements the touchable widgets and the pictures, labels, clipping and paging built on them. A
 * widget that is running and touch-enabled has a listener with the event dispatcher; syncListener
 * brings that into line after a change. The listener calls the onTouch methods, which update the
 * highlight first and then call the user's callbacks through report. Subclasses hold their sprites
 * and labels as child nodes and override setters such as setContentSize to keep them in step.
 * PageView adds dragging and scrolling of a strip of pages, moved by touches and by update.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Label.h"
#include "engine/2d/Quad.h"
#include "engine/2d/Sprite.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"

namespace qe::ui {
namespace {
constexpr const char* kTag = "ui";

// An empty name gives null without trying to load, so callers can use it to mean that there is no
// picture.
Sprite* loadSprite(const std::string& file, TextureResType type) {
  if (file.empty()) return nullptr;
  return type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(file) : Sprite::create(file);
}

// Returned by reference so that the setter can assign to it. A change affects titles whose label
// is made later; existing labels keep their font.
std::string& defaultTitleFont() {
  static std::string font = "ui_font.fnt";
  return font;
}
}  // namespace

// --- Widget -----------------------------------------------------------------------------

Widget* Widget::create() { return createWithInit<Widget>(); }

Widget::~Widget() {
  // The listener's functions capture this, so it has to leave the dispatcher before the widget is
  // gone. The release then gives back the reference taken in syncListener.
  if (listener_) {
    if (listener_->isRegistered())
      if (auto* d = SceneManager::getInstance()->getEventDispatcher()) d->removeEventListener(listener_);
    listener_->release();
  }
}

// Opacity and colour cascade, so fading or tinting a widget also reaches the sprites and labels
// that make up its look.
bool Widget::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  return true;
}

// Before the widget is running this only stores the flag; onEnter registers the listener later.
void Widget::setTouchEnabled(bool enabled) {
  touchEnabled_ = enabled;
  syncListener();
}

void Widget::setEnabled(bool enabled) {
  enabled_ = enabled;
  // Clears the pressed look at once, since a widget may be disabled while a finger is on it.
  if (!enabled) setHighlighted(false);
}

void Widget::setSwallowTouches(bool s) {
  swallow_ = s;
  if (listener_) listener_->setSwallowTouches(s);
}

void Widget::setHighlighted(bool h) { highlighted_ = h; }

// The point is brought into the widget's own space, so position, scale and rotation are accounted
// for. Edges count as inside: with a size of 100 by 40, (100, 40) hits and (101, 40) does not.
bool Widget::hitTest(const Vec2& worldPoint) const {
  Vec2 p = convertToNodeSpace(worldPoint);
  const Size& s = getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

// Tests every clipping Layout above the widget, so a part scrolled out of view takes no touches
// even though the widget itself is there. The widget's own clipping is not considered.
bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
  for (const Node* n = getParent(); n; n = n->getParent())
    if (auto* l = dynamic_cast<const Layout*>(n); l && l->isClippingEnabled() && !l->hitTest(worldPoint)) return false;
  return true;
}

// One hidden ancestor is enough to hide the widget, so its own visible flag does not settle the
// question.
bool Widget::shownOnScreen() const {
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

void Widget::report(TouchEventType type) {
  // Callbacks may replace the scene or remove this widget; stay alive until they return.
  RefPtr<Widget> keep(this);
  if (touchCallback_) {
    // Called through a copy, because the callback may set a new one on this widget and would
    // otherwise destroy the function that is running.
    auto cb = touchCallback_;
    cb(this, type);
  }
  // Tested after the touch callback has returned, so a click callback set or cleared there already
  // counts for this touch.
  if (type == TouchEventType::ENDED && clickCallback_) {
    auto cb = clickCallback_;
    cb(this);
  }
}

// Returns false to decline the touch, with no change of state and no callback. The highlight is
// set before the report, so a BEGAN callback sees the widget pressed.
bool Widget::onTouchBegan(Touch* touch) {
  const Vec2 at = touch->getLocation();
  if (!touchEnabled_ || !enabled_ || !shownOnScreen() || !hitTest(at) || !isClippingParentContainsPoint(at))
    return false;
  setHighlighted(true);
  report(TouchEventType::BEGAN);
  return true;
}

void Widget::onTouchMoved(Touch* touch) {
  // The highlight follows the finger: it goes off when the finger slides out and comes back when
  // it returns.
  setHighlighted(hitTest(touch->getLocation()));
  report(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch) {
  const bool inside = hitTest(touch->getLocation());
  setHighlighted(false);
  // Only a release inside counts as ENDED and so as a click; sliding off before letting go gives
  // CANCELED.
  report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch*) {
  setHighlighted(false);
  report(TouchEventType::CANCELED);
}

// Can be called at any time and repeatedly: it compares what is wanted with what is registered and
// acts only on a difference.
void Widget::syncListener() {
  auto* dispatcher = SceneManager::getInstance()->getEventDispatcher();
  if (!dispatcher) return;
  const bool want = touchEnabled_ && isRunning();
  // Made on first need and kept until the destructor, so leaving and re-entering a scene reuses
  // the same listener. The retain keeps it alive while it is not registered.
  if (want && !listener_) {
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
  }
  if (!listener_) return;
  // setSwallowTouches may have been called before the listener existed, so the stored flag is
  // applied here.
  listener_->setSwallowTouches(swallow_);
  if (want && !listener_->isRegistered()) dispatcher->addEventListenerWithSceneGraphPriority(listener_, this);
  if (!want && listener_->isRegistered()) dispatcher->removeEventListener(listener_);
}

// Node::onEnter comes first because syncListener asks isRunning().
void Widget::onEnter() {
  Node::onEnter();
  syncListener();
}

void Widget::onExit() {
  // A widget removed in mid-press would otherwise still look pressed when it is shown again.
  if (highlighted_) setHighlighted(false);
  Node::onExit();
  syncListener();
}

void Widget::dumpFields(JsonWriter& w) const {
  w.field("enabled", enabled_);
  if (touchEnabled_) w.field("touch", true);
}

// --- ImageView --------------------------------------------------------------------------

ImageView* ImageView::create() { return createWithInit<ImageView>(); }

ImageView* ImageView::create(const std::string& image, TextureResType type) {
  return createWithInit<ImageView>(image, type);
}

bool ImageView::init() { return Widget::init(); }

// A picture that does not load fails the whole init, so create returns null instead of an empty
// view.
bool ImageView::init(const std::string& image, TextureResType type) { return init() && loadTexture(image, type); }

bool ImageView::loadTexture(const std::string& image, TextureResType type) {
  // The new sprite is loaded before the old one is removed, so a failed load leaves the current
  // picture in place.
  Sprite* s = loadSprite(image, type);
  if (!s) return false;
  if (sprite_) removeChild(sprite_, true);
  sprite_ = s;
  image_ = image;
  s->setAnchorPoint(Vec2(0, 0));
  addChild(s, -1);
  // Calls the base version: the widget takes the sprite's size, and the override would only set
  // that size on the sprite again.
  Widget::setContentSize(s->getContentSize());
  return true;
}

void ImageView::setContentSize(const Size& s) {
  Widget::setContentSize(s);
  // The picture is stretched to the widget, unlike the pictures of a Button, which stay at their
  // own size.
  if (sprite_) sprite_->setContentSize(s);
}

void ImageView::dumpFields(JsonWriter& w) const {
  Widget::dumpFields(w);
  w.field("image", image_);
}

// --- Button -----------------------------------------------------------------------------

void Button::setDefaultTitleFont(const std::string& fntFile) { defaultTitleFont() = fntFile; }
const std::string& Button::getDefaultTitleFont() { return defaultTitleFont(); }

Button* Button::create() { return createWithInit<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
  return createWithInit<Button>(normal, pressed, disabled, type);
}

bool Button::init() {
  if (!Widget::init()) return false;
  // Sets the field directly; the listener is registered when the button enters a running scene.
  touchEnabled_ = true;
  return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  TextureResType type) {
  return init() && loadTextures(normal, pressed, disabled, type);
}

// Logs a name that fails to load but stays silent for an empty one, which stands for a state
// without a picture.
Sprite* Button::makeSprite(const std::string& file, TextureResType type) {
  Sprite* s = loadSprite(file, type);
  if (!s && !file.empty()) log(LogPriority::Error, kTag, "button picture '%s' cannot be loaded", file.c_str());
  return s;
}

// slot is one of the three picture members, passed by reference. A null image just empties it. The
// old sprite must be removed before the slot is overwritten, as the slot is how the button finds
// it.
void Button::setImage(Sprite*& slot, Sprite* image) {
  if (slot) removeChild(slot, true);
  slot = image;
  if (image) {
    image->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(image, -1);
  }
}

// Only the normal picture decides the result; missing pressed or disabled pictures are covered by
// refreshState.
bool Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
  if (!loadTextureNormal(normal, type)) return false;
  loadTexturePressed(pressed, type);
  loadTextureDisabled(disabled, type);
  return true;
}

bool Button::loadTextureNormal(const std::string& file, TextureResType type) {
  Sprite* s = makeSprite(file, type);
  // A failed load keeps the former normal picture, whereas the two loaders below empty their slot.
  if (!s) return false;
  setImage(normal_, s);
  normalName_ = file;
  // The normal picture gives the button its size, and with it the touch area.
  setContentSize(s->getContentSize());
  refreshState();
  refreshTitle();
  return true;
}

bool Button::loadTexturePressed(const std::string& file, TextureResType type) {
  Sprite* s = makeSprite(file, type);
  setImage(pressed_, s);
  refreshState();
  return s != nullptr;
}

bool Button::loadTextureDisabled(const std::string& file, TextureResType type) {
  Sprite* s = makeSprite(file, type);
  setImage(disabled_, s);
  refreshState();
  return s != nullptr;
}

// Disabled goes before highlighted. A state without its own picture is reported as "normal", so
// refreshState does not pick an empty slot for it.
const char* Button::getShownState() const {
  if (!enabled_) return disabled_ ? "disabled" : "normal";
  if (highlighted_ && pressed_) return "pressed";
  return "normal";
}

// Puts all the pictures back to centred, unscaled and hidden, then shows one. Run after each
// change of picture, size, enabled or highlight, so nothing is left over from the previous state,
// such as the shrink of a press.
void Button::refreshState() {
  const Size s = getContentSize();
  // Held as std::string so that the comparisons below compare text and not pointers.
  const std::string shown = getShownState();
  for (Sprite* sp : {normal_, pressed_, disabled_}) {
    if (!sp) continue;
    sp->setPosition(Vec2(s.width / 2, s.height / 2));
    sp->setScale(1);
    sp->setVisible(false);
  }
  Sprite* on = shown == "pressed" ? pressed_ : shown == "disabled" ? disabled_ : normal_;
  if (!on) return;
  on->setVisible(true);
  // Without a pressed picture a held button shrinks a little, so a press still shows.
  if (on == normal_ && highlighted_ && enabled_ && !pressed_) on->setScale(0.95f);
}

// Pictures and title are centred again but not stretched: a size of 200 by 80 puts them at (100,
// 40).
void Button::setContentSize(const Size& s) {
  Widget::setContentSize(s);
  refreshState();
  if (titleLabel_) titleLabel_->setPosition(Vec2(s.width / 2, s.height / 2));
}

void Button::setEnabled(bool enabled) {
  Widget::setEnabled(enabled);
  refreshState();
}

void Button::setHighlighted(bool h) {
  Widget::setHighlighted(h);
  refreshState();
}

void Button::setTitleText(const std::string& text) {
  title_ = text;
  refreshTitle();
}

void Button::setTitleColor(const Color3B& c) {
  titleColour_ = c;
  if (titleLabel_) titleLabel_->setColor(c);
}

void Button::setTitleFontSize(float size) {
  titleSize_ = size;
  // A size of zero or less is stored but leaves the present label as it is; a label made later
  // then keeps the font's own size.
  if (titleLabel_ && size > 0) titleLabel_->setBMFontSize(size);
}

void Button::setTitleFontName(const std::string& fntFile) {
  if (fntFile == titleFont_) return;
  titleFont_ = fntFile;
  // A label is made for one font, so it is dropped here and refreshTitle makes a new one with the
  // stored text, colour and size.
  if (titleLabel_) {
    removeChild(titleLabel_, true);
    titleLabel_ = nullptr;
  }
  refreshTitle();
}

void Button::refreshTitle() {
  // No label is made while the title is empty. One that exists is kept and set to the empty text.
  if (title_.empty() && !titleLabel_) return;
  if (!titleLabel_) {
    const std::string& font = titleFont_.empty() ? defaultTitleFont() : titleFont_;
    titleLabel_ = Label::createWithBMFont(font, title_, TextHAlignment::CENTER);
    if (!titleLabel_) return;  // logged by the label; the text is still kept
    titleLabel_->setColor(titleColour_);
    if (titleSize_ > 0) titleLabel_->setBMFontSize(titleSize_);
    // Placed above the pictures, which are at -1.
    addChild(titleLabel_, 1);
  }
  titleLabel_->setString(title_);
  const Size s = getContentSize();
  titleLabel_->setPosition(Vec2(s.width / 2, s.height / 2));
}

void Button::dumpFields(JsonWriter& w) const {
  Widget::dumpFields(w);
  w.field("title", title_);
  w.field("normal", normalName_);
  w.field("shown", getShownState());
}

// --- Text -------------------------------------------------------------------------------

Text* Text::create(const std::string& text, const std::string& fntFile, float fontSize) {
  return createWithInit<Text>(text, fntFile, fontSize);
}

// Fails when the font cannot be loaded. The create() without arguments makes a Text without a
// label instead, which stores its string and draws nothing.
bool Text::init(const std::string& text, const std::string& fntFile, float fontSize) {
  if (!Widget::init()) return false;
  label_ = Label::createWithBMFont(fntFile, text, TextHAlignment::CENTER);
  if (!label_) return false;
  label_->setAnchorPoint(Vec2(0, 0));
  addChild(label_);
  if (fontSize > 0) label_->setBMFontSize(fontSize);
  fit();
  return true;
}

// The widget takes the label's size, so anchoring and hit tests match the visible text. Needed
// after a change of string or font size.
void Text::fit() {
  if (label_) setContentSize(label_->getContentSize());
}

Text* Text::create() { return createWithInit<Text>(); }

void Text::setString(const std::string& text) {
  if (!label_) {
    // Kept so that getString still returns what was set when there is no label.
    text_ = text;
    return;
  }
  label_->setString(text);
  fit();
}

const std::string& Text::getString() const { return label_ ? label_->getString() : text_; }
void Text::setTextColor(const Color3B& c) {
  if (label_) label_->setColor(c);
}

void Text::setFontSize(float size) {
  if (!label_) return;
  label_->setBMFontSize(size);
  fit();
}

void Text::setTextHorizontalAlignment(int a) {
  if (label_)
    label_->setAlignment(a == 0 ? TextHAlignment::LEFT : a == 2 ? TextHAlignment::RIGHT : TextHAlignment::CENTER);
}

void Text::dumpFields(JsonWriter& w) const {
  Widget::dumpFields(w);
  w.field("text", getString());
}

// --- TextAtlas --------------------------------------------------------------------------

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                             const std::string& startChar) {
  return createWithInit<TextAtlas>(text, charMapFile, itemWidth, itemHeight, startChar);
}

TextAtlas* TextAtlas::create() { return createWithInit<TextAtlas>(); }

bool TextAtlas::init(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startChar) {
  // The empty test has to come before startChar[0] is used below.
  if (!Widget::init() || startChar.empty()) return false;
  // The cast through unsigned char keeps a byte above 127 from turning into a negative code.
  label_ = LabelAtlas::create(text, charMapFile, itemWidth, itemHeight, static_cast<unsigned char>(startChar[0]));
  if (!label_) return false;
  label_->setAnchorPoint(Vec2(0, 0));
  addChild(label_);
  setContentSize(label_->getContentSize());
  return true;
}

void TextAtlas::setString(const std::string& text) {
  if (!label_) {
    text_ = text;
    return;
  }
  label_->setString(text);
  setContentSize(label_->getContentSize());
}

const std::string& TextAtlas::getString() const { return label_ ? label_->getString() : text_; }

void TextAtlas::dumpFields(JsonWriter& w) const {
  Widget::dumpFields(w);
  w.field("text", getString());
}

// --- Layout -----------------------------------------------------------------------------

Layout* Layout::create() { return createWithInit<Layout>(); }

bool Layout::init() {
  if (!Widget::init()) return false;
  setAnchorPoint(Vec2(0, 0));
  // Run at draw time, in the frame's order: everything submitted between them is clipped.
  clipBegin_.func = [this] { Renderer::getInstance()->pushClip(clipTransform_, getContentSize()); };
  clipEnd_.func = [] { Renderer::getInstance()->popClip(); };
  return true;
}

// Wraps the panel and everything below it in a begin and an end command. The three steps must stay
// in this order, and both commands must be submitted or neither, or the clip stack loses its
// balance.
void Layout::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!clipping_ || !isVisible()) {
    Widget::visit(renderer, parentTransform, parentFlags);
    return;
  }
  // Worked out here because the clip needs this node's full transform before Widget::visit runs.
  clipTransform_ = parentTransform * getNodeToParentTransform();
  clipBegin_.init(getGlobalZOrder());
  renderer.addCommand(&clipBegin_);
  Widget::visit(renderer, parentTransform, parentFlags);
  clipEnd_.init(getGlobalZOrder());
  renderer.addCommand(&clipEnd_);
}

void Layout::setBackGroundColor(const Color4B& c) {
  hasColour_ = true;
  colour_ = c;
  refreshColourQuad();
}

bool Layout::setBackGroundImage(const std::string& image, TextureResType type) {
  Sprite* s = loadSprite(image, type);
  if (!s) return false;
  if (background_) removeChild(background_, true);
  background_ = s;
  s->setAnchorPoint(Vec2(0, 0));
  // Far below the default order, so the picture stays behind ordinary children.
  addChild(s, -100);
  const Size& size = getContentSize();
  // A panel without a size leaves the picture at its own size for now; a later setContentSize
  // stretches it.
  if (size.width > 0 && size.height > 0) s->setContentSize(size);
  return true;
}

void Layout::setContentSize(const Size& s) {
  Widget::setContentSize(s);
  if (background_) background_->setContentSize(s);
  refreshColourQuad();
}

void Layout::refreshColourQuad() {
  const Size& s = getContentSize();
  quad::setRect(quad_, 0, 0, s.width, s.height);
  quad::setColor(quad_, colour_);
}

// Draws only the colour; the background picture is a child and draws itself.
void Layout::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
  if (!hasColour_ || colour_.a == 0) return;
  Color4B c = colour_;
  // Worked out on a copy, so colour_ keeps its full alpha and the fade does not add up from frame
  // to frame. Alpha 200 at opacity 128 gives 200 * 128 / 255 = 100.
  c.a = static_cast<uint8_t>(unsigned(c.a) * getDisplayedOpacity() / 255);
  quad::setColor(quad_, c);
  // Blending is turned off for an opaque result. The quad and the command are members because the
  // renderer gets pointers to them.
  command_.initQuads(getGlobalZOrder(), nullptr, c.a == 255 ? BlendFunc::DISABLE : BlendFunc::ALPHA_NON_PREMULTIPLIED,
                     &quad_, 1, transform);
  renderer.addCommand(&command_);
}

// --- PageView ---------------------------------------------------------------------------

PageView* PageView::create() { return createWithInit<PageView>(); }

bool PageView::init() {
  if (!Layout::init()) return false;
  touchEnabled_ = true;
  setClippingEnabled(true);
  // The pages hang on this one node, so scrolling moves a single position and the pages keep
  // theirs.
  inner_ = Node::create();
  addChild(inner_);
  scheduleUpdate();
  return true;
}

// Puts page i at x = i * width. With a width of 320 and page 2 current, the strip rests at -640.
void PageView::layoutPages() {
  const Size& s = getContentSize();
  for (size_t i = 0; i < pages_.size(); ++i) {
    Widget* p = pages_[i];
    p->setAnchorPoint(Vec2(0, 0));
    p->setPosition(Vec2(float(i) * s.width, 0));
    // A page made without a size fills the view.
    if (p->getContentSize().width <= 0 && p->getContentSize().height <= 0) p->setContentSize(s);
  }
  // A strip that is being dragged or scrolled is left alone, or it would jump under the finger.
  if (!scrolling_ && !dragging_) inner_->setPositionX(-float(current_) * s.width);
}

void PageView::setContentSize(const Size& s) {
  Layout::setContentSize(s);
  // Sizes can be set before init has made the strip, so it is tested first.
  if (inner_) layoutPages();
}

void PageView::addPage(Widget* page) { insertPage(page, int(pages_.size())); }

void PageView::insertPage(Widget* page, int index) {
  // A null page, or one already in the view, is ignored.
  if (!page || pages_.contains(page)) return;
  // An index below 0 inserts at the front and one past the end appends.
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
  // Removing the last of three pages while it is current moves the index from 2 to 1; with no
  // pages left it is 0. The page callback is not called for this.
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

// The index is stored before the callback runs, so the callback reads the new page. Setting the
// same page again stays silent.
void PageView::changeCurrent(int index) {
  if (index == current_) return;
  current_ = index;
  if (pageCallback_) {
    RefPtr<PageView> keep(this);
    auto cb = pageCallback_;
    cb(this, EventType::TURNING);
  }
}

// Starts from wherever the strip is now, so it can take over after a drag or in the middle of
// another scroll.
void PageView::startScroll() {
  scrollFrom_ = inner_->getPositionX();
  scrollTo_ = -float(current_) * getContentSize().width;
  scrollElapsed_ = 0;
  scrolling_ = scrollFrom_ != scrollTo_;
  // With no distance or no time to scroll, the strip is put in place at once. This also keeps
  // update from dividing by a zero scrollTime_.
  if (!scrolling_ || scrollTime_ <= 0) {
    scrolling_ = false;
    inner_->setPositionX(scrollTo_);
  }
}

// The page counts as current, and the callback runs, when the scroll begins and not when it
// arrives.
void PageView::scrollToPage(int index) {
  if (pages_.empty()) return;
  changeCurrent(std::clamp(index, 0, int(pages_.size()) - 1));
  startScroll();
}

void PageView::setCurrentPageIndex(int index) {
  if (pages_.empty()) return;
  changeCurrent(std::clamp(index, 0, int(pages_.size()) - 1));
  // Stops a running scroll, which would otherwise pull the strip away again on the next update.
  scrolling_ = false;
  inner_->setPositionX(-float(current_) * getContentSize().width);
}

void PageView::update(float dt) {
  if (!scrolling_) return;
  scrollElapsed_ += dt;
  float t = std::min(1.f, scrollElapsed_ / scrollTime_);
  // Halfway through the time, t = 0.5 gives 1 - 0.25 = 0.75, so a scroll from 0 to -320 is already
  // at -240.
  float eased = 1 - (1 - t) * (1 - t);  // decelerates into the page
  inner_->setPositionX(scrollFrom_ + (scrollTo_ - scrollFrom_) * eased);
  if (t >= 1) scrolling_ = false;
}

bool PageView::onTouchBegan(Touch* touch) {
  // The base class decides whether the touch is taken; a declined touch must not start a drag.
  if (!Widget::onTouchBegan(touch)) return false;
  dragging_ = true;
  // A touch catches a moving strip where it is, and the drag goes on from there.
  scrolling_ = false;
  dragStartX_ = touch->getLocation().x;
  innerStartX_ = inner_->getPositionX();
  return true;
}

void PageView::onTouchMoved(Touch* touch) {
  Widget::onTouchMoved(touch);
  if (!dragging_) return;
  // Measured from the start of the touch instead of summed up move by move, so rounding errors do
  // not build up.
  inner_->setPositionX(innerStartX_ + touch->getLocation().x - dragStartX_);
}

void PageView::onTouchEnded(Touch* touch) {
  Widget::onTouchEnded(touch);
  if (!dragging_) return;
  dragging_ = false;
  const float width = getContentSize().width;
  // Distance from the current page's resting place. With width 320 and page 1 current, that place
  // is -320; a strip at -420 gives -100, a pull to the left.
  const float dragged = inner_->getPositionX() + float(current_) * width;  // > 0: pulled right
  int target = current_;
  // A drag turns one page at most, however long it is. With a threshold_ of 0.25 and width 320 it
  // has to exceed 80, so the -100 above leads to page 2.
  if (width > 0 && std::fabs(dragged) > width * threshold_) target += dragged < 0 ? 1 : -1;
  // At the first or last page the clamp brings the target back to the current page, so the strip
  // just returns.
  if (!pages_.empty()) changeCurrent(std::clamp(target, 0, int(pages_.size()) - 1));
  startScroll();
}

void PageView::onTouchCancelled(Touch* touch) {
  Widget::onTouchCancelled(touch);
  if (!dragging_) return;
  dragging_ = false;
  // A cancelled drag does not turn the page, whatever its length; the strip scrolls back to the
  // current one.
  startScroll();
}

void PageView::dumpFields(JsonWriter& w) const {
  Widget::dumpFields(w);
  w.field("page", current_);
  w.field("pages", static_cast<int>(pages_.size()));
}

}  // namespace qe::ui
