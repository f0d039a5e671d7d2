/*
 * Lays out text as textured quads: LabelAtlas takes one cell of a grid image per byte, Label takes
 * glyphs from a bitmap font. Both refill quads_ in rebuild when the text or layout changes and
 * describe it by runs, stretches of quads that share a texture. TextNode::draw turns a run into
 * one renderer command. A colour or opacity change rewrites only the vertex colours and leaves the
 * layout alone. Parsed fonts are shared between labels through a cache keyed by file path.
 */
#include "engine/2d/Label.h"

#include <algorithm>
#include <map>

#include "engine/2d/Quad.h"
#include "engine/base/FileUtils.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace qe {
namespace {
constexpr const char* kTag = "Label";

std::map<std::string, std::shared_ptr<const BMFontInfo>>& fontCache() {
  static std::map<std::string, std::shared_ptr<const BMFontInfo>> cache;
  return cache;
}

// The key is the path as passed, so two spellings of one path are loaded separately. A failure is
// not cached, and the next call tries the file again.
std::shared_ptr<const BMFontInfo> loadFont(const std::string& file) {
  auto& cache = fontCache();
  auto it = cache.find(file);
  if (it != cache.end()) return it->second;
  std::string text, error;
  if (!FileUtils::getInstance()->readFile(file, text, &error)) {
    logOnce(LogPriority::Error, kTag, "cannot read bitmap font: %s", error.c_str());
    return nullptr;
  }
  auto parsed = parseBMFont(text, file);
  if (!parsed.font) {
    logOnce(LogPriority::Error, kTag, "%s", parsed.error.c_str());
    return nullptr;
  }
  // Labels share this one object, hence const.
  auto font = std::make_shared<const BMFontInfo>(std::move(*parsed.font));
  cache[file] = font;
  return font;
}
}  // namespace

// --- TextNode ---------------------------------------------------------------------------

void TextNode::recolour() {
  // The colour is stored in the vertices, so the quads must be painted again whenever the
  // displayed colour or opacity changes.
  const Color4B c(getDisplayedColor(), getDisplayedOpacity());
  for (auto& q : quads_) quad::setColor(q, c);
}

void TextNode::setOpacity(uint8_t o) {
  // The base call comes first, because recolour reads the displayed values back from the node.
  Node::setOpacity(o);
  recolour();
}

void TextNode::setColor(const Color3B& c) {
  Node::setColor(c);
  recolour();
}

void TextNode::updateDisplayedOpacity(uint8_t parentOpacity) {
  // Inherited values arrive here and not through setOpacity, so the quads need repainting from
  // this path too.
  Node::updateDisplayedOpacity(parentOpacity);
  recolour();
}

void TextNode::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  recolour();
}

void TextNode::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
  for (auto& run : runs_) {
    if (run->count == 0 || !run->texture) continue;
    // A blend function set on the node wins; otherwise the texture's own default applies, which
    // may differ from run to run.
    BlendFunc blend = blendSet_ ? blend_ : run->texture->defaultBlendFunc();
    run->command.initQuads(getGlobalZOrder(), run->texture.get(), blend, quads_.data() + run->first,
                           static_cast<uint32_t>(run->count), transform);
    // The renderer is given the command's address. Runs are held by unique_ptr, so that address
    // stays the same when runs_ grows.
    renderer.addCommand(&run->command);
  }
}

// --- LabelAtlas -------------------------------------------------------------------------

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startChar) {
  return createWithInit<LabelAtlas>(text, charMapFile, itemWidth, itemHeight, startChar);
}

LabelAtlas* LabelAtlas::create(int itemWidth, int itemHeight) {
  return createWithInit<LabelAtlas>(itemWidth, itemHeight);
}

// Sets up a label with cell sizes but no texture. It adds no run, which is why rebuild has to
// return before it touches runs_[0] in this case.
bool LabelAtlas::init(int itemWidth, int itemHeight) {
  if (!Node::init() || itemWidth <= 0 || itemHeight <= 0) return false;
  itemWidth_ = itemWidth;
  itemHeight_ = itemHeight;
  return true;
}

bool LabelAtlas::init(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                      int startChar) {
  if (!Node::init()) return false;
  Texture2D* tex = TextureCache::getInstance()->addImage(charMapFile);
  if (!tex) {
    logOnce(LogPriority::Error, kTag, "%s: the character map cannot be loaded", charMapFile.c_str());
    return false;
  }
  // Guarantees at least one whole cell, so columns_ is at least 1 and rebuild can divide by it.
  if (itemWidth <= 0 || itemHeight <= 0 || itemWidth > tex->getPixelsWide() || itemHeight > tex->getPixelsHigh()) {
    logOnce(LogPriority::Error, kTag, "%s: cells of %dx%d do not fit the %dx%d map", charMapFile.c_str(), itemWidth,
        itemHeight, tex->getPixelsWide(), tex->getPixelsHigh());
    return false;
  }
  texture_ = tex;
  charMap_ = charMapFile;
  itemWidth_ = itemWidth;
  itemHeight_ = itemHeight;
  startChar_ = startChar;
  // Integer division drops partial cells at the right and bottom edges. A 160x32 map with 16x16
  // cells gives 10 columns and 20 cells.
  columns_ = tex->getPixelsWide() / itemWidth;
  cells_ = columns_ * (tex->getPixelsHigh() / itemHeight);
  runs_.push_back(std::make_unique<Run>());
  runs_[0]->texture = tex;
  setString(text);
  return true;
}

