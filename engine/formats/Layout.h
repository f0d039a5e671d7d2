#pragma once
// UI layout files (.csb by the game's file names, JSON inside). The generator writes them,
// the engine's layout reader builds a node tree from them; children are found by name.
//
//   {"version": 1, "root": NODE}
//
// NODE is an object with:
//   "type"      one of "Node", "Panel", "ImageView", "Button", "Text", "TextAtlas",
//               "PageView" (required)
//   "name"      string, default ""           "tag"     integer, default -1
//   "x", "y"    position in the parent, design pixels, default 0
//   "width", "height"   content size, default 0 (an image's own size when it has one)
//   "anchorX", "anchorY" default 0.5 (0 for Node and Panel)
//   "scaleX", "scaleY"   default 1        "rotation" degrees clockwise, default 0
//   "visible"   bool, default true       "zOrder"  integer, default 0
//   "opacity"   0..255, default 255
//   "children"  array of NODE, drawn in order (then by zOrder)
//
// Images are IMAGE objects: {"file": "path.png"} (a texture file) or
// {"frame": "name.png"} (a sprite frame, its atlas loaded beforehand).
// Colours are arrays [r, g, b] or [r, g, b, a] of 0..255.
//
// Per type:
//   Panel     "color" (background colour, optional), "image" IMAGE (optional background,
//             stretched to width x height)
//   ImageView "image" IMAGE (required)
//   Button    "normal" IMAGE (required), "pressed" IMAGE, "disabled" IMAGE (optional:
//             normal is used), "title" string, "titleFont" (a .fnt bitmap font),
//             "titleColor" colour, "titleScale" number (default 1), "enabled" bool
//   Text      "text" string, "font" (a .fnt bitmap font), "color" colour,
//             "hAlign" "left" | "center" | "right" (multi-line text), default "center"
//   TextAtlas "text", "charMap" (image of equal cells in one row), "itemWidth",
//             "itemHeight", "startChar" (one-character string: the first cell's character)
//   PageView  "pages": array of NODE (each a page, usually a Panel the view's size);
//             the view scrolls horizontally, one page at a time
namespace qe::layout {

inline constexpr int kFormatVersion = 1;

inline constexpr const char* kVersion = "version";
inline constexpr const char* kRoot = "root";

inline constexpr const char* kType = "type";
inline constexpr const char* kName = "name";
inline constexpr const char* kTag = "tag";
inline constexpr const char* kX = "x";
inline constexpr const char* kY = "y";
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
inline constexpr const char* kAnchorX = "anchorX";
inline constexpr const char* kAnchorY = "anchorY";
inline constexpr const char* kScaleX = "scaleX";
inline constexpr const char* kScaleY = "scaleY";
inline constexpr const char* kRotation = "rotation";
inline constexpr const char* kVisible = "visible";
inline constexpr const char* kZOrder = "zOrder";
inline constexpr const char* kOpacity = "opacity";
inline constexpr const char* kChildren = "children";

inline constexpr const char* kImageFile = "file";
inline constexpr const char* kImageFrame = "frame";

inline constexpr const char* kColor = "color";
inline constexpr const char* kImage = "image";
inline constexpr const char* kNormal = "normal";
inline constexpr const char* kPressed = "pressed";
inline constexpr const char* kDisabled = "disabled";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kTitleFont = "titleFont";
inline constexpr const char* kTitleColor = "titleColor";
inline constexpr const char* kTitleScale = "titleScale";
inline constexpr const char* kEnabled = "enabled";
inline constexpr const char* kText = "text";
inline constexpr const char* kFont = "font";
inline constexpr const char* kHAlign = "hAlign";
inline constexpr const char* kCharMap = "charMap";
inline constexpr const char* kItemWidth = "itemWidth";
inline constexpr const char* kItemHeight = "itemHeight";
inline constexpr const char* kStartChar = "startChar";
inline constexpr const char* kPages = "pages";

inline constexpr const char* kTypeNode = "Node";
inline constexpr const char* kTypePanel = "Panel";
inline constexpr const char* kTypeImageView = "ImageView";
inline constexpr const char* kTypeButton = "Button";
inline constexpr const char* kTypeText = "Text";
inline constexpr const char* kTypeTextAtlas = "TextAtlas";
inline constexpr const char* kTypePageView = "PageView";

}  // namespace qe::layout
