/*
 * Shows one of three pictures, chosen from the enabled and highlighted flags, with an optional
 * title label above it. Loading a picture or changing the size or a flag ends in refreshState,
 * which hides all the pictures and shows the one getShownState selects. Title settings are stored
 * in fields first, and refreshTitle builds the label from them when it is needed. Pictures and
 * label are child nodes, so replacing one removes the old child from the tree.
 */
#include "engine/ui/Button.h"

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"

namespace qe::ui {
namespace {
constexpr const char* kTag = "ui";

// A function-local static is built on the first call, so the default font can be read or set
// during static initialisation elsewhere.
std::string& defaultTitleFont() {
  static std::string font = "ui_font.fnt";
  return font;
}
}  // namespace

void Button::setDefaultTitleFont(const std::string& fntFile) { defaultTitleFont() = fntFile; }
const std::string& Button::getDefaultTitleFont() { return defaultTitleFont(); }

Button* Button::create() { return createWithInit<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
  return createWithInit<Button>(normal, pressed, disabled, type);
}

bool Button::init() {
  if (!Widget::init()) return false;
  touchEnabled_ = true;
  return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  TextureResType type) {
  return init() && loadTextures(normal, pressed, disabled, type);
}

// An empty name is a valid way to ask for no picture, so only a named file that fails to load is
// logged.
Sprite* Button::makeSprite(const std::string& file, TextureResType type) {
  Sprite* s = loadSprite(file, type);
  if (!s && !file.empty()) logOnce(LogPriority::Error, kTag, "button picture '%s' cannot be loaded", file.c_str());
  return s;
}

// The slot is a reference to the member, so the pointer to the removed child is overwritten at
// once. Depth -1 puts the picture under the title, which is added at 1.
void Button::setImage(Sprite*& slot, Sprite* image) {
  if (slot) removeChild(slot, true);
  slot = image;
  if (image) {
    image->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(image, -1);
  }
}

bool Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
  // Only the normal picture decides the result; a failed pressed or disabled picture leaves its
  // slot null and getShownState falls back to normal.
  if (!loadTextureNormal(normal, type)) return false;
  loadTexturePressed(pressed, type);
  loadTextureDisabled(disabled, type);
  return true;
}

bool Button::loadTextureNormal(const std::string& file, TextureResType type) {
  Sprite* s = makeSprite(file, type);
  // A picture that cannot be loaded leaves none (not the old one, which would show a state
  // the button is no longer in); the button keeps its size, so it still takes its taps.
  setImage(normal_, s);
  normalName_ = s ? file : "";
  if (s) setContentSize(s->getContentSize());
  // Covers a failed load, where setContentSize was not called and so did no refresh.
  refreshState();
  refreshTitle();
  return s != nullptr;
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

const char* Button::getShownState() const {
  if (!enabled_) return disabled_ ? "disabled" : "normal";
  if (highlighted_ && pressed_) return "pressed";
  return "normal";
}

void Button::refreshState() {
  const Size s = getContentSize();
  const std::string shown = getShownState();
  // Reset all three first, so the scale of an earlier press and the previously shown picture do
  // not linger.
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
  if (titleLabel_ && size > 0) titleLabel_->setBMFontSize(size);
}

void Button::setTitleFontName(const std::string& fntFile) {
  if (fntFile == titleFont_) return;
  titleFont_ = fntFile;
  // The label is rebuilt with the new font; colour and size survive because refreshTitle applies
  // the stored values.
  if (titleLabel_) {
    removeChild(titleLabel_, true);
    titleLabel_ = nullptr;
  }
  refreshTitle();
}

void Button::refreshTitle() {
  // An untitled button gets no label; once one exists, an empty title goes through to setString
  // and clears the text.
  if (title_.empty() && !titleLabel_) return;
  if (!titleLabel_) {
    const std::string& font = titleFont_.empty() ? defaultTitleFont() : titleFont_;
    titleLabel_ = Label::createWithBMFont(font, title_, TextHAlignment::CENTER);
    if (!titleLabel_) return;  // logged by the label; the text is still kept
    titleLabel_->setColor(titleColour_);
    if (titleSize_ > 0) titleLabel_->setBMFontSize(titleSize_);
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

}  // namespace qe::ui