void LabelAtlas::setString(const std::string& text) {
  // text_ starts empty, so comparing the text alone would skip the first rebuild for an empty
  // string and leave the content size unset.
  if (text == text_ && !quads_.empty()) return;
  text_ = text;
  rebuild();
}

void LabelAtlas::rebuild() {
  quads_.clear();
  if (!texture_) {  // a stand-in without a map: no cells to draw, the same size
    setContentSize(Size(float(text_.size()) * itemWidth_, float(itemHeight_)));
    return;
  }
  const float texW = float(texture_->getPixelsWide()), texH = float(texture_->getPixelsHigh());
  const Color4B colour(getDisplayedColor(), getDisplayedOpacity());
  for (size_t i = 0; i < text_.size(); ++i) {
    // The cast keeps bytes above 127 from turning negative. With startChar 48 and 10 columns, 'A'
    // (65) is index 17: column 7, row 1.
    int index = int(static_cast<unsigned char>(text_[i])) - startChar_;
    // A byte outside the map draws nothing but keeps its place, because the position below comes
    // from i and the width from the text's length.
    if (index < 0 || index >= cells_) continue;
    V3F_C4B_T2F_Quad q{};
    Rect cell(float((index % columns_) * itemWidth_), float((index / columns_) * itemHeight_), float(itemWidth_),
              float(itemHeight_));
    quad::setTexCoords(q, cell, texW, texH, false);
    quad::setRect(q, float(i) * itemWidth_, 0, float(itemWidth_), float(itemHeight_));
    quad::setColor(q, colour);
    quads_.push_back(q);
  }
  runs_[0]->first = 0;
  runs_[0]->count = quads_.size();
  setContentSize(Size(float(text_.size()) * itemWidth_, float(itemHeight_)));
}

void LabelAtlas::dumpFields(JsonWriter& w) const {
  w.field("text", text_);
  w.field("charMap", charMap_);
}

// --- Label (bitmap font) ----------------------------------------------------------------

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               int maxLineWidth, const Vec2& imageOffset) {
  return createWithInit<Label>(fntFile, text, hAlign, maxLineWidth, imageOffset);
}

// Labels already made hold their own reference and keep their font; only later loads read the file
// again.
void Label::purgeFontCache() { fontCache().clear(); }

bool Label::init(const std::string& fntFile, const std::string& text, TextHAlignment hAlign, int maxLineWidth,
                 const Vec2& imageOffset) {
  if (!Node::init()) return false;
  font_ = loadFont(fntFile);
  if (!font_) return false;
  const std::string dir = FileUtils::directoryOf(fntFile);
  // Pages are added in order, so the index in pages_ equals the page number in a glyph, which
  // rebuild relies on.
  for (const auto& page : font_->pages) {
    Texture2D* tex = TextureCache::getInstance()->addImage(dir + page);
    if (!tex) {
      logOnce(LogPriority::Error, kTag, "%s: page image '%s' cannot be loaded", fntFile.c_str(), (dir + page).c_str());
      return false;
    }
    pages_.emplace_back(tex);
  }
  fontFile_ = fntFile;
  align_ = hAlign;
  maxLineWidth_ = maxLineWidth;
  imageOffset_ = imageOffset;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // Assigned directly because setString returns early on equal text, and an empty label would then
  // never be laid out.
  text_ = text;
  rebuild();
  return true;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  rebuild();
}

void Label::setAlignment(TextHAlignment a) {
  if (a == align_) return;
  align_ = a;
  rebuild();
}

// Zero or less turns wrapping off.
void Label::setMaxLineWidth(int w) {
  if (w == maxLineWidth_) return;
  maxLineWidth_ = w;
  rebuild();
}

void Label::setBMFontSize(float size) {
  // A font whose file gives no size has size 0, so no scale can be worked out and the call changes
  // nothing.
  if (!font_ || font_->size <= 0 || size <= 0) return;
  fontScale_ = size / float(font_->size);
  rebuild();
}

float Label::getBMFontSize() const { return font_ ? float(font_->size) * fontScale_ : 0; }

