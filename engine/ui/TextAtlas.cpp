/*
 * Shows its text through a LabelAtlas child and copies the label's content size to the widget, so
 * hit tests cover the drawn text. Without a character map there is no label, and text_ holds the
 * string for setString and getString instead.
 */
#include "engine/ui/TextAtlas.h"

#include "engine/2d/Label.h"
#include "engine/base/JsonWriter.h"

namespace qe::ui {

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                             const std::string& startChar) {
  return createWithInit<TextAtlas>(text, charMapFile, itemWidth, itemHeight, startChar);
}

TextAtlas* TextAtlas::create() { return createWithInit<TextAtlas>(); }

bool TextAtlas::init(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startChar) {
  if (!Widget::init() || startChar.empty()) return false;
  // Only the first byte of startChar counts; the unsigned cast makes a byte such as 0xE9 233
  // rather than a negative code.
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

}  // namespace qe::ui
