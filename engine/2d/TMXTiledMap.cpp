/*
 * Builds a node tree from a parsed TMX map and draws its tile layers. TMXTiledMap::init reads the
 * file, loads one texture per tileset and makes a TMXLayer child for each layer and a value map
 * for each object, turning y from down to up. A TMXLayer builds its quads once, grouped by tileset
 * and ordered by row, so that draw can submit just the rows on screen. A layer that is simply one
 * picture can instead be folded into layers drawn below it: setOverlays links the two, the lower
 * one marks its place in the render queue as it draws, and the upper one later looks for that
 * mark.
 */
#include "engine/2d/TMXTiledMap.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Quad.h"
#include "engine/base/FileUtils.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneManager.h"

namespace qe {
namespace {
constexpr const char* kTag = "TMXTiledMap";

// Types without a case of their own, the empty one included, stay strings. An "int" that does not
// start with a number becomes 0, as atoi has it, and "12px" becomes 12.
Value typedValue(const TMXProperty& p) {
  if (p.type == "int") return Value(std::atoi(p.value.c_str()));
  if (p.type == "float") {
    double v = 0;
    scanNumber(p.value, v);  // atof's reading, in every locale
    return Value(static_cast<float>(v));
  }
  if (p.type == "bool") return Value(p.value == "true" || p.value == "1");
  return Value(p.value);
}

// Index of the tileset a gid belongs to: the last one whose first gid is not above it.
int tilesetFor(const TMXMapInfo& map, uint32_t gid) {
  // Checks all tilesets, so they need not be sorted by first gid. With first gids 1, 101 and 201,
  // gid 150 gives index 1. The result is -1 when every tileset starts above the gid, and on a tie
  // the later one wins.
  int best = -1;
  for (size_t i = 0; i < map.tilesets.size(); ++i)
    if (map.tilesets[i].firstGid <= gid && (best < 0 || map.tilesets[i].firstGid >= map.tilesets[size_t(best)].firstGid))
      best = int(i);
  return best;
}
}  // namespace

ValueMap tmxPropertiesToValueMap(const TMXProperties& props) {
  ValueMap m;
  // When a name occurs twice, the later property replaces the earlier one.
  for (const auto& p : props) m[p.name] = typedValue(p);
  return m;
}

// --- TMXObjectGroup ---------------------------------------------------------------------

TMXObjectGroup* TMXObjectGroup::create() { return createWithInit<TMXObjectGroup>(); }

// Returns a copy of the first match in file order, or an empty map when no object has the name;
// changing the result does not change the group.
ValueMap TMXObjectGroup::getObject(const std::string& name) const {
  for (const auto& o : objects_) {
    const ValueMap& m = o.asValueMap();
    if (valueAt(m, "name").asString() == name) return m;
  }
  return {};
}

Value TMXObjectGroup::getProperty(const std::string& name) const { return valueAt(properties_, name); }

// --- TMXLayer ---------------------------------------------------------------------------

TMXLayer* TMXLayer::create(const TMXMapInfo& map, const TMXLayerInfo& layer, const std::vector<Texture2D*>& textures) {
  return createWithInit<TMXLayer>(map, layer, textures);
}

// textures must hold one entry per tileset, in the same order, because both lists are indexed
// together; an entry may be null, and its tiles then draw nothing.
bool TMXLayer::init(const TMXMapInfo& map, const TMXLayerInfo& layer, const std::vector<Texture2D*>& textures) {
  if (!Node::init()) return false;
  name_ = layer.name;
  width_ = layer.width;
  height_ = layer.height;
  tileSize_ = map.tileSize;
  gids_ = layer.gids;
  properties_ = tmxPropertiesToValueMap(layer.properties);
  // Clamped before scaling because a file may give any finite opacity, and rounded by the added
  // half: 0.5 gives 128.
  layerAlpha_ = static_cast<uint8_t>(std::clamp(layer.opacity, 0.f, 1.f) * 255.f + 0.5f);
  setVisible(layer.visible);
  setContentSize(Size(width_ * tileSize_.width, height_ * tileSize_.height));

  batches_.resize(map.tilesets.size());
  for (size_t t = 0; t < map.tilesets.size(); ++t) {
    batches_[t].texture = textures[t];
    // One entry more than there are rows: row r owns the quads from rowStart[r] up to rowStart[r +
    // 1], and the extra entry closes the last row.
    batches_[t].rowStart.assign(size_t(height_) + 1, 0);
    // Tiles taller than a cell stick up out of their own row, so draw must also take some rows
    // below the screen. A 48 px tile on a 32 px grid has 16 px extra, which rounds up to 1 row.
    float extra = map.tilesets[t].tileSize.height - tileSize_.height;
    batches_[t].extraRowsBelow = extra > 0 ? int(std::ceil(extra / tileSize_.height)) : 0;
  }
  const Color4B colour(255, 255, 255, layerAlpha_);
  for (int row = 0; row < height_; ++row) {
    // Noted for every batch, even those without a tile in this row, so that an empty row has equal
    // start and end.
    for (auto& b : batches_) b.rowStart[size_t(row)] = uint32_t(b.quads.size());
    for (int col = 0; col < width_; ++col) {
      uint32_t raw = gids_[size_t(row) * size_t(width_) + size_t(col)];
      uint32_t gid = raw & kTMXGidMask;
      if (gid == 0) continue;
      int ts = tilesetFor(map, gid);
      if (ts < 0) continue;
      const TMXTilesetInfo& set = map.tilesets[size_t(ts)];
      Batch& b = batches_[size_t(ts)];
      Texture2D* tex = b.texture.get();
      // TMX counts rows from the top and node space has y up, so row 0 gets the highest position,
      // and the layer's y offset is subtracted.
      V3F_C4B_T2F_Quad q{};
      // Cells are bottom-aligned: a taller tile reaches up into the rows above.
      quad::setRect(q, col * tileSize_.width + layer.offset.x, (height_ - 1 - row) * tileSize_.height - layer.offset.y,
                    set.tileSize.width, set.tileSize.height);
      if (tex) quad::setTexCoords(q, set.rectForGid(gid), float(tex->getPixelsWide()), float(tex->getPixelsHigh()), false);
      // The diagonal flip has to come before the other two, as TMX defines it; the swaps do not
      // commute. Diagonal then horizontal is a quarter turn clockwise: the tile's bottom-left
      // corner ends up at the top left.
      if (raw & kTMXFlipDiagonal) std::swap(q.tr.texCoords, q.bl.texCoords);
      if (raw & kTMXFlipHorizontal) {
        std::swap(q.tl.texCoords, q.tr.texCoords);
        std::swap(q.bl.texCoords, q.br.texCoords);
      }
      if (raw & kTMXFlipVertical) {
        std::swap(q.tl.texCoords, q.bl.texCoords);
        std::swap(q.tr.texCoords, q.br.texCoords);
      }
      quad::setColor(q, colour);
      b.quads.push_back(q);
    }
  }
  for (auto& b : batches_) b.rowStart[size_t(height_)] = uint32_t(b.quads.size());
  allPictures_ = std::all_of(textures.begin(), textures.end(), [](const Texture2D* t) { return t != nullptr; });

  // One picture sliced into tiles, each in its own place: it can be drawn as the picture.
  picture_ = map.tilesets.size() == 1 && textures[0] && layer.offset == Vec2() &&
             map.tilesets[0].tileSize == tileSize_ &&
             textures[0]->getPixelsWide() == int(float(width_) * tileSize_.width) &&
             textures[0]->getPixelsHigh() == int(float(height_) * tileSize_.height);
  for (int row = 0; picture_ && row < height_; ++row)
    for (int col = 0; picture_ && col < width_; ++col) {
      const uint32_t raw = gids_[size_t(row) * size_t(width_) + size_t(col)];
      if (raw == 0) continue;
      const Rect r = map.tilesets[0].rectForGid(raw);
      // The tile must show the part of the image that lies where its cell lies. With 4 columns, 32
      // px tiles, no spacing and firstGid 1, the cell in column 1, row 2 has to hold gid 10, whose
      // rectangle starts at (32, 64). Any flip flag rules the picture out, and the loops stop at
      // the first mismatch.
      picture_ = (raw & ~kTMXGidMask) == 0 && r.origin == Vec2(col * tileSize_.width, row * tileSize_.height) &&
                 r.size == tileSize_;
    }
  return true;
}

TMXLayer::~TMXLayer() { unlinkOverlays(); }

// Overlays are held by RefPtr, while foldTargets_ points back with plain pointers. The destructor
// calls this so that no overlay keeps a pointer to a dead layer. Each link put in one entry, so
// the find succeeds; the two lists must be changed together.
void TMXLayer::unlinkOverlays() {
  for (auto& o : overlays_) {
    auto& t = o->foldTargets_;
    t.erase(std::find(t.begin(), t.end(), this));
  }
  overlays_.clear();
}

Texture2D* TMXLayer::getPicture() const { return picture_ ? batches_[0].texture.get() : nullptr; }

void TMXLayer::setOverlays(std::span<TMXLayer* const> layers) {
  // At most two overlays are kept, in the order given. A candidate that does not fit is passed
  // over and the search goes on.
  TMXLayer* chosen[2] = {};
  size_t count = 0;
  for (TMXLayer* l : layers) {
    // An overlay is laid over what the map's layers draw, so it would be missing where the
    // tiles of a tileset without its picture draw nothing: then it draws its own pass.
    if (count == 2 || !allPictures_) break;
    // One picture for both: the pass samples one overlay texture.
    Texture2D* picture = l && l != this ? l->getPicture() : nullptr;
    // Accepts pictures that are opaque or premultiplied, the same texture condition canFold makes.
    // The first one chosen fixes the texture that a second must share.
    if (picture && (picture->hasPremultipliedAlpha() || !picture->hasAlpha()) &&
        (count == 0 || chosen[0]->getPicture() == picture))
      chosen[count++] = l;
  }
  // The same choice as before leaves the links alone, so calling this repeatedly costs no
  // relinking.
  if (count == overlays_.size() &&
      std::equal(chosen, chosen + count, overlays_.begin(), [](TMXLayer* a, const RefPtr<TMXLayer>& b) {
        return a == b.get();
      }))
    return;
  unlinkOverlays();
  overlays_.assign(chosen, chosen + count);
  for (auto& o : overlays_) o->foldTargets_.push_back(this);
}

// Tested at draw time since colour, opacity and visibility can change after the overlays were set.
// Any tint or fade rules folding out, and the layer then draws its own pass.
bool TMXLayer::canFold() const {
  if (!picture_ || getDisplayedColor() != Color3B::WHITE || layerAlpha_ != 255 || getDisplayedOpacity() != 255 ||
      !isVisible())
    return false;
  // The pictures are laid over premultiplied.
  const Texture2D* t = batches_[0].texture.get();
  return t && (!t->hasAlpha() || t->hasPremultipliedAlpha());
}

namespace {
// Compared exactly, so the slightest scale or turn counts as not a translation. Elements 12 to 14,
// which hold the shift itself, are left untested.
bool isTranslation(const Mat4& transform) {
  const float* m = transform.m;
  return m[0] == 1 && m[5] == 1 && m[10] == 1 && m[1] == 0 && m[2] == 0 && m[4] == 0 && m[6] == 0 && m[8] == 0 &&
         m[9] == 0 && m[3] == 0 && m[7] == 0 && m[11] == 0;
}
}  // namespace

bool TMXLayer::foldIntoTargets(Renderer& renderer, const Mat4& transform) {
  if (foldTargets_.empty() || !canFold() || !isTranslation(transform)) return false;
  // From the first of the layers below that drew in this queue at this layer's order.
  const RenderQueueMark now = renderer.getQueueMark();
  const TMXLayer* first = nullptr;
  // A mark counts when it was made in the current pass and at this layer's global order; one left
  // from another pass is stale. Among those that count, the lowest index is the earliest, so the
  // fold reaches back over all of them.
  for (const TMXLayer* t : foldTargets_)
    if (t->foldMark_.pass == now.pass && t->foldMarkOrder_ == getGlobalZOrder() &&
        (!first || t->foldMark_.index < first->foldMark_.index))
      first = t;
  if (!first) return false;
  // Since the transform is a pure shift, this corner and the unscaled content size fully describe
  // where the picture lies.
  const Vec3 corner = transform.transformPoint(Vec3(0, 0, 0));
  return renderer.foldOverSince(first->foldMark_, getGlobalZOrder(), batches_[0].texture.get(),
                                Vec2(corner.x, corner.y), getContentSize());
}

size_t TMXLayer::getTileQuadCount() const {
  size_t n = 0;
  for (const auto& b : batches_) n += b.quads.size();
  return n;
}

// Column and row count from the top left, as in the file. The sign is tested on the floats because
// int(-0.5) is 0 and would pass as a valid column. Outside the map the answer is 0, the same as
// for an empty cell.
uint32_t TMXLayer::getTileGIDWithFlagsAt(const Vec2& tc) const {
  int col = int(tc.x), row = int(tc.y);
  if (tc.x < 0 || tc.y < 0 || col >= width_ || row >= height_) return 0;
  return gids_[size_t(row) * size_t(width_) + size_t(col)];
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tc) const { return getTileGIDWithFlagsAt(tc) & kTMXGidMask; }

Value TMXLayer::getProperty(const std::string& name) const { return valueAt(properties_, name); }

// Vertex colours are stored in the quads, so a change of opacity means rewriting them all; the two
// overrides below do so after the base class has updated the displayed value.
void TMXLayer::recolour() {
  // The layer's own opacity from the file multiplies the node's: 128 with 128 gives 128 * 128 /
  // 255 = 64.
  const auto a = static_cast<uint8_t>(unsigned(layerAlpha_) * getDisplayedOpacity() / 255);
  const Color4B c(getDisplayedColor(), a);
  for (auto& b : batches_)
    for (auto& q : b.quads) quad::setColor(q, c);
}

void TMXLayer::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  recolour();
}

