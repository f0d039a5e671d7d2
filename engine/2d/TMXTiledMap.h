#pragma once
// Orthogonal TMX tile maps as nodes: one TMXLayer child per tile layer, drawn as batched
// quads, and object groups read as dictionaries.
//
// Object coordinates: TMX measures y down from the map's top edge; we give every object
// in the map's node space, origin bottom-left, y up. "x"/"y" are the object's bottom-left
// corner: y = mapHeightInPixels - tmxY - height for rectangles and points (so a point
// object at the top-left corner of a tile gets that corner's node-space y), and
// y = mapHeightInPixels - tmxY for tile objects, whose TMX y is already their bottom.
// The group's offset is added. Custom properties keep their editor type (int, float,
// bool, else string).
#include <string>
#include <span>
#include <vector>

#include "engine/2d/TMXParser.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace qe {

class Texture2D;

class TMXObjectGroup : public Ref {
 public:
  static TMXObjectGroup* create();
  bool init() { return true; }
  const std::string& getGroupName() const { return name_; }
  void setGroupName(const std::string& n) { name_ = n; }
  // Each a ValueMap with "x", "y", "width", "height", "name", "type", "id", "rotation",
  // "gid" (tile objects) and the custom properties.
  ValueVector& getObjects() { return objects_; }
  const ValueVector& getObjects() const { return objects_; }
  // The first object with that name, or an empty map.
  ValueMap getObject(const std::string& name) const;
  Value getProperty(const std::string& name) const;
  const ValueMap& getProperties() const { return properties_; }
  ValueMap& getProperties() { return properties_; }
  const Vec2& getPositionOffset() const { return offset_; }
  void setPositionOffset(const Vec2& o) { offset_ = o; }

 private:
  std::string name_;
  ValueVector objects_;
  ValueMap properties_;
  Vec2 offset_;
};

class TMXLayer : public Node {
 public:
  // Built by TMXTiledMap; textures[i] belongs to map.tilesets[i] (null when its picture
  // could not be loaded: those tiles are kept and draw nothing).
  static TMXLayer* create(const TMXMapInfo& map, const TMXLayerInfo& layer, const std::vector<Texture2D*>& textures);
  TMXLayer() = default;
  using Node::init;  // keep the base's init visible beside this overload
  bool init(const TMXMapInfo& map, const TMXLayerInfo& layer, const std::vector<Texture2D*>& textures);

  const std::string& getLayerName() const { return name_; }
  // In tiles.
  Size getLayerSize() const { return Size(float(width_), float(height_)); }
  const Size& getMapTileSize() const { return tileSize_; }
  // Gid at a tile (column, row from the top), flip flags removed; 0 for empty or outside.
  uint32_t getTileGIDAt(const Vec2& tileCoord) const;
  // With the flip flags.
  uint32_t getTileGIDWithFlagsAt(const Vec2& tileCoord) const;
  Value getProperty(const std::string& name) const;
  const ValueMap& getProperties() const { return properties_; }

  // Tiles submitted by the last draw (rows off screen are skipped).
  uint32_t getDrawnTileCount() const { return drawnTiles_; }
  size_t getTileQuadCount() const;

  // Layers that lie over this one (a cloud deck scrolling above the ground), folded into
  // the draws of this layer and of everything drawn after it up to their own place
  // (Renderer::foldOverSince) instead of blended as passes of their own: on a software
  // rasteriser every blended pass costs its whole area. Only layers that are one picture
  // (a single tileset image the layer's size, each tile in its own place, unflipped),
  // premultiplied or opaque, plain white, opaque, unscaled and unturned fold, and only
  // while everything drawn between can take the picture; otherwise they draw themselves
  // as before. At most two, sharing one picture. A folded layer keeps its place in the
  // scene; it just submits nothing while folded. Allocates only when the choice changes.
  void setOverlays(std::span<TMXLayer* const> layers);
  const std::vector<RefPtr<TMXLayer>>& getOverlays() const { return overlays_; }
  // True when the last draw of this layer folded it into the layers below.
  bool isFolded() const { return folded_; }
  // The layer's picture, for a layer that is one (see setOverlays), else null.
  Texture2D* getPicture() const;

  ~TMXLayer() override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void setOpacity(uint8_t o) override;
  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
  void dumpFields(JsonWriter& w) const override;

 private:
  bool canFold() const;
  bool foldIntoTargets(Renderer& renderer, const Mat4& transform);
  void unlinkOverlays();
  // The tiles of one tileset, row by row from the top, with where each row starts.
  struct Batch {
    RefPtr<Texture2D> texture;
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::vector<uint32_t> rowStart;  // height + 1 entries
    int extraRowsBelow = 0;          // tiles taller than the map's cells reach up this far
    std::vector<TrianglesCommand> commands;
  };
  void recolour();
  std::string name_;
  int width_ = 0, height_ = 0;
  Size tileSize_;
  std::vector<uint32_t> gids_;
  std::vector<Batch> batches_;
  ValueMap properties_;
  uint8_t layerAlpha_ = 255;
  uint32_t drawnTiles_ = 0;
  bool picture_ = false;  // one tileset image laid out tile by tile: see setOverlays
  bool allPictures_ = true;  // every tileset of the map has its picture
  bool folded_ = false;
  std::vector<RefPtr<TMXLayer>> overlays_;
  RenderQueueMark foldMark_;   // where this layer's last draw began, for its overlays
  float foldMarkOrder_ = 0;    // and at which global order
  std::vector<TMXLayer*> foldTargets_;  // the layers that list this one as an overlay
};

class TMXTiledMap : public Node {
 public:
  // Null (and a log line naming the file and the reason) when the map or an external
  // tileset cannot be read. A tileset image that cannot be loaded is named once and costs
  // only the picture: the map, its layers and objects are whole, those tiles draw nothing.
  static TMXTiledMap* create(const std::string& tmxFile);
  TMXTiledMap() = default;
  using Node::init;  // keep the base's init visible beside this overload
  bool init(const std::string& tmxFile);

  // In tiles.
  const Size& getMapSize() const { return mapSize_; }
  const Size& getTileSize() const { return tileSize_; }
  TMXLayer* getLayer(const std::string& name) const;
  size_t getLayerCount() const { return layers_.size(); }
  TMXObjectGroup* getObjectGroup(const std::string& name) const;
  const Vector<TMXObjectGroup*>& getObjectGroups() const { return groups_; }
  Value getProperty(const std::string& name) const;
  const ValueMap& getProperties() const { return properties_; }
  const std::string& getFileName() const { return file_; }

  void dumpFields(JsonWriter& w) const override;

 private:
  std::string file_;
  Size mapSize_, tileSize_;
  std::vector<TMXLayer*> layers_;  // children
  Vector<TMXObjectGroup*> groups_;
  ValueMap properties_;
};

// Turns editor properties into values of their declared type.
ValueMap tmxPropertiesToValueMap(const TMXProperties& props);

}  // namespace qe
