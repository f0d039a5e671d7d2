/*
 * Keeps one sprite child sized to the widget: loading a picture sets the widget to the picture's
 * size, and setting a size later stretches the sprite.
 */
#include "engine/ui/ImageView.h"

#include "engine/2d/Sprite.h"
#include "engine/base/JsonWriter.h"

namespace qe::ui {

ImageView* ImageView::create() { return createWithInit<ImageView>(); }

ImageView* ImageView::create(const std::string& image, TextureResType type) {
  return createWithInit<ImageView>(image, type);
}

bool ImageView::init() { return Widget::init(); }

bool ImageView::init(const std::string& image, TextureResType type) { return init() && loadTexture(image, type); }

bool ImageView::loadTexture(const std::string& image, TextureResType type) {
  Sprite* s = loadSprite(image, type);
  // Returning before the old sprite is removed keeps the current picture when a load fails.
  if (!s) return false;
  if (sprite_) removeChild(sprite_, true);
  sprite_ = s;
  image_ = image;
  s->setAnchorPoint(Vec2(0, 0));
  addChild(s, -1);
  // The base version is enough, as the new sprite already has this size.
  Widget::setContentSize(s->getContentSize());
  return true;
}

void ImageView::setContentSize(const Size& s) {
  Widget::setContentSize(s);
  if (sprite_) sprite_->setContentSize(s);
}

void ImageView::dumpFields(JsonWriter& w) const {
  Widget::dumpFields(w);
  w.field("image", image_);
}

}  // namespace qe::ui
