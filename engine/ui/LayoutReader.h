#pragma once
// Builds widget trees from our layout files (JSON; format in engine/formats/Layout.h).
#include <string>
#include <string_view>

#include "engine/ui/LayoutParser.h"
#include "engine/ui/Widget.h"

namespace qe::ui {

class LayoutReader {
 public:
  // The root widget (auto-released), or null with one error line naming the file, the
  // place in the tree and the reason (unreadable file, bad JSON, unknown type). A picture
  // or font that cannot be loaded leaves only its widget without it, with an error line
  // naming the layout, the place and the picture or font.
  static Node* createNodeWithFile(const std::string& file);
  // Same from text already in memory; `name` is used in messages.
  static Node* createNodeWithText(std::string_view text, const std::string& name);
  // From a checked description.
  static Node* createNode(const LayoutNodeDesc& desc, const std::string& fileName);
};

// Depth-first: the node itself when its name matches, else the first match among its
// children in order, or null.
Node* findChildByName(Node* root, std::string_view name);
template <class T>
T* findChildByName(Node* root, std::string_view name) {
  return dynamic_cast<T*>(findChildByName(root, name));
}

}  // namespace qe::ui
