#pragma once
// UI widgets: the pieces layout files are made of. A widget with touches enabled claims
// a touch that begins inside its content box (and swallows it, by default), reports the
// touch's phases to its touch-event callback and calls its click callback when the touch
// ends inside. A touch that ends outside is reported as cancelled.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Vector.h"
#include "engine/render/RenderCommand.h"
#include "engine/scene/Node.h"

namespace qe {
class EventListenerTouchOneByOne;
class Label;
class LabelAtlas;
class Sprite;
class Touch;
}  // namespace qe

namespace qe::ui {

// Numbers as the game's callbacks receive them.
enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
// Where a picture comes from: a file, or a sprite frame of a loaded atlas.
enum class TextureResType { LOCAL = 0, PLIST = 1 };

class Widget : public Node {
 public:
  using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
  using ccWidgetClickCallback = std::function<void(Ref*)>;

  static Widget* create();
  Widget() = default;
  ~Widget() override;
  bool init() override;

  void addTouchEventListener(const ccWidgetTouchCallback& cb) { touchCallback_ = cb; }
  void addClickEventListener(const ccWidgetClickCallback& cb) { clickCallback_ = cb; }

  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  // A disabled widget takes no touches (and buttons show their disabled picture).
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setSwallowTouches(bool s);
  bool isSwallowTouches() const { return swallow_; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h);
  // True when the world point lies in the content box.
  virtual bool hitTest(const Vec2& worldPoint) const;
  // True when no clipping container above hides the world point.
  bool isClippingParentContainsPoint(const Vec2& worldPoint) const;

  // The touch handling, public so tests can drive it without a dispatcher.
  virtual bool onTouchBegan(Touch* touch);
  virtual void onTouchMoved(Touch* touch);
  virtual void onTouchEnded(Touch* touch);
  virtual void onTouchCancelled(Touch* touch);

  void onEnter() override;
  void onExit() override;
  void dumpFields(JsonWriter& w) const override;

 protected:
  void report(TouchEventType type);
  bool shownOnScreen() const;
  void syncListener();
  ccWidgetTouchCallback touchCallback_;
  ccWidgetClickCallback clickCallback_;
  bool touchEnabled_ = false, enabled_ = true, swallow_ = true, highlighted_ = false;
  EventListenerTouchOneByOne* listener_ = nullptr;
};

// A picture that fills the widget (stretched when the content size is set).
class ImageView : public Widget {
 public:
  static ImageView* create();
  // Null when the picture cannot be loaded.
  static ImageView* create(const std::string& image, TextureResType type = TextureResType::LOCAL);
  ImageView() = default;
  bool init() override;
  bool init(const std::string& image, TextureResType type);
  bool loadTexture(const std::string& image, TextureResType type = TextureResType::LOCAL);
  void setContentSize(const Size& s) override;
  Sprite* getRenderer() const { return sprite_; }
  void dumpFields(JsonWriter& w) const override;

 private:
  Sprite* sprite_ = nullptr;
  std::string image_;
};

class Button : public Widget {
 public:
  static Button* create();
  // Empty names mean "use the normal picture". Null when the normal picture cannot be loaded.
  static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "",
                        TextureResType type = TextureResType::LOCAL);
  Button() = default;
  bool init() override;
  bool init(const std::string& normal, const std::string& pressed, const std::string& disabled, TextureResType type);