void TMXLayer::setOpacity(uint8_t o) {
  Node::setOpacity(o);
  recolour();
}

void TMXLayer::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
  drawnTiles_ = 0;
  folded_ = false;
  if (height_ == 0) return;
  // The mark is taken before this layer adds any command, so that an overlay folding back to it
  // covers this layer's tiles too.
  if (!overlays_.empty()) {
    foldMark_ = renderer.getQueueMark();
    foldMarkOrder_ = getGlobalZOrder();
  }
  // Laid over what was drawn since the layers below: its own pass would blend it twice.
  folded_ = foldIntoTargets(renderer, transform);
  if (folded_) return;
  // Only the rows the screen shows: the battle scrolls maps thousands of pixels tall.
  auto* sm = SceneManager::getInstance();
  const Vec2 o = sm->getVisibleOrigin();
  const Size s = sm->getVisibleSize();
  const Mat4 toNode = transform.inverse();
  float minY = INFINITY, maxY = -INFINITY;
  // All four corners are needed: under a rotation any of them may be the highest or lowest in node
  // space.
  for (Vec2 corner : {o, o + Vec2(s.width, 0), o + Vec2(0, s.height), o + Vec2(s.width, s.height)}) {
    float y = toNode.transformPoint(corner).y;
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const float th = tileSize_.height, heightPx = float(height_) * th;
  // Row r covers node y from (height-1-r)*th to (height-r)*th.
  const int firstRow = std::max(0, int(std::floor((heightPx - maxY) / th)));
  // With 10 rows of 32 px (320 px) and node y 64 to 192 visible, firstRow is (320 - 192) / 32 = 4
  // and this is (320 - 64) / 32 = 8. Both are held to the map, so a layer wholly off screen ends
  // with firstRow above the last row or an empty range.
  const int lastRowBase = std::min(height_ - 1, int(std::floor((heightPx - minY) / th)));
  const uint8_t alpha = static_cast<uint8_t>(unsigned(layerAlpha_) * getDisplayedOpacity() / 255);
  const bool aligned = isTranslation(transform);

  for (auto& b : batches_) {
    if (b.quads.empty() || !b.texture) continue;
    // Rows are numbered downwards, so adding to the last row takes in tiles from below the screen
    // that reach up into it.
    const int lastRow = std::min(height_ - 1, lastRowBase + b.extraRowsBelow);
    if (firstRow > lastRow) continue;
    uint32_t begin = b.rowStart[size_t(firstRow)], end = b.rowStart[size_t(lastRow) + 1];
    if (begin >= end) continue;
    // Blending can be switched off when neither the texture nor the opacity lets anything show
    // through; otherwise the texture picks the function that suits its alpha.
    const BlendFunc blend =
        (!b.texture->hasAlpha() && alpha == 255) ? BlendFunc::DISABLE : b.texture->defaultBlendFunc();

    // Rounded up, so that a remainder gets a command of its own. The command list grows before any
    // address goes to the renderer, as growing may move the commands.
    const uint32_t chunks = (end - begin + TrianglesCommand::kMaxQuads - 1) / TrianglesCommand::kMaxQuads;
    // Tiles are quads of their own texel size: unscaled and unturned they meet pixels 1:1.
    if (b.commands.size() < chunks) b.commands.resize(chunks);
    for (uint32_t k = 0; k < chunks; ++k) {
      uint32_t from = begin + k * TrianglesCommand::kMaxQuads;
      uint32_t n = std::min(end - from, TrianglesCommand::kMaxQuads);
      b.commands[k].initQuads(getGlobalZOrder(), b.texture.get(), blend, b.quads.data() + from, n, transform);
      b.commands[k].setPixelAligned(aligned);
      renderer.addCommand(&b.commands[k]);
    }
    drawnTiles_ += end - begin;
  }
}

