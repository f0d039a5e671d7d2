/*
 * Builds touch menus: items that hold a callback and a selected/enabled state, and a layer that
 * turns touches into selection and activation. The menu registers one touch listener while it is
 * on stage; a claimed touch sets tracking_, moves selected_ from item to item, and on release runs
 * the callback of the item under the finger. Items react through selected(), unselected() and
 * setEnabled(), which the sprite kind answers by switching images and the label kind by scaling or
 * recolouring. The pointers to images, labels and the selected item are plain ones, so they have
 * to be cleared or replaced when the child is removed.
 */
#include "engine/2d/Menu.h"

#include "engine/2d/Sprite.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/SceneManager.h"

namespace qe {

// --- MenuItem ---------------------------------------------------------------------------

MenuItem* MenuItem::create(const MenuCallback& callback) { return createWithInit<MenuItem>(callback); }

bool MenuItem::init(const MenuCallback& callback) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  callback_ = callback;
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may replace the scene or remove this item; keep it alive meanwhile.
  RefPtr<MenuItem> keep(this);
  // Runs a copy, because the callback may call setCallback() on this item and so destroy the
  // function object that is still executing.
  MenuCallback cb = callback_;
  cb(this);
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
void MenuItem::setEnabled(bool e) { enabled_ = e; }

void MenuItem::dumpFields(JsonWriter& w) const {
  w.field("enabled", enabled_);
  if (selected_) w.field("selected", true);
}

// --- MenuItemSprite ---------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
  return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
  return createWithInit<MenuItemSprite>(normal, selected, disabled, callback);
}

// Only the normal image is required. The other two may be null, and getVisibleImage() then falls
// back to the normal one.
bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
  if (!normal) return false;
  if (!MenuItem::init(callback)) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

// Replaces the child held in one slot. Setting the same node again returns early; otherwise the
// image would be removed with cleanup and then added back. A null image just empties the slot.
void MenuItemSprite::swapImage(Node*& slot, Node* image, int z) {
  if (slot == image) return;
  if (slot) removeChild(slot, true);
  slot = image;
  if (image) {
    // With a zero anchor and position, the image's lower left corner lies on the item's origin, so
    // it fills the content box.
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(Vec2(0, 0));
    addChild(image, z);
  }
  // The new image may belong to a state that is not current and would otherwise show on top of the
  // right one.
  updateImages();
}

// Null is ignored, so an item that has been initialised keeps a normal image to fall back on. The
// touch area follows this image alone: a larger selected or disabled image does not widen it.
void MenuItemSprite::setNormalImage(Node* image) {
  if (!image) return;
  swapImage(normal_, image, 0);
  setContentSize(image->getContentSize());
}
void MenuItemSprite::setSelectedImage(Node* image) { swapImage(selectedImage_, image, 0); }
void MenuItemSprite::setDisabledImage(Node* image) { swapImage(disabled_, image, 0); }

// A disabled item never shows its selected image: with enabled_ false, selected_ true and no
// disabled image, the normal one is returned.
Node* MenuItemSprite::getVisibleImage() const {
  if (!enabled_ && disabled_) return disabled_;
  if (enabled_ && selected_ && selectedImage_) return selectedImage_;
  return normal_;
}

void MenuItemSprite::updateImages() {
  Node* shown = getVisibleImage();
  for (Node* n : {normal_, selectedImage_, disabled_})
    if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  updateImages();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImages();
}

void MenuItemSprite::setEnabled(bool e) {
  MenuItem::setEnabled(e);
  updateImages();
}

void MenuItemSprite::dumpFields(JsonWriter& w) const {
  MenuItem::dumpFields(w);
  if (auto* s = dynamic_cast<Sprite*>(normal_)) {
    w.key("normal").beginObject();
    s->dumpFields(w);
    w.endObject();
  }
}

// --- MenuItemImage ----------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const MenuCallback& callback) {
  return create(normalFile, selectedFile, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, const MenuCallback& callback) {
  return createWithInit<MenuItemImage>(normalFile, selectedFile, disabledFile, callback);
}

// An empty name means no picture for that state. A null sprite for the selected or disabled state
// does not fail the item; only the normal one does.
bool MenuItemImage::init(const std::string& normalFile, const std::string& selectedFile,
                         const std::string& disabledFile, const MenuCallback& callback) {
  Sprite* normal = Sprite::create(normalFile);
  if (!normal) return false;
  Sprite* sel = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
  Sprite* dis = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
  return MenuItemSprite::init(normal, sel, dis, callback);
}

// When no sprite can be made from the frame, the present image stays, so these three setters
// cannot be used to clear a slot.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
  if (Sprite* s = Sprite::createWithSpriteFrame(frame)) setNormalImage(s);
}
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
  if (Sprite* s = Sprite::createWithSpriteFrame(frame)) setSelectedImage(s);
}
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
  if (Sprite* s = Sprite::createWithSpriteFrame(frame)) setDisabledImage(s);
}

// --- MenuItemLabel ----------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
  return createWithInit<MenuItemLabel>(label, callback);
}

bool MenuItemLabel::init(Node* label, const MenuCallback& callback) {
  if (!label || !MenuItem::init(callback)) return false;
  setLabel(label);
  return true;
}

void MenuItemLabel::setLabel(Node* label) {
  if (label_) removeChild(label_, true);
  label_ = label;
  if (!label) return;
  label->setAnchorPoint(Vec2(0, 0));
  label->setPosition(Vec2(0, 0));
  addChild(label);
  // Remembered so that setEnabled(true) can undo the disabled colour.
  colour_ = label->getColor();
  setContentSize(label->getContentSize());
}

