/*
 * Builds live widgets from a layout description, with entry points for a file, a text in memory
 * and a parsed tree. The file version reads the text, the text version parses it, and both end in
 * createNode, where Builder::build makes one widget, sets its common properties and recurses into
 * its children. Two kinds of trouble are kept apart: a resource that does not load is logged and
 * its widget is built without it, while a widget that cannot be created makes build return null
 * through every level, so no partial tree is returned.
 */
#include "engine/ui/LayoutReader.h"

#include "engine/2d/Label.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/formats/Layout.h"

namespace qe::ui {
namespace {
constexpr const char* kTag = "LayoutReader";

// An image of kind None also maps to LOCAL; its name is empty in a parsed description, so the type
// then makes no difference.
TextureResType resType(const LayoutImageDesc& img) {
  return img.kind == LayoutImageDesc::Kind::Frame ? TextureResType::PLIST : TextureResType::LOCAL;
}

// Holds the file name by reference, so a Builder must not outlive the string it was made with.
struct Builder {
  const std::string& file;
  std::string error;

  // Returns a null Widget* so that build can report and leave in one statement. The first error is
  // kept, which is the one from the deepest failing node.
  Widget* fail(const std::string& where, const std::string& why) {
    if (error.empty()) error = file + ": " + where + ": " + why;
    return nullptr;
  }
  // A picture or font that cannot be loaded costs only itself: the widget is built without
  // it, so one damaged file never takes a whole screen with it.
  void without(const std::string& where, const std::string& what, const std::string& name) {
    log(LogPriority::Error, kTag, "%s: %s: %s '%s' cannot be loaded; shown without it", file.c_str(), where.c_str(),
        what.c_str(), name.c_str());
  }

