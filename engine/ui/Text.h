#pragma once
// A label of a bitmap font.
#include <string>

#include "engine/ui/WidgetBase.h"

namespace qe {
class Label;
}  // namespace qe

namespace qe::ui {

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

}  // namespace qe::ui
