/*
 * Turns layout JSON into a LayoutNodeDesc tree, checking types and ranges on the way, and creates
 * no widgets. parseLayout checks the document and its version, then hands the root to
 * Builder::node, which fills one description and calls itself for pages and children. The field
 * readers share one error slot: on a bad value they record the reason and return the default, so
 * node can read on without testing after every field. The first recorded error stops further
 * descent, and parseLayout then returns that message in place of a tree.
 */
#include "engine/ui/LayoutParser.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/formats/Layout.h"

namespace qe::ui {
namespace {

using nlohmann::json;
// The root counts as depth 0, so a node at depth 64 is still read and one at depth 65 is refused.
// The limit also bounds the recursion in node.
constexpr int kMaxDepth = 64;

// where is the slash-separated path of the node, empty when the root itself is at fault.
struct Fail {
  std::string where, why;
};

// One Builder serves one parse. An absent key is no error for the field readers and gives the
// default; a key of the wrong type or range is an error.
class Builder {
 public:
  // Once set, the result is discarded as a whole, so defaults put in after a failure do not reach
  // the caller.
  std::optional<Fail> err;

  void fail(const std::string& where, std::string why) {
    // Later failures are dropped, because they may only follow from the first one.
    if (!err) err = Fail{where, std::move(why)};
  }

  float number(const json& o, const char* key, float def, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return def;
    if (!it->is_number()) {
      fail(where, std::string("'") + key + "' must be a number");
      return def;
    }
    double v = it->get<double>();
    // The bound is checked on the double, before narrowing to float could hide an extreme value.
    if (!std::isfinite(v) || std::fabs(v) > 1e7) {
      fail(where, std::string("'") + key + "' is out of range");
      return def;
    }
    return static_cast<float>(v);
  }
  int integer(const json& o, const char* key, int def, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return def;
    // A number written with a fraction, such as 3.0, is refused here too, since the JSON library
    // stores it as floating point.
    if (!it->is_number_integer()) {
      fail(where, std::string("'") + key + "' must be an integer");
      return def;
    }
    // Read as 64 bits first, so that a value too large for int is seen by the range check instead
    // of being cut down by the cast.
    auto v = it->get<int64_t>();
    if (v < -1000000000 || v > 1000000000) {
      fail(where, std::string("'") + key + "' is out of range");
      return def;
    }
    return static_cast<int>(v);
  }
  bool boolean(const json& o, const char* key, bool def, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return def;
    if (!it->is_boolean()) {
      fail(where, std::string("'") + key + "' must be true or false");
      return def;
    }
    return it->get<bool>();
  }
  // An absent key and an empty string both give an empty result; a caller that must tell them
  // apart has to test contains first, as hAlign does.
  std::string string(const json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (!it->is_string()) {
      fail(where, std::string("'") + key + "' must be a string");
      return {};
    }
    return it->get<std::string>();
  }
  // nullopt stands for both an absent key and a bad value; only the bad value sets err.
  std::optional<Color4B> colour(const json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    if (!it->is_array() || (it->size() != 3 && it->size() != 4)) {
      fail(where, std::string("'") + key + "' must be [r, g, b] or [r, g, b, a]");
      return std::nullopt;
    }
    // Alpha starts opaque, so [10, 20, 30] becomes (10, 20, 30, 255), while a fourth component
    // replaces the 255.
    uint8_t c[4] = {0, 0, 0, 255};
    for (size_t k = 0; k < it->size(); ++k) {
      const auto& v = (*it)[k];
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 255) {
        fail(where, std::string("'") + key + "' components must be integers 0..255");
        return std::nullopt;
      }
      c[k] = static_cast<uint8_t>(v.get<int64_t>());
    }
    return Color4B(c[0], c[1], c[2], c[3]);
  }
  // Returns a description of kind None when the image is absent or bad. A missing key is an error
  // only when required is set.
  LayoutImageDesc image(const json& o, const char* key, bool required, const std::string& where) {
    LayoutImageDesc img;
    auto it = o.find(key);
    if (it == o.end()) {
      if (required) fail(where, std::string("missing image '") + key + "'");
      return img;
    }
    if (!it->is_object()) {
      fail(where, std::string("image '") + key + "' must be an object");
      return img;
    }
    auto file = it->find(layout::kImageFile);
    auto frame = it->find(layout::kImageFrame);
    // The two tests are equal when both keys are present or both are missing, so one comparison
    // refuses both cases.
    if ((file == it->end()) == (frame == it->end())) {
      fail(where, std::string("image '") + key + "' needs exactly one of 'file' and 'frame'");
      return img;
    }
    auto src = file != it->end() ? file : frame;
    if (!src->is_string() || src->get<std::string>().empty()) {
      fail(where, std::string("image '") + key + "' must name a file or frame");
      return img;
    }
    img.kind = file != it->end() ? LayoutImageDesc::Kind::File : LayoutImageDesc::Kind::Frame;
    img.name = src->get<std::string>();
    return img;
  }