  bool loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                    TextureResType type = TextureResType::LOCAL);
  bool loadTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
  bool loadTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
  bool loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);

  // The title is drawn with a bitmap font: the button's own, else the default one.
  void setTitleText(const std::string& text);
  const std::string& getTitleText() const { return title_; }
  void setTitleColor(const Color3B& c);
  Color3B getTitleColor() const { return titleColour_; }
  void setTitleFontSize(float size);
  float getTitleFontSize() const { return titleSize_; }
  void setTitleFontName(const std::string& fntFile);
  const std::string& getTitleFontName() const { return titleFont_; }
  Label* getTitleRenderer() const { return titleLabel_; }
  // The font of titles whose button names none (our generated UI font by default).
  static void setDefaultTitleFont(const std::string& fntFile);
  static const std::string& getDefaultTitleFont();

  void setEnabled(bool enabled) override;
  void setHighlighted(bool h) override;
  // Pictures and title stay centred in the new box.
  void setContentSize(const Size& s) override;
  // Which picture shows: "normal", "pressed" or "disabled".
  const char* getShownState() const;

  void dumpFields(JsonWriter& w) const override;

 private:
  Sprite* makeSprite(const std::string& file, TextureResType type);
  void setImage(Sprite*& slot, Sprite* image);
  void refreshState();
  void refreshTitle();
  Sprite* normal_ = nullptr;
  Sprite* pressed_ = nullptr;
  Sprite* disabled_ = nullptr;
  std::string normalName_;
  Label* titleLabel_ = nullptr;
  std::string title_, titleFont_;
  Color3B titleColour_;
  float titleSize_ = 0;  // 0: the font's own size
};

// A label of a bitmap font.
class Text : public Widget {
 public:
  // Null when the font cannot be loaded.
  static Text* create(const std::string& text, const std::string& fntFile, float fontSize = 0);
  // Without a font: keeps its text and draws nothing (a layout's stand-in for a damaged font).
  static Text* create();
  Text() = default;
  using Widget::init;  // keep the base's init visible beside this overload
  bool init(const std::string& text, const std::string& fntFile, float fontSize);
  void setString(const std::string& text);
  const std::string& getString() const;
  void setTextColor(const Color3B& c);
  void setFontSize(float size);
  // 0 left, 1 centre, 2 right (lines of a multi-line text).
  void setTextHorizontalAlignment(int a);
  Label* getVirtualRenderer() const { return label_; }
  void dumpFields(JsonWriter& w) const override;

 private:
  void fit();
  Label* label_ = nullptr;
  std::string text_;  // the text while there is no label
};

// A label of equal character cells (see LabelAtlas).
class TextAtlas : public Widget {
 public:
  // Null when the character map cannot be loaded.
  static TextAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                           const std::string& startChar);
  // Without a character map: keeps its text and draws nothing.
  static TextAtlas* create();
  TextAtlas() = default;
  using Widget::init;  // keep the base's init visible beside this overload
  bool init(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
            const std::string& startChar);
  void setString(const std::string& text);
  const std::string& getString() const;
  LabelAtlas* getVirtualRenderer() const { return label_; }
  void dumpFields(JsonWriter& w) const override;

 private:
  LabelAtlas* label_ = nullptr;
  std::string text_;  // the text while there is no label
};

// A container with an optional background colour and picture. A clipping container
// shows its children only inside its content box (an axis-aligned screen box), and
// children outside that box take no touches. Children with a global z-order of their own
// are drawn outside the clip.
class Layout : public Widget {
 public:
  static Layout* create();
  Layout() = default;
  bool init() override;
  void setClippingEnabled(bool clip) { clipping_ = clip; }
  bool isClippingEnabled() const { return clipping_; }
  void setBackGroundColor(const Color4B& c);
  void removeBackGroundColor() { hasColour_ = false; }
  // Stretched over the content box; false when the picture cannot be loaded.
  bool setBackGroundImage(const std::string& image, TextureResType type = TextureResType::LOCAL);
  void setContentSize(const Size& s) override;
  void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

 private:
  void refreshColourQuad();
  bool clipping_ = false;
  Mat4 clipTransform_;
  CustomCommand clipBegin_, clipEnd_;
  bool hasColour_ = false;
  Color4B colour_;
  Sprite* background_ = nullptr;
  V3F_C4B_T2F_Quad quad_{};
  TrianglesCommand command_;
};
using Panel = Layout;

// Pages side by side, one shown at a time (the view clips to its box); dragging turns
// pages, scrollToPage slides.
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