// Works in two passes. The first places glyphs in unscaled font units and breaks lines; the
// second, once the widest line is known, aligns, scales and emits the quads page by page. Needs
// font_, which init sets before the first call.
void Label::rebuild() {
  struct Placed {
    const BMFontGlyph* glyph;
    float x;
    int line;
    bool space;
  };
  const BMFontInfo& font = *font_;
  std::vector<Placed> placed;
  // Holds one entry per line from the start, so empty text still measures one line high.
  std::vector<float> lineWidth(1, 0.f);
  float pen = 0;
  uint32_t prev = 0;
  int line = 0;
  size_t lineStart = 0;
  // The limit is divided by the scale because the layout is unscaled: 200 at scale 2 allows 100
  // font units.
  const float maxW = maxLineWidth_ > 0 ? float(maxLineWidth_) / fontScale_ : 0;

  for (uint32_t cp : decodeUtf8(text_)) {
    if (cp == '\n') {
      lineWidth[size_t(line)] = pen;
      ++line;
      lineWidth.push_back(0);
      pen = 0;
      // Zero means no previous glyph, so the first one on the new line gets no kerning.
      prev = 0;
      lineStart = placed.size();
      continue;
    }
    const BMFontGlyph* g = font.glyph(cp);
    // Neither pen nor prev changes, so the next glyph kerns against the last one found.
    if (!g) continue;  // the font lacks it: skip, as the font's author intended
    float x = pen + float(prev ? font.kerning(prev, cp) : 0);
    // The first glyph of a line is placed even when it is wider than the limit. A space never
    // causes a wrap and may hang over the edge.
    if (maxW > 0 && placed.size() > lineStart && x + float(g->xOffset + g->width) > maxW && cp != ' ') {
      // Wrap at the last space of the line if there is one, else before this glyph.
      size_t breakAt = placed.size();
      // k is the index just after the space, so the space stays on the old line and the word
      // behind it moves down.
      for (size_t k = placed.size(); k > lineStart; --k)
        if (placed[k - 1].space) { breakAt = k; break; }
      // Take a limit of 100 and glyphs 20 wide, with "abc def". The 'e' would end at 120, so the
      // line breaks after the space: 'd' at 80 gives shift 80 and moves to 0, 'e' goes to 20, and
      // the old line is 60 + 20 = 80 wide.
      float shift = breakAt < placed.size() ? placed[breakAt].x : x;
      lineWidth[size_t(line)] = breakAt > lineStart ? placed[breakAt - 1].x + float(placed[breakAt - 1].glyph->xAdvance) : 0;
      ++line;
      lineWidth.push_back(0);
      for (size_t k = breakAt; k < placed.size(); ++k) {
        placed[k].x -= shift;
        placed[k].line = line;
      }
      x -= shift;
      lineStart = breakAt;
    }
    placed.push_back({g, x, line, cp == ' '});
    pen = x + float(g->xAdvance);
    prev = cp;
  }
  // The last line has no newline to record its width, so it is done here.
  lineWidth[size_t(line)] = pen;
  const int lines = line + 1;

  float contentW = 0;
  for (float w : lineWidth) contentW = std::max(contentW, w);
  const float s = fontScale_;
  const float contentH = float(lines * font.lineHeight) * s;
  const float alignFactor = align_ == TextHAlignment::LEFT ? 0.f : align_ == TextHAlignment::CENTER ? 0.5f : 1.f;
  const Color4B colour(getDisplayedColor(), getDisplayedOpacity());

  quads_.clear();
  runs_.clear();
  // Going page by page keeps the quads of one texture next to each other, so a page needs just one
  // run and a page without visible glyphs gets none.
  for (size_t page = 0; page < pages_.size(); ++page) {
    size_t first = quads_.size();
    const float texW = float(pages_[page]->getPixelsWide()), texH = float(pages_[page]->getPixelsHigh());
    for (const auto& p : placed) {
      // Glyphs without an area, often the space, have done their work by moving the pen and need
      // no quad.
      if (size_t(p.glyph->page) != page || p.glyph->width == 0 || p.glyph->height == 0) continue;
      float lineOffset = (contentW - lineWidth[size_t(p.line)]) * alignFactor;
      float left = (lineOffset + p.x + float(p.glyph->xOffset) + imageOffset_.x) * s;
      float top = contentH - (float(p.line * font.lineHeight + p.glyph->yOffset) - imageOffset_.y) * s;
      V3F_C4B_T2F_Quad q{};
      quad::setRect(q, left, top - float(p.glyph->height) * s, float(p.glyph->width) * s, float(p.glyph->height) * s);
      quad::setTexCoords(q, Rect(float(p.glyph->x), float(p.glyph->y), float(p.glyph->width), float(p.glyph->height)),
                         texW, texH, false);
      quad::setColor(q, colour);
      quads_.push_back(q);
    }
    if (quads_.size() > first) {
      auto run = std::make_unique<Run>();
      run->texture = pages_[page];
      run->first = first;
      run->count = quads_.size() - first;
      runs_.push_back(std::move(run));
    }
  }
  setContentSize(Size(contentW * s, contentH));
}

void Label::dumpFields(JsonWriter& w) const {
  w.field("text", text_);
  w.field("font", fontFile_);
}

}  // namespace qe