  // Fills d in place from o. Errors found before this node has a path of its own are reported
  // against parentPath.
  void node(const json& o, LayoutNodeDesc& d, const std::string& parentPath, int depth) {
    if (err) return;
    if (depth > kMaxDepth) return fail(parentPath, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!o.is_object()) return fail(parentPath, "a node must be an object");
    auto typeIt = o.find(layout::kType);
    if (typeIt == o.end() || !typeIt->is_string()) return fail(parentPath, "node without a 'type'");
    // The type is read before the name because an unnamed node is shown in the path by its type in
    // brackets.
    d.type = typeIt->get<std::string>();
    d.name = string(o, layout::kName, parentPath);
    // A node "ok" inside a root "menu" gets "/menu/ok". LayoutReader builds its paths by the same
    // rule, so messages from both stages point at the same place.
    const std::string where = parentPath + "/" + (d.name.empty() ? "(" + d.type + ")" : d.name);
    static const char* kTypes[] = {layout::kTypeNode,   layout::kTypePanel,     layout::kTypeImageView,
                                   layout::kTypeButton, layout::kTypeText,      layout::kTypeTextAtlas,
                                   layout::kTypePageView};
    bool known = false;
    for (const char* t : kTypes) known = known || d.type == t;
    if (!known) return fail(where, "unknown node type '" + d.type + "'");

    d.tag = integer(o, layout::kTag, -1, where);
    d.position = {number(o, layout::kX, 0, where), number(o, layout::kY, 0, where)};
    // size stays empty when neither key is present, which lets the widget keep the size of its
    // picture or text. With only one of them given, the other counts as 0.
    if (o.contains(layout::kWidth) || o.contains(layout::kHeight)) {
      d.size = Size(number(o, layout::kWidth, 0, where), number(o, layout::kHeight, 0, where));
      if (d.size->width < 0 || d.size->height < 0) fail(where, "negative size");
    }
    // Plain nodes and panels are anchored at their lower-left corner, the other types at their
    // centre. The anchor is always filled in, so the reader can apply it without knowing the type.
    float defAnchor = (d.type == layout::kTypeNode || d.type == layout::kTypePanel) ? 0.f : 0.5f;
    d.anchor = {number(o, layout::kAnchorX, defAnchor, where), number(o, layout::kAnchorY, defAnchor, where)};
    d.scale = {number(o, layout::kScaleX, 1, where), number(o, layout::kScaleY, 1, where)};
    d.rotation = number(o, layout::kRotation, 0, where);
    d.visible = boolean(o, layout::kVisible, true, where);
    d.zOrder = integer(o, layout::kZOrder, 0, where);
    d.opacity = integer(o, layout::kOpacity, 255, where);
    // LayoutReader casts the opacity to uint8_t, so a value outside this range must not get
    // through.
    if (d.opacity < 0 || d.opacity > 255) fail(where, "'opacity' must be 0..255");

    if (d.type == layout::kTypePanel) {
      if (auto c = colour(o, layout::kColor, where)) d.color = c;
      d.image = image(o, layout::kImage, false, where);
    } else if (d.type == layout::kTypeImageView) {
      d.image = image(o, layout::kImage, true, where);
    } else if (d.type == layout::kTypeButton) {
      // Only the normal picture is required, since a button can be shown in every state with that
      // one alone.
      d.normal = image(o, layout::kNormal, true, where);
      d.pressed = image(o, layout::kPressed, false, where);
      d.disabled = image(o, layout::kDisabled, false, where);
      d.title = string(o, layout::kTitle, where);
      d.titleFont = string(o, layout::kTitleFont, where);
      // The title colour has no alpha of its own; a fourth component is checked like the others
      // and then dropped.
      if (auto c = colour(o, layout::kTitleColor, where)) d.titleColor = Color3B(c->r, c->g, c->b);
      d.titleScale = number(o, layout::kTitleScale, 1, where);
      d.enabled = boolean(o, layout::kEnabled, true, where);
    } else if (d.type == layout::kTypeText) {
      d.text = string(o, layout::kText, where);
      d.font = string(o, layout::kFont, where);
      if (d.font.empty() && !err) fail(where, "Text without a 'font'");
      if (auto c = colour(o, layout::kColor, where)) d.color = c;
      // Read only when present, because string() returns empty for a missing key and would
      // overwrite the default "center".
      if (o.contains(layout::kHAlign)) d.hAlign = string(o, layout::kHAlign, where);
      if (d.hAlign != "left" && d.hAlign != "center" && d.hAlign != "right" && !err)
        fail(where, "'hAlign' must be left, center or right");
    } else if (d.type == layout::kTypeTextAtlas) {
      d.text = string(o, layout::kText, where);
      d.charMap = string(o, layout::kCharMap, where);
      d.itemWidth = integer(o, layout::kItemWidth, 0, where);
      d.itemHeight = integer(o, layout::kItemHeight, 0, where);
      d.startChar = string(o, layout::kStartChar, where);
      // The length of startChar is counted in bytes, so a character that takes several bytes in
      // UTF-8 is refused. The reader passes on its single byte as the first code of the map.
      if (!err && (d.charMap.empty() || d.itemWidth <= 0 || d.itemHeight <= 0 || d.startChar.size() != 1))
        fail(where, "TextAtlas needs 'charMap', positive 'itemWidth' and 'itemHeight' and a one-character 'startChar'");
    } else if (d.type == layout::kTypePageView) {
      auto pages = o.find(layout::kPages);
      if (pages != o.end()) {
        if (!pages->is_array()) return fail(where, "'pages' must be an array");
        // Sized once before the loop, so the reference to d.pages[k] stays valid while the
        // recursion fills it.
        d.pages.resize(pages->size());
        for (size_t k = 0; k < pages->size() && !err; ++k)
          node((*pages)[k], d.pages[k], where + "/pages[" + std::to_string(k) + "]", depth + 1);
      }
    }

    // Children are read for every node type, PageView included, where they are kept apart from the
    // pages.
    auto children = o.find(layout::kChildren);
    if (children != o.end()) {
      if (!children->is_array()) return fail(where, "'children' must be an array");
      d.children.resize(children->size());
      for (size_t k = 0; k < children->size() && !err; ++k) node((*children)[k], d.children[k], where, depth + 1);
    }
  }
};

}  // namespace

