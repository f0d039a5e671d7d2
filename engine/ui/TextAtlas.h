#pragma once
// A label of equal character cells (see LabelAtlas).
#include <string>

#include "engine/ui/WidgetBase.h"

namespace qe {
class LabelAtlas;
}  // namespace qe

namespace qe::ui {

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

}  // namespace qe::ui