void TMXLayer::dumpFields(JsonWriter& w) const {
  w.field("layer", name_);
  // Written just when the last draw was folded, in which case the layer added no tiles of its own.
  if (folded_) w.field("folded", true);
}

// --- TMXTiledMap ------------------------------------------------------------------------

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) { return createWithInit<TMXTiledMap>(tmxFile); }

bool TMXTiledMap::init(const std::string& tmxFile) {
  if (!Node::init()) return false;
  auto* fu = FileUtils::getInstance();
  std::string text, error;
  if (!fu->readFile(tmxFile, text, &error)) {
    log(LogPriority::Error, kTag, "cannot read tile map: %s", error.c_str());
    return false;
  }
  const std::string dir = FileUtils::directoryOf(tmxFile);
  // The parser does no file access itself; it asks here for external tilesets, whose paths are
  // taken from the map's folder.
  auto parsed = parseTMX(text, tmxFile, [&](const std::string& path) -> std::optional<std::string> {
    std::string tsx;
    if (!fu->readFile(dir + path, tsx)) return std::nullopt;
    return tsx;
  });
  if (!parsed.map) {
    log(LogPriority::Error, kTag, "%s", parsed.error.c_str());
    return false;
  }
  const TMXMapInfo& map = *parsed.map;

  // A tileset whose picture cannot be loaded costs only its look: its tiles, layers, objects
  // and properties are all there, and its tiles draw nothing.
  std::vector<Texture2D*> textures;
  for (const auto& ts : map.tilesets) {
    Texture2D* tex = TextureCache::getInstance()->addImage(dir + ts.imageSource);
    if (!tex)
      logOnce(LogPriority::Error, kTag, "%s: image '%s' of tileset '%s' cannot be loaded: its tiles draw nothing",
              tmxFile.c_str(), (dir + ts.imageSource).c_str(), ts.name.c_str());
    // A null is kept in the list so that index t still means tileset t in TMXLayer::init.
    textures.push_back(tex);
  }

  file_ = tmxFile;
  mapSize_ = Size(float(map.width), float(map.height));
  tileSize_ = map.tileSize;
  properties_ = tmxPropertiesToValueMap(map.properties);
  setContentSize(Size(map.width * map.tileSize.width, map.height * map.tileSize.height));

  // Layers are stacked in file order, the first one lowest.
  int z = 0;
  for (const auto& info : map.layers) {
    TMXLayer* layer = TMXLayer::create(map, info, textures);
    if (!layer) return false;
    addChild(layer, z++, info.name);
    layers_.push_back(layer);
  }

  const float heightPx = map.height * map.tileSize.height;
  for (const auto& g : map.objectGroups) {
    TMXObjectGroup* group = TMXObjectGroup::create();
    group->setGroupName(g.name);
    group->setPositionOffset(Vec2(g.offset.x, -g.offset.y));
    group->getProperties() = tmxPropertiesToValueMap(g.properties);
    for (const auto& o : g.objects) {
      // Custom properties go in first and the built-in fields are written over them, so a property
      // called "name" or "x" cannot hide the object's own, which getObject relies on.
      ValueMap m = tmxPropertiesToValueMap(o.properties);
      // TMX places a tile object by its bottom edge and other objects by their top edge. On a map
      // 640 px high, an object at y 100 with height 32 gets 640 - 100 - 32 = 508, and a tile
      // object at the same place 540. The group's offset is already added to x and y below, so a
      // reader must not add it again.
      float y = o.gid ? heightPx - o.y : heightPx - o.y - o.height;
      m["name"] = Value(o.name);
      m["type"] = Value(o.type);
      m["id"] = Value(o.id);
      m["x"] = Value(o.x + g.offset.x);
      m["y"] = Value(y - g.offset.y);
      m["width"] = Value(o.width);
      m["height"] = Value(o.height);
      m["rotation"] = Value(o.rotation);
      // Without its flip flags the gid fits a positive int; the flips themselves are not passed
      // on.
      if (o.gid) m["gid"] = Value(static_cast<int>(o.gid & kTMXGidMask));
      // Stored for hidden objects alone, so a missing "visible" means shown.
      if (!o.visible) m["visible"] = Value(false);
      group->getObjects().push_back(Value(std::move(m)));
    }
    groups_.pushBack(group);
  }
  return true;
}

// Layer names need not be unique: the first in file order wins, and an unknown name gives null.
// Object groups below follow the same rule.
TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
  for (TMXLayer* l : layers_)
    if (l->getLayerName() == name) return l;
  return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
  for (TMXObjectGroup* g : groups_)
    if (g->getGroupName() == name) return g;
  return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& name) const { return valueAt(properties_, name); }

void TMXTiledMap::dumpFields(JsonWriter& w) const { w.field("file", file_); }

}  // namespace qe