LayoutParseResult parseLayout(std::string_view text, const std::string& fileName) {
  LayoutParseResult result;
  json doc;
  // json::parse reports bad syntax by throwing; the exception is turned into an error text here.
  // Later reads test the type of a value before taking it.
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    result.error = fileName + ": not JSON: " + e.what();
    return result;
  }
  if (!doc.is_object()) {
    result.error = fileName + ": the document must be an object";
    return result;
  }
  auto version = doc.find(layout::kVersion);
  // The version must match exactly; older and newer numbers are both refused before any node is
  // read.
  if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != layout::kFormatVersion) {
    result.error = fileName + ": missing or unsupported 'version' (expected " + std::to_string(layout::kFormatVersion) + ")";
    return result;
  }
  auto root = doc.find(layout::kRoot);
  if (root == doc.end()) {
    result.error = fileName + ": no 'root' node";
    return result;
  }
  Builder b;
  LayoutNodeDesc desc;
  b.node(*root, desc, "", 0);
  if (b.err) {
    // An empty path means the root had no usable type or was not an object, and is shown as "/".
    result.error = fileName + ": " + (b.err->where.empty() ? "/" : b.err->where) + ": " + b.err->why;
    return result;
  }
  // root is set only on this path, so a caller can tell success from failure by testing it alone.
  result.root = std::move(desc);
  return result;
}

}  // namespace qe::ui
