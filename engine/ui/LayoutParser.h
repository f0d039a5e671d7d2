#pragma once
// Reads our layout files (JSON, keys in engine/formats/Layout.h) into a checked
// description tree. LayoutReader turns the tree into widgets; keeping the two apart lets
// a damaged file fail completely before any node is created.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace qe::ui {

struct LayoutImageDesc {
  enum class Kind { None, File, Frame };
  Kind kind = Kind::None;
  std::string name;
  explicit operator bool() const { return kind != Kind::None; }
};

struct LayoutNodeDesc {
  std::string type;  // one of the layout::kType* names
  std::string name;
  int tag = -1;
  Vec2 position;
  std::optional<Size> size;
  Vec2 anchor;  // filled with the type's default when the file has none
  Vec2 scale{1, 1};
  float rotation = 0;
  bool visible = true;
  int zOrder = 0;
  int opacity = 255;
  std::vector<LayoutNodeDesc> children;

  // Panel
  std::optional<Color4B> color;
  LayoutImageDesc image;  // Panel background or ImageView picture
  // Button
  LayoutImageDesc normal, pressed, disabled;
  std::string title, titleFont;
  std::optional<Color3B> titleColor;
  float titleScale = 1;
  bool enabled = true;
  // Text and TextAtlas
  std::string text, font, hAlign = "center";
  std::string charMap;
  int itemWidth = 0, itemHeight = 0;
  std::string startChar;
  // PageView
  std::vector<LayoutNodeDesc> pages;
};

struct LayoutParseResult {
  std::optional<LayoutNodeDesc> root;
  std::string error;  // "<file>: <path in the tree>: <reason>" when root is empty
};

// Never throws. Deeper than 64 levels is refused (no real layout nests that far).
LayoutParseResult parseLayout(std::string_view text, const std::string& fileName);

}  // namespace qe::ui
