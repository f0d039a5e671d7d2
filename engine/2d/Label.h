#pragma once
// Text nodes. LabelAtlas draws fixed-size cells of a character map (digits of a score);
// Label draws a bitmap font (AngelCode text format, see BMFontParser.h). Both rebuild their
// quads only when the text changes and draw them as one batch per texture.
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/BMFontParser.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace qe {

class Texture2D;

// Shared base: quads, colour, drawing.
class TextNode : public Node {
 public:
  void setOpacity(uint8_t o) override;
  void setColor(const Color3B& c) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void setBlendFunc(const BlendFunc& b) { blend_ = b; blendSet_ = true; }
  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

  // Quads of the current text in the node's space (tests, benchmarks).
  size_t getQuadCount() const { return quads_.size(); }
  const V3F_C4B_T2F_Quad& getQuad(size_t i) const { return quads_[i]; }

 protected:
  void recolour();
  // One run of quads per texture; a font with one page has one run.
  struct Run {
    RefPtr<Texture2D> texture;
    size_t first = 0, count = 0;
    TrianglesCommand command;
  };
  std::vector<V3F_C4B_T2F_Quad> quads_;
  std::vector<std::unique_ptr<Run>> runs_;
  BlendFunc blend_;
  bool blendSet_ = false;
};

class LabelAtlas : public TextNode {
 public:
  // charMapFile: an image of itemWidth x itemHeight cells, left to right then top to
  // bottom, the first holding startChar. Null when the image cannot be loaded or the cell
  // size does not fit it.
  static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                            int itemHeight, int startChar);
  // Cells without a character map: keeps its text and its size and draws nothing (a
  // stand-in for a label whose map cannot be loaded, so the number it shows is still kept).
  static LabelAtlas* create(int itemWidth, int itemHeight);
  LabelAtlas() = default;
  using TextNode::init;  // keep the base's init visible beside this overload
  bool init(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight, int startChar);
  bool init(int itemWidth, int itemHeight);

  // Characters outside the map leave a blank cell.
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }

  void dumpFields(JsonWriter& w) const override;

 private:
  void rebuild();
  std::string text_, charMap_;
  RefPtr<Texture2D> texture_;
  int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0, columns_ = 0, cells_ = 0;
};

enum class TextHAlignment { LEFT, CENTER, RIGHT };

class Label : public TextNode {
 public:
  // Null (and a log line naming the file and the reason) when the font or one of its
  // pages cannot be read. maxLineWidth 0: no wrapping. imageOffset moves every glyph.
  static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                 TextHAlignment hAlign = TextHAlignment::LEFT, int maxLineWidth = 0,
                                 const Vec2& imageOffset = Vec2());
  Label() = default;
  using TextNode::init;  // keep the base's init visible beside this overload
  bool init(const std::string& fntFile, const std::string& text, TextHAlignment hAlign, int maxLineWidth,
            const Vec2& imageOffset);

  // Glyphs the font lacks are skipped; "\n" starts a new line.
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setAlignment(TextHAlignment a);
  TextHAlignment getAlignment() const { return align_; }
  void setMaxLineWidth(int w);
  // Scales the glyphs to a font size (the font's own size is scale 1).
  void setBMFontSize(float size);
  float getBMFontSize() const;
  const std::string& getBMFontFilePath() const { return fontFile_; }
  const BMFontInfo* getFontInfo() const { return font_.get(); }

  void dumpFields(JsonWriter& w) const override;

  // Parsed fonts are shared by every label of the file; tests may drop them.
  static void purgeFontCache();

 private:
  void rebuild();
  std::string text_, fontFile_;
  std::shared_ptr<const BMFontInfo> font_;
  std::vector<RefPtr<Texture2D>> pages_;
  TextHAlignment align_ = TextHAlignment::LEFT;
  int maxLineWidth_ = 0;
  Vec2 imageOffset_;
  float fontScale_ = 1;
};

// The older name of the same node.
using LabelBMFont = Label;

}  // namespace qe
