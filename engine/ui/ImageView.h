#pragma once
// A picture that fills the widget (stretched when the content size is set).
#include <string>

#include "engine/ui/WidgetBase.h"

namespace qe::ui {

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

}  // namespace qe::ui