void MenuItemLabel::selected() {
  if (!enabled_) return;
  MenuItem::selected();
  // Calls must alternate with unselected(): a second one in a row would take the enlarged scale as
  // the base, going 1, 1.2, 1.44. Menu keeps to this by skipping moves that stay on the same item.
  baseScale_ = getScale();
  setScale(baseScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
  // Without a matching selected(), baseScale_ is not current and would overwrite the item's scale.
  // There is no enabled_ test, so an item disabled while pressed still shrinks back.
  if (!selected_) return;
  MenuItem::unselected();
  setScale(baseScale_);
}

void MenuItemLabel::setEnabled(bool e) {
  // Compares with the old enabled_, so this must run before the base stores the new value.
  if (enabled_ != e && label_) label_->setColor(e ? colour_ : disabledColour_);
  MenuItem::setEnabled(e);
}

void MenuItemLabel::dumpFields(JsonWriter& w) const {
  MenuItem::dumpFields(w);
  // The label dumps its own text as a child; name it here too so a dump line reads alone.
  (void)label_;
}

// --- Menu -------------------------------------------------------------------------------

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) { return createWithInit<Menu>(items); }

Menu* Menu::createWithItem(MenuItem* item) {
  Vector<MenuItem*> v;
  if (item) v.pushBack(item);
  return createWithArray(v);
}

// The listener's functions capture this menu, so it is unregistered before the menu goes. The
// release pairs with the retain in onEnter().
Menu::~Menu() {
  if (listener_) {
    if (auto* d = SceneManager::getInstance()->getEventDispatcher()) d->removeEventListener(listener_);
    listener_->release();
  }
}

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  Size visible = SceneManager::getInstance()->getVisibleSize();
  Vec2 origin = SceneManager::getInstance()->getVisibleOrigin();
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(visible);
  // Items are placed around the middle of the screen unless the menu is moved.
  setPosition(origin + Vec2(visible.width / 2, visible.height / 2));
  // Rising z keeps the array's order for drawing, and itemForTouch() searches backwards, so where
  // items overlap the later one takes the touch.
  int z = 0;
  for (MenuItem* item : items) addChild(item, z++);
  return true;
}

// Dropping tracking_ as well makes the rest of that touch do nothing and leaves the menu free to
// claim a new one.
void Menu::removeChild(Node* child, bool cleanup) {
  if (child == selected_) {
    selected_ = nullptr;
    tracking_ = false;
  }
  Layer::removeChild(child, cleanup);
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
  // Starting at -padding leaves one gap fewer than there are items. Widths 100 and 50 with padding
  // 5 give 155, so x starts at -77.5 and the centres land at -27.5 and 52.5. Placing by centre
  // relies on the middle anchor set in MenuItem::init().
  float width = -padding;
  for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
  float x = -width / 2;
  for (Node* c : getChildren()) {
    float w = c->getContentSize().width * c->getScaleX();
    c->setPosition(Vec2(x + w / 2, 0));
    x += w + padding;
  }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
  float height = -padding;
  for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
  // The first child goes on top and y runs downwards: heights 40 and 20 with padding 5 give 65 in
  // all and centres at 12.5 and -22.5.
  float y = height / 2;
  for (Node* c : getChildren()) {
    float h = c->getContentSize().height * c->getScaleY();
    c->setPosition(Vec2(0, y - h / 2));
    y -= h + padding;
  }
}

// A hidden ancestor hides the menu too, though its own flag is still set, so the whole parent
// chain is checked.
bool Menu::shownOnScreen() const {
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
  Vec2 p = convertToNodeSpace(touch->getLocation());
  // Topmost first: children are kept in drawing order.
  const auto& children = getChildren();
  for (size_t i = children.size(); i-- > 0;) {
    auto* item = dynamic_cast<MenuItem*>(children[i]);
    if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(p)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
  // A second finger is refused while one is tracked. The menu's enabled_ is tested only here, so
  // disabling the menu does not stop a touch already claimed.
  if (tracking_ || !enabled_ || !shownOnScreen()) return false;
  MenuItem* item = itemForTouch(touch);
  if (!item) return false;
  selected_ = item;
  tracking_ = true;
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!tracking_) return;
  // Null when the finger is off all items, which just unselects. Sliding onto another item selects
  // that one, and a release there activates it.
  MenuItem* item = itemForTouch(touch);
  if (item == selected_) return;
  if (selected_) selected_->unselected();
  selected_ = item;
  if (selected_) selected_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
  if (!tracking_) return;
  // The state is cleared before any callback runs, so a callback that removes items or leaves the
  // scene finds no touch in progress.
  tracking_ = false;
  MenuItem* item = selected_;
  selected_ = nullptr;
  if (!item) return;
  // The callback may drop the last other reference to the menu while this method is still running.
  RefPtr<Menu> keep(this);
  item->unselected();
  // The release point is tested again, since it may differ from the last move.
  if (itemForTouch(touch) == item) item->activate();
}

void Menu::onTouchCancelled(Touch*) {
  if (!tracking_) return;
  tracking_ = false;
  if (selected_) selected_->unselected();
  selected_ = nullptr;
}

void Menu::onEnter() {
  Layer::onEnter();
  auto* dispatcher = SceneManager::getInstance()->getEventDispatcher();
  if (!dispatcher) return;
  // Made once and reused each time the menu enters; the retain keeps it alive while it is
  // unregistered.
  if (!listener_) {
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
  }
  if (!listener_->isRegistered()) dispatcher->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
  // Otherwise the item would stay selected and tracking_ would stay true, making onTouchBegan()
  // refuse touches after the menu enters again.
  if (tracking_) onTouchCancelled(nullptr);
  if (listener_ && listener_->isRegistered())
    if (auto* d = SceneManager::getInstance()->getEventDispatcher()) d->removeEventListener(listener_);
  Layer::onExit();
}

}  // namespace qe
