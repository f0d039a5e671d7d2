#pragma once
// A picture: a whole texture file, a rectangle of one, or a sprite frame of an atlas.
// Draws one quad; sprites of one texture and blend function in a row share a draw call.
#include <optional>
#include <string>

#include "engine/2d/SpriteFrame.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace qe {

class Texture2D;

class Sprite : public Node {
 public:
  // Null when the file or frame cannot be found, with a log line: the texture cache's for a
  // file (the first time that file fails), the frame cache's and our own for a frame.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithSpriteFrameName(const std::string& name);
  // An empty sprite (no texture: draws nothing until given one).
  static Sprite* create();
  Sprite() = default;

  bool init() override;
  bool initWithFile(const std::string& file);
  bool initWithFile(const std::string& file, const Rect& rect);
  bool initWithTexture(Texture2D* texture);
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
  bool initWithSpriteFrame(SpriteFrame* frame);
  bool initWithSpriteFrameName(const std::string& name);

  void setTexture(Texture2D* texture);
  // Loads through the texture cache; keeps the old texture when it cannot.
  void setTexture(const std::string& file);
  Texture2D* getTexture() const { return texture_.get(); }
  // rect in the texture's pixels (origin top-left); the content size becomes its size.
  void setTextureRect(const Rect& rect);
  void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rotated_; }

  void setSpriteFrame(SpriteFrame* frame);
  void setSpriteFrame(const std::string& name);
  // A frame holding the current texture, rectangle and offset.
  SpriteFrame* getSpriteFrame() const;
  bool isFrameDisplayed(SpriteFrame* frame) const;

  void setFlippedX(bool f);
  void setFlippedY(bool f);
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }

  // Default: the texture's (premultiplied alpha, or none for opaque pictures).
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  BlendFunc getBlendFunc() const;

  // The quad as it will be drawn, in the sprite's own space (for tests and batching).
  const V3F_C4B_T2F_Quad& getQuad() const { return quad_; }

  void setContentSize(const Size& s) override;
  void setOpacity(uint8_t o) override;
  void setColor(const Color3B& c) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;

  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
  void dumpFields(JsonWriter& w) const override;

 protected:
  void updateQuadPositions();
  void updateQuadColor();

  RefPtr<Texture2D> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 frameOffset_;       // trimmed rect's centre relative to the untrimmed centre
  Size untrimmed_;         // content size the frame was made for
  bool flipX_ = false, flipY_ = false;
  std::optional<BlendFunc> blend_;
  V3F_C4B_T2F_Quad quad_{};
  TrianglesCommand command_;
  // What the sprite shows, for dumps: a frame name or a file.
  std::string frameName_, fileName_;
};

}  // namespace qe
