/*
 * Wraps a bitmap-font label in a widget whose size follows the label: changes of text or font size
 * end in fit, which copies the label's size. A widget made without a font has no label, so its
 * string is kept in text_ and getString reads it from there.
 */
#include "engine/ui/Text.h"

#include "engine/2d/Label.h"
#include "engine/base/JsonWriter.h"

namespace qe::ui {

Text* Text::create(const std::string& text, const std::string& fntFile, float fontSize) {
  return createWithInit<Text>(text, fntFile, fontSize);
}

bool Text::init(const std::string& text, const std::string& fntFile, float fontSize) {
  if (!Widget::init()) return false;
  label_ = Label::createWithBMFont(fntFile, text, TextHAlignment::CENTER);
  if (!label_) return false;
  // Lines the label's lower-left corner up with the widget's origin, so it covers the box that fit
  // sets.
  label_->setAnchorPoint(Vec2(0, 0));
  addChild(label_);
  if (fontSize > 0) label_->setBMFontSize(fontSize);
  fit();
  return true;
}

void Text::fit() {
  if (label_) setContentSize(label_->getContentSize());
}

Text* Text::create() { return createWithInit<Text>(); }

void Text::setString(const std::string& text) {
  if (!label_) {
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
  // 0 selects left, 2 right, and other values centre the text.
  if (label_)
    label_->setAlignment(a == 0 ? TextHAlignment::LEFT : a == 2 ? TextHAlignment::RIGHT : TextHAlignment::CENTER);
}

void Text::dumpFields(JsonWriter& w) const {
  Widget::dumpFields(w);
  w.field("text", getString());
}

}  // namespace qe::ui