  // Null means the whole tree is given up; the error has then been recorded by the call that
  // failed, and outer calls just pass the null on.
  Widget* build(const LayoutNodeDesc& d, const std::string& parentPath) {
    const std::string where = parentPath + "/" + (d.name.empty() ? "(" + d.type + ")" : d.name);
    Widget* w = nullptr;
    if (d.type == layout::kTypeNode) {
      w = Widget::create();
      if (w) w->setAnchorPoint(Vec2(0, 0));
    } else if (d.type == layout::kTypePanel) {
      Layout* l = Layout::create();
      if (l && d.color) l->setBackGroundColor(*d.color);
      if (l && d.image && !l->setBackGroundImage(d.image.name, resType(d.image)))
        without(where, "background", d.image.name);
      w = l;
    } else if (d.type == layout::kTypeImageView) {
      w = ImageView::create(d.image.name, resType(d.image));
      // create with a picture returns null when the picture fails, so an empty view takes its
      // place and keeps its name, position and children.
      if (!w) {
        without(where, "picture", d.image.name);
        w = ImageView::create();
      }
    } else if (d.type == layout::kTypeButton) {
      // The other two pictures are passed empty and loaded below one by one, so that a failure of
      // either can be logged with its place in the layout.
      Button* b = Button::create(d.normal.name, "", "", resType(d.normal));
      if (!b) {
        without(where, "picture", d.normal.name);
        b = Button::create();
      }
      if (b && d.pressed && !b->loadTexturePressed(d.pressed.name, resType(d.pressed)))
        without(where, "picture", d.pressed.name);
      if (b && d.disabled && !b->loadTextureDisabled(d.disabled.name, resType(d.disabled)))
        without(where, "picture", d.disabled.name);
      if (b) {
        // Font and colour are set before the text, because the label is made when the first
        // non-empty title arrives and takes both from the button.
        if (!d.titleFont.empty()) b->setTitleFontName(d.titleFont);
        if (d.titleColor) b->setTitleColor(*d.titleColor);
        b->setTitleText(d.title);
        // A title that has text but no label means that its font did not load.
        if (!d.title.empty() && !b->getTitleRenderer()) without(where, "title font", b->getTitleFontName());
        if (d.titleScale != 1 && b->getTitleRenderer()) b->getTitleRenderer()->setScale(d.titleScale);
        b->setEnabled(d.enabled);
      }
      w = b;
    } else if (d.type == layout::kTypeText) {
      Text* t = Text::create(d.text, d.font);
      if (!t) {
        without(where, "font", d.font);
        t = Text::create();
        if (t) t->setString(d.text);
      }
      if (t && d.color) t->setTextColor(Color3B(d.color->r, d.color->g, d.color->b));
      // The numbers match Text::setTextHorizontalAlignment: 0 left, 1 centre, 2 right.
      if (t) t->setTextHorizontalAlignment(d.hAlign == "left" ? 0 : d.hAlign == "right" ? 2 : 1);
      w = t;
    } else if (d.type == layout::kTypeTextAtlas) {
      w = TextAtlas::create(d.text, d.charMap, d.itemWidth, d.itemHeight, d.startChar);
      if (!w) {
        without(where, "character map", d.charMap);
        TextAtlas* a = TextAtlas::create();
        if (a) a->setString(d.text);
        w = a;
      }
    } else if (d.type == layout::kTypePageView) {
      PageView* pv = PageView::create();
      if (pv && d.color) pv->setBackGroundColor(*d.color);
      // The size is set before pages are added, so addPage can already space them by the right
      // width.
      if (pv && d.size) pv->setContentSize(*d.size);
      if (pv) {
        for (size_t k = 0; k < d.pages.size(); ++k) {
          Widget* page = build(d.pages[k], where + "/pages[" + std::to_string(k) + "]");
          if (!page) return nullptr;
          // A page described without a size takes that of the view, even if its own picture or
          // text had given it another.
          if (!d.pages[k].size && d.size) page->setContentSize(*d.size);
          pv->addPage(page);
        }
      }
      w = pv;
    }
    if (!w) return fail(where, "cannot create a " + d.type);

    // The common properties come after the type's own setup, since loading a picture or text sets
    // the content size and an explicit size from the layout has to win.
    w->setName(d.name);
    w->setTag(d.tag);
    w->setAnchorPoint(d.anchor);
    if (d.size) w->setContentSize(*d.size);
    w->setPosition(d.position);
    w->setScale(d.scale.x, d.scale.y);
    w->setRotation(d.rotation);
    w->setVisible(d.visible);
    // The cast keeps the value only for 0..255, which the parser guarantees; a description made by
    // hand must keep to it too.
    w->setOpacity(static_cast<uint8_t>(d.opacity));
    w->setLocalZOrder(d.zOrder);
    for (const auto& c : d.children) {
      Widget* child = build(c, where);
      if (!child) return nullptr;
      w->addChild(child, c.zOrder);
    }
    return w;
  }
};
}  // namespace

// Expects a description that follows the parser's rules. The one error line for a failed build is
// logged here, not in build.
Node* LayoutReader::createNode(const LayoutNodeDesc& desc, const std::string& fileName) {
  Builder b{fileName, {}};
  Node* root = b.build(desc, "");
  // Whatever was built before a failure is auto-released and goes with the pool.
  if (!root) {
    log(LogPriority::Error, kTag, "%s", b.error.c_str());
    return nullptr;
  }
  return root;
}

Node* LayoutReader::createNodeWithText(std::string_view text, const std::string& name) {
  auto parsed = parseLayout(text, name);
  if (!parsed.root) {
    log(LogPriority::Error, kTag, "%s", parsed.error.c_str());
    return nullptr;
  }
  // The parsed tree is only needed during this call.
  return createNode(*parsed.root, name);
}

Node* LayoutReader::createNodeWithFile(const std::string& file) {
  std::string text, error;
  if (!FileUtils::getInstance()->readFile(file, text, &error)) {
    log(LogPriority::Error, kTag, "cannot read layout: %s", error.c_str());
    return nullptr;
  }
  return createNodeWithText(text, file);
}

// An earlier child's whole subtree is searched before the next child: with children A and B, a
// match deep inside A is returned before B itself is looked at.
Node* findChildByName(Node* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->getName() == name) return root;
  for (Node* child : root->getChildren())
    if (Node* found = findChildByName(child, name)) return found;
  return nullptr;
}

}  // namespace qe::ui
