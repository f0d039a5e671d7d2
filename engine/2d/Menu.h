#pragma once
// Menus of tappable items. An item is selected while a touch that began on it stays on
// it and is activated when that touch ends on it; a touch that began elsewhere does
// nothing. The menu claims and swallows the touches that begin on an enabled item, so
// what lies below gets only the others.
#include <functional>
#include <string>

#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"

namespace qe {

class EventListenerTouchOneByOne;
class Touch;
class Sprite;
class SpriteFrame;

using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
 public:
  static MenuItem* create(const MenuCallback& callback = nullptr);
  MenuItem() = default;
  using Node::init;  // keep the base's init visible beside this overload
  bool init(const MenuCallback& callback);

  // Runs the callback with this item as the sender (enabled items only).
  virtual void activate();
  virtual void selected();
  virtual void unselected();
  bool isSelected() const { return selected_; }
  virtual void setEnabled(bool e);
  bool isEnabled() const { return enabled_; }
  void setCallback(const MenuCallback& cb) { callback_ = cb; }
  // Area that takes touches, in the parent's (the menu's) space.
  virtual Rect rect() const { return getBoundingBox(); }

  void dumpFields(JsonWriter& w) const override;

 protected:
  MenuCallback callback_;
  bool enabled_ = true, selected_ = false;
};

// Shows one of three images (usually sprites): normal, selected, disabled. Missing
// selected or disabled images fall back to the normal one.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                const MenuCallback& callback = nullptr);
  MenuItemSprite() = default;
  bool init(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selectedImage_; }
  Node* getDisabledImage() const { return disabled_; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool e) override;

  // The image on show.
  Node* getVisibleImage() const;
  void dumpFields(JsonWriter& w) const override;

 protected:
  void updateImages();
  void swapImage(Node*& slot, Node* image, int z);
  Node* normal_ = nullptr;
  Node* selectedImage_ = nullptr;
  Node* disabled_ = nullptr;
};

// A sprite item made from picture files. Null when the normal picture cannot be loaded.
class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               const MenuCallback& callback);
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               const std::string& disabledFile = "", const MenuCallback& callback = nullptr);
  MenuItemImage() = default;
  bool init(const std::string& normalFile, const std::string& selectedFile, const std::string& disabledFile,
            const MenuCallback& callback);
  void setNormalSpriteFrame(SpriteFrame* frame);
  void setSelectedSpriteFrame(SpriteFrame* frame);
  void setDisabledSpriteFrame(SpriteFrame* frame);
};

// An item showing a text node (a label); it turns grey when disabled and grows while selected.
class MenuItemLabel : public MenuItem {
 public:
  static MenuItemLabel* create(Node* label, const MenuCallback& callback = nullptr);
  MenuItemLabel() = default;
  bool init(Node* label, const MenuCallback& callback);
  Node* getLabel() const { return label_; }
  void setLabel(Node* label);
  void setDisabledColor(const Color3B& c) { disabledColour_ = c; }
  void selected() override;
  void unselected() override;
  void setEnabled(bool e) override;
  void dumpFields(JsonWriter& w) const override;

 private:
  Node* label_ = nullptr;
  Color3B colour_, disabledColour_{126, 126, 126};
  float baseScale_ = 1;
};

class Menu : public Layer {
 public:
  // Items may be null (skipped), so create(a, b) with a failed item still builds.
  template <class... Items>
  static Menu* create(Items*... items) {
    Vector<MenuItem*> v;
    (pushIfSet(v, items), ...);
    return createWithArray(v);
  }
  static Menu* createWithArray(const Vector<MenuItem*>& items);
  static Menu* createWithItem(MenuItem* item);
  Menu() = default;
  ~Menu() override;
  bool init() override;
  bool initWithArray(const Vector<MenuItem*>& items);
  bool init(const Vector<MenuItem*>& items) { return initWithArray(items); }

  using Layer::addChild;
  void removeChild(Node* child, bool cleanup = true) override;

  // A row centred on the menu's origin, neighbours `padding` apart (scaled widths).
  void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
  void alignItemsHorizontallyWithPadding(float padding);
  void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
  void alignItemsVerticallyWithPadding(float padding);

  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  MenuItem* getSelectedItem() const { return selected_; }

  // The touch handling, public so tests and hosts can drive a menu directly.
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled(Touch* touch);

  void onEnter() override;
  void onExit() override;

 private:
  static void pushIfSet(Vector<MenuItem*>& v, MenuItem* item) { if (item) v.pushBack(item); }
  MenuItem* itemForTouch(Touch* touch) const;
  bool shownOnScreen() const;
  MenuItem* selected_ = nullptr;
  bool tracking_ = false;
  bool enabled_ = true;
  EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace qe
