/*
 * Queues the commands of a frame, sorts them, merges neighbouring triangles commands into shared
 * draws and issues them through the state cache. A frame runs beginFrame, addCommand calls,
 * render, then endFrame; without a backend or outside a frame, render drops the queue undrawn.
 * Rendering to a target uses a further queue for each nesting level and finishes it before
 * returning to the outer one. A picture can be folded over commands already queued: bits kept per
 * submission then make those commands draw with a program variant that includes the picture.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/render/Mesh.h"
#include "engine/base/Log.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace qe {

namespace {
constexpr const char* kTag = "render";
constexpr uint32_t kMaxBatchVertices = 65536;  // 16-bit indices
constexpr int kStride = int(sizeof(V3F_C4B_T2F));

// Design pixels are screen pixels when one design unit on the z = 0 plane spans exactly
// one pixel each way (a window at the design size, the headless frame, not a scaled one).
struct PixelGrid {
  bool exact = false;
  Vec2 offset;  // where the design origin falls, in window pixels
};

// Projects the design origin and the points one unit to its right and above it, then checks that
// the steps are one pixel long and run along the axes. A 1280-wide design in a 1920-wide window
// steps 1.5 pixels, so it is not exact.
PixelGrid pixelGridOf(const Mat4& viewProjection, const Viewport& vp) {
  auto toPixel = [&](float x, float y, Vec2& out) {
    Vec4 p = viewProjection.transform(Vec4(x, y, 0, 1));
    // A point at or behind the eye has no pixel position; the grid then stays inexact and nothing
    // is snapped.
    if (p.w <= 0) return false;
    out = Vec2(float(vp.x) + (p.x / p.w + 1) * 0.5f * float(vp.width),
               float(vp.y) + (p.y / p.w + 1) * 0.5f * float(vp.height));
    return true;
  };
  PixelGrid grid;
  Vec2 o, ux, uy;
  if (toPixel(0, 0, o) && toPixel(1, 0, ux) && toPixel(0, 1, uy)) {
    constexpr float kTolerance = 1e-3f;
    grid.exact = std::fabs(ux.x - o.x - 1) < kTolerance && std::fabs(ux.y - o.y) < kTolerance &&
                 std::fabs(uy.y - o.y - 1) < kTolerance && std::fabs(uy.x - o.x) < kTolerance;
    grid.offset = o;
  }
  return grid;
}

// How a picture folded over a command goes into its colour, by the command's blending
// (see shaders::overlayProgramKey); 0 when it cannot.
char overlayModeOf(BlendFunc b) {
  // An unblended command shares 'p' with premultiplied blending. Straight alpha {SrcAlpha,
  // OneMinusSrcAlpha} gives 's' and ADDITIVE {SrcAlpha, One} gives 'a'; a pair such as {DstColor,
  // Zero} gives 0, and foldOverSince then refuses the fold.
  if (b.isDisabled()) return 'p';
  if (b.dst == BlendFactor::OneMinusSrcAlpha)
    return b.src == BlendFactor::One ? 'p' : b.src == BlendFactor::SrcAlpha ? 's' : 0;
  if (b.dst == BlendFactor::One && (b.src == BlendFactor::One || b.src == BlendFactor::SrcAlpha)) return 'a';
  return 0;
}

uint64_t g_queuePasses = 0;  // numbers each filling of a queue, for RenderQueueMark
}  // namespace

// Places the eye so that the z = 0 plane exactly fills the view height: half the height over the
// tangent of half the angle. A height of 640 at 60 degrees gives 320 / 0.577, about 554. The
// height and the angle must not be zero.
Camera Camera::forDesign(Size design, float fovYDegrees) {
  Camera c;
  float fov = fovYDegrees * 3.14159265358979f / 180.0f;
  c.eyeZ = (design.height / 2) / std::tan(fov / 2);
  c.nearPlane = 10.0f;
  c.farPlane = c.eyeZ + 1500.0f;
  c.projection = Mat4::perspective(fov, design.width / design.height, c.nearPlane, c.farPlane);
  // Moves the centre of the design onto the view axis, so design (0, 0) lands in the bottom-left
  // corner of the viewport.
  c.view = Mat4::translation(-design.width / 2, -design.height / 2, -c.eyeZ);
  return c;
}

// One list of submissions with the vertices, indices and batches built from it. Entries are filled
// in submission order and reordered once by prepareBatches; the fold bits stay indexed by sequence
// number, so they survive the sort.
struct Renderer::Queue {
  struct Entry {
    float z;
    uint32_t seq;
    // Borrowed, not copied: the command must stay alive and unchanged until its queue has been
    // executed or cleared.
    RenderCommand* cmd;
  };
  struct Batch {
    Texture2D* texture;
    BlendFunc blend;
    ProgramState* programState;
    uint32_t vertStart, vertCount;   // in verts
    uint32_t indexStart, indexCount; // in indices
    bool white;   // every vertex colour opaque white: the texture alone is the colour
    bool nearest; // pixel-exact: sampled nearest
    uint8_t overlays; // bits of the folds laid over it
  };
  // A picture folded over commands (Renderer::foldOverSince): u_overlayMap's value.
  struct Fold {
    Texture2D* picture;
    Vec4 map;
  };
  struct VertexSummary {
    bool allOpaque = true, allWhite = true;
  };
  std::vector<Entry> entries;
  std::vector<V3F_C4B_T2F> verts;
  std::vector<uint16_t> indices;
  std::vector<Batch> batches;
  // After placeBatchDraws, -2 marks a member whose batch draws at a later entry, while -1 stays
  // for entries that belong to no batch.
  std::vector<int32_t> batchOf;  // per entry: the batch whose draw happens at it, or -1
  // Bit 0 stands for folds[0] and bit 1 for folds[1]. It may be shorter than entries, since
  // commands queued after the last fold have no byte; readers take a missing byte as 0.
  std::vector<uint8_t> overlaysOf;  // per submission: bits of the folds laid over it
  // Two slots at most, and foldOverSince lets the second in only with the same picture, so one
  // texture unit serves both.
  Fold folds[2] = {};
  uint32_t foldCount = 0;
  bool gridExact = false;  // design pixels are screen pixels: folds sampled nearest
  uint64_t pass = 0;
  // Empties the vectors but keeps their memory for the next frame. The new pass number makes marks
  // taken before this point stale.
  void clear() {
    entries.clear();
    verts.clear();
    indices.clear();
    batches.clear();
    batchOf.clear();
    overlaysOf.clear();
    foldCount = 0;
    pass = ++g_queuePasses;
  }

  void sortByOrder();
  void addTriangles(size_t entry, const TrianglesCommand& cmd, const PixelGrid& grid, int32_t& open);
  void placeBatchDraws();

 private:
  VertexSummary appendVertices(const TrianglesCommand& cmd, bool nearest, const Vec3& snap, bool premultiply);
  Batch& batchFor(int32_t& open, const Batch& key);
  void appendIndices(const TrianglesCommand::Triangles& tri, uint32_t base);
};

// Sort by global order, then submission order (the sequence number makes the key unique,
// so an unstable sort is deterministic and needs no scratch memory).
void Renderer::Queue::sortByOrder() {
  auto less = [](const Entry& a, const Entry& b) { return a.z < b.z || (a.z == b.z && a.seq < b.seq); };
  // Submissions often arrive in order already, and the linear check then saves the sort.
  if (!std::is_sorted(entries.begin(), entries.end(), less)) std::sort(entries.begin(), entries.end(), less);
}

// One triangles command joins the open batch when it can share its draw, else opens one.
void Renderer::Queue::addTriangles(size_t entry, const TrianglesCommand& cmd, const PixelGrid& grid, int32_t& open) {
  const auto& tri = cmd.getTriangles();
  // An empty command keeps its -1 in batchOf and leaves the open batch open, so the commands
  // around it can still share a draw.
  if (!tri.verts || !tri.indices || tri.indexCount == 0 || tri.vertCount == 0) return;
  // Indices are 16-bit and relative to the batch, so vertex 65535 is the last one a draw can
  // reach.
  if (tri.vertCount > kMaxBatchVertices) {
    log(LogPriority::Error, kTag, "triangles command with %u vertices: more than one draw can hold", tri.vertCount);
    return;
  }
  Texture2D* tex = cmd.getTexture();
  BlendFunc blend = cmd.getBlendFunc();
  // Snapped to whole screen pixels, a pixel-aligned command samples texel centres only.
  const bool nearest = grid.exact && cmd.isPixelAligned() && tex;
  Vec3 snap;
  if (nearest) {
    // The shift is measured at the first vertex and applied to the whole command, so its shape is
    // kept. A first vertex landing at pixel x = 100.3 gives a shift of -0.3.
    const Vec3 first = cmd.getModelView().transformPoint(tri.verts[0].vertices);
    snap = Vec3(std::round(first.x + grid.offset.x) - (first.x + grid.offset.x),
                std::round(first.y + grid.offset.y) - (first.y + grid.offset.y), 0);
  }
  // Straight colours become premultiplied for premultiplied blending.
  bool premultiply = !blend.isDisabled() && blend.src == BlendFactor::One;
  // Taken before appendVertices grows the array: it is where this command's vertices begin, and
  // where a new batch would begin.
  const uint32_t vStart = uint32_t(verts.size());
  const VertexSummary seen = appendVertices(cmd, nearest, snap, premultiply);
  // Opaque texels at full opacity under source-over look the same unblended, and
  // unblended fill is much cheaper on a software rasteriser.
  bool sourceOver = blend.dst == BlendFactor::OneMinusSrcAlpha &&
                    (blend.src == BlendFactor::One || blend.src == BlendFactor::SrcAlpha);
  // Changed before batchFor compares blending, so opaque commands with different source-over
  // factors can share a batch. No texture counts as opaque because drawBatch puts the white one in
  // its place. Colours need no second pass, as premultiplying by alpha 255 changes nothing.
  if (sourceOver && seen.allOpaque && (!tex || !tex->hasAlpha())) blend = BlendFunc::DISABLE;

  // After the sort the entry's position no longer matches its submission, so the fold bits are
  // looked up by sequence number.
  const uint32_t seq = entries[entry].seq;
  const uint8_t overlays = seq < overlaysOf.size() ? overlaysOf[seq] : 0;
  // The reference points into batches and holds only until the next push_back there.
  Batch& b = batchFor(open, Batch{tex, blend, cmd.getProgramState(), vStart, tri.vertCount, 0, 0, true, nearest, overlays});
  // One coloured vertex in any member makes the whole batch use the program that reads vertex
  // colours.
  b.white = b.white && seen.allWhite;
  // Rebases the command's indices to the batch. If the batch starts at vertex 8 and this command
  // at 12, the base is 4 and its index 2 becomes 6.
  appendIndices(tri, vStart - b.vertStart);
  b.vertCount += tri.vertCount;
  b.indexCount += tri.indexCount;
  batchOf[entry] = open;  // drawn after its last member: overwritten for each joiner below
}

// The command's vertices in world space (and on the pixel grid when snapped), colours
// premultiplied when asked.
Renderer::Queue::VertexSummary Renderer::Queue::appendVertices(const TrianglesCommand& cmd, bool nearest,
                                                                const Vec3& snap, bool premultiply) {
  // Transforming here rather than in a uniform is what lets commands with different model matrices
  // share one draw.
  const auto& tri = cmd.getTriangles();
  uint32_t vStart = uint32_t(verts.size());
  verts.resize(vStart + tri.vertCount);
  V3F_C4B_T2F* out = &verts[vStart];
  const Mat4& m = cmd.getModelView();
  static const Mat4 kIdentity;
  // A bytewise comparison is enough for a shortcut: a matrix that misses it, for instance through
  // a negative zero, is multiplied with the same result.
  bool identity = std::memcmp(m.m, kIdentity.m, sizeof m.m) == 0;
  VertexSummary seen;
  for (uint32_t v = 0; v < tri.vertCount; ++v) {
    V3F_C4B_T2F s = tri.verts[v];
    if (!identity) s.vertices = m.transformPoint(s.vertices);
    if (nearest) s.vertices = s.vertices + snap;
    // The AND of the four bytes is 255 only if each of them is 255.
    seen.allWhite = seen.allWhite && (s.colors.r & s.colors.g & s.colors.b & s.colors.a) == 255;
    if (s.colors.a != 255) {
      seen.allOpaque = false;
      if (premultiply) {
        // Adding 127 rounds to the nearest value: 200 at alpha 128 is (25600 + 127) / 255 = 100.
        // Alpha itself is left as it is.
        unsigned a = s.colors.a;
        s.colors.r = uint8_t((s.colors.r * a + 127) / 255);
        s.colors.g = uint8_t((s.colors.g * a + 127) / 255);
        s.colors.b = uint8_t((s.colors.b * a + 127) / 255);
      }
    }
    out[v] = s;
  }
  return seen;
}

// `key`: the command's texture, blending, program, sampling and folds, its first vertex
// and its vertex count.
Renderer::Queue::Batch& Renderer::Queue::batchFor(int32_t& open, const Batch& key) {
  // Returns the open batch if the command matches it in everything a draw fixes, and otherwise
  // starts a new one and makes it the open one. The vertex limit closes a batch as well: 65000
  // vertices plus 600 more would pass 65536.
  Batch* b = open >= 0 ? &batches[size_t(open)] : nullptr;
  if (!b || b->texture != key.texture || b->blend != key.blend || b->programState != key.programState ||
      b->nearest != key.nearest || b->overlays != key.overlays || b->vertCount + key.vertCount > kMaxBatchVertices) {
    // Counts start at zero because addTriangles adds the command afterwards. The index start is
    // the current end of indices, so this has to run before appendIndices.
    batches.push_back(Batch{key.texture, key.blend, key.programState, key.vertStart, 0, uint32_t(indices.size()), 0,
                            true, key.nearest, key.overlays});
    open = int32_t(batches.size() - 1);
    b = &batches.back();
  }
  return *b;
}

void Renderer::Queue::appendIndices(const TrianglesCommand::Triangles& tri, uint32_t base) {
  size_t iStart = indices.size();
  indices.resize(iStart + tri.indexCount);
  for (uint32_t k = 0; k < tri.indexCount; ++k) {
    uint32_t idx = tri.indices[k];
    // A bad index is pointed at the command's own first vertex, so it cannot reach another
    // command's vertices or wrap past 16 bits.
    indices[iStart + k] = uint16_t(idx < tri.vertCount ? idx + base : base);  // bad index: degenerate
  }
}

// A batch draws once, at the place of its last command.
void Renderer::Queue::placeBatchDraws() {
  // Walks backwards, so the first entry met for a batch is its last member and keeps the number;
  // earlier members become -2. Nothing else draws between members, so drawing them late does not
  // change the order. Batches 0, 0, 1 become -2, 0, 1.
  int32_t last = -1;
  for (size_t i = batchOf.size(); i-- > 0;) {
    if (batchOf[i] < 0) continue;
    if (batchOf[i] == last) batchOf[i] = -2;  // member, drawn later
    else last = batchOf[i];
  }
}

Renderer* Renderer::getInstance() {
  // Never destroyed: textures and programs that outlive main() still find it. Hosts shut
  // down in order with setBackend(nullptr).
  static Renderer* renderer = new Renderer();
  return renderer;
}

RenderBackend* currentBackend() { return Renderer::getInstance()->getBackend(); }
RenderState& currentRenderState() { return Renderer::getInstance()->getState(); }

// Queue 0 belongs to the frame itself. The queues are held by pointer, so a Queue reference stays
// valid when a nested target adds another.
Renderer::Renderer() { queues_.push_back(std::make_unique<Queue>()); }

Renderer::~Renderer() = default;

// Needs the backend that made the objects to be still in place, since the stream buffers are
// deleted through it. The zeroed names make executeQueue create new ones when it next has
// vertices.
void Renderer::releaseGpuObjects() {
  TextureCache::getInstance()->removeAll();
  ProgramCache::getInstance()->removeAll();
  white_.reset();
  if (backend_) {
    if (streamVbo_) backend_->deleteBuffer(streamVbo_);
    if (streamIbo_) backend_->deleteBuffer(streamIbo_);
  }
  streamVbo_ = streamIbo_ = 0;
}

void Renderer::setBackend(std::unique_ptr<RenderBackend> backend) {
  // Must come before the assignment, which destroys the old backend.
  releaseGpuObjects();
  backend_ = std::move(backend);
  state_.setBackend(backend_.get());
}

// Unlike setBackend this deletes nothing: the old names mean nothing in the new context, so the
// objects are kept and given new backend objects in place. Pointers to textures and programs held
// elsewhere therefore stay valid.
bool Renderer::recreateOnNewContext(std::unique_ptr<RenderBackend> backend) {
  backend_ = std::move(backend);  // the old one only forgets; its context is gone
  state_.setBackend(backend_.get());
  streamVbo_ = streamIbo_ = 0;
  size_t textures = 0, targets = 0, programs = 0, failed = 0, empty = 0;
  Texture2D::recreateAll(textures, failed, empty);
  RenderTarget::recreateAll(targets, failed);
  GLProgram::recreateAll(programs, failed);
  if (white_) {  // the one texture of ours that no file holds
    const uint8_t px[4] = {255, 255, 255, 255};
    // The white texture has no file either, so it is taken out of the empty count and then counted
    // as made or failed.
    if (empty) --empty;
    ++(white_->initWithData(px, 1, 1, false) ? textures : failed);
  }
  log(failed ? LogPriority::Error : LogPriority::Info, "render",
      "new GL context: made %zu textures, %zu render targets and %zu programs again; %zu could not be, "
      "%zu textures without a file left empty",
      textures, targets, programs, failed, empty);
  return failed == 0;
}

// Stands in where a draw has no texture, so that the same programs serve it: sampling white leaves
// the colour unchanged. Created on first use, and null while there is no backend.
Texture2D* Renderer::getWhiteTexture() {
  if (!white_ && backend_) {
    const uint8_t px[4] = {255, 255, 255, 255};
    white_ = Texture2D::createWithData(px, 1, 1, false);
  }
  return white_.get();
}

void Renderer::beginFrame(const Viewport& viewport, const Mat4& projection, const Mat4& view) {
  viewport_ = viewport;
  projection_ = projection;
  view_ = view;
  // The view is applied first, then the projection. Batches, clips and the folds' plane mapping
  // all use this product.
  viewProjection_ = projection * view;
  depth_ = 0;
  queues_[0]->clear();
  stats_ = FrameStats{};
  state_.resetCounters();
  inFrame_ = true;
  // The queue and the counters are reset even without a backend, so a frame can still be submitted
  // and is then dropped.
  if (!backend_) return;
  backend_->beginFrame();
  state_.bindRenderTarget(0);
  state_.setViewport(viewport);
  clips_.clear();
  // glClear is also limited by the scissor box, so a clip left open by the last frame would leave
  // part of the target uncleared.
  state_.setCapability(Capability::ScissorTest, false);
  state_.setDepthMask(true);  // glClear honours the depth mask
  backend_->clear(clearColour_, true, true);
}

// Clips to the bounding box, in window pixels, of the transformed rectangle's four corners, so a
// rotated rectangle clips to more than its own area. The scissor changes at once and not through
// the queue: it affects what is drawn after the call, under the viewport set at that moment.
void Renderer::pushClip(const Mat4& transform, Size size) {
  const Viewport& vp = state_.viewport();
  const Mat4 m = viewProjection_ * transform;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 c : {Vec2(0, 0), Vec2(size.width, 0), Vec2(0, size.height), Vec2(size.width, size.height)}) {
    Vec4 p = m.transform(Vec4(c.x, c.y, 0, 1));
    if (p.w <= 0) continue;  // behind the eye: leaves the box as wide as the rest allows
    float wx = float(vp.x) + (p.x / p.w + 1) * 0.5f * float(vp.width);
    float wy = float(vp.y) + (p.y / p.w + 1) * 0.5f * float(vp.height);
    x0 = std::min(x0, wx), y0 = std::min(y0, wy), x1 = std::max(x1, wx), y1 = std::max(y1, wy);
  }
  // Whole pixels whose centres lie inside, like the rasteriser's own coverage rule.
  int ix0 = int(std::lround(x0)), iy0 = int(std::lround(y0)), ix1 = int(std::lround(x1)), iy1 = int(std::lround(y1));
  // True when no corner lies in front of the eye; the box becomes empty and everything is clipped
  // away.
  if (x0 > x1) ix0 = ix1 = vp.x, iy0 = iy1 = vp.y;
  if (!clips_.empty()) {
    const Viewport& o = clips_.back();
    // Intersected with the enclosing clip, so each box on the stack already includes its parents
    // and popClip only has to restore the one below.
    ix0 = std::max(ix0, o.x), iy0 = std::max(iy0, o.y);
    ix1 = std::min(ix1, o.x + o.width), iy1 = std::min(iy1, o.y + o.height);
  }
  // Boxes that do not overlap would give a negative size, which GL rejects; zero clips everything.
  Viewport box{ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
  clips_.push_back(box);
  state_.setScissor(box);
  state_.setCapability(Capability::ScissorTest, true);
}

void Renderer::popClip() {
  // A pop without a matching push is ignored.
  if (clips_.empty()) return;
  clips_.pop_back();
  if (clips_.empty()) {
    state_.setCapability(Capability::ScissorTest, false);
  } else {
    state_.setScissor(clips_.back());
  }
}

void Renderer::addCommand(RenderCommand* command) {
  if (!command) return;
  Queue& q = *queues_[depth_];
  // The sequence number equals the index at submission, which foldOverSince relies on when it
  // marks entries by index.
  q.entries.push_back(Queue::Entry{command->getGlobalOrder(), uint32_t(q.entries.size()), command});
}

RenderQueueMark Renderer::getQueueMark() const {
  // Marks the place of the next submission in the current queue. It goes stale when that queue is
  // cleared.
  const Queue& q = *queues_[depth_];
  return RenderQueueMark{q.pass, uint32_t(q.entries.size())};
}

bool Renderer::foldOverSince(RenderQueueMark mark, float globalOrder, Texture2D* picture, Vec2 corner, Size size) {
  // Checks everything before changing anything, so after false the queue is untouched and the
  // caller can still draw the picture as a command of its own.
  Queue& q = *queues_[depth_];
  if (!picture || mark.pass != q.pass || mark.index > q.entries.size() || q.foldCount == 2 ||
      (q.foldCount == 1 && q.folds[0].picture != picture) || size.width <= 0 || size.height <= 0)
    return false;
  for (size_t i = mark.index; i < q.entries.size(); ++i) {
    const RenderCommand* rc = q.entries[i].cmd;
    if (q.entries[i].z != globalOrder) continue;  // sorted before or after the picture's place
    switch (rc->getType()) {
      case RenderCommand::Type::Triangles: {
        const auto& t = static_cast<const TrianglesCommand&>(*rc);
        // A command with its own program state is refused, since drawBatch replaces the program of
        // a folded batch with a built-in one.
        if (t.getProgramState() || !overlayModeOf(t.getBlendFunc())) return false;
        break;
      }
      case RenderCommand::Type::Mesh:
        if (!overlayModeOf(static_cast<const MeshCommand&>(*rc).getBlendFunc())) return false;
        break;
      case RenderCommand::Type::Custom:
        if (!static_cast<const CustomCommand&>(*rc).takesFolds()) return false;
        break;
    }
  }
  // The entries are still in submission order here, so index and sequence number agree.
  if (q.overlaysOf.size() < q.entries.size()) q.overlaysOf.resize(q.entries.size(), 0);
  const auto bit = uint8_t(1u << q.foldCount);
  for (size_t i = mark.index; i < q.entries.size(); ++i)
    if (q.entries[i].z == globalOrder) q.overlaysOf[i] |= bit;
  // Stores the corner and one over the size: 200 by 100 becomes 0.005 and 0.01, so an offset from
  // the corner turns into a 0 to 1 position by multiplication.
  q.folds[q.foldCount++] = Queue::Fold{picture, Vec4(corner.x, corner.y, 1.0f / size.width, 1.0f / size.height)};
  return true;
}

void Renderer::prepareBatches(Queue& q) {
  q.sortByOrder();
  // Uses the viewport now set, so the target and its viewport must be in place before the queue is
  // executed.
  const PixelGrid grid = pixelGridOf(viewProjection_, state_.viewport());
  q.gridExact = grid.exact;
  q.batchOf.assign(q.entries.size(), -1);
  int32_t open = -1;  // batch that the next triangles command may join
  for (size_t i = 0; i < q.entries.size(); ++i) {
    RenderCommand* rc = q.entries[i].cmd;
    if (rc->getType() != RenderCommand::Type::Triangles) {
      // A mesh or custom draw ends the batch. Triangles after it must not join a draw from before
      // it, or they would change places with it.
      open = -1;
      continue;
    }
    q.addTriangles(i, static_cast<TrianglesCommand&>(*rc), grid, open);
  }
  q.placeBatchDraws();
}

void Renderer::drawBatch(Queue& q, size_t index) {
  const Queue::Batch& b = q.batches[index];
  // With the depth test off GL writes no depth either, so a depth mask left by a mesh needs no
  // reset here.
  state_.setCapability(Capability::DepthTest, false);
  state_.setCapability(Capability::CullFace, false);
  state_.applyBlend(b.blend);

  GLProgram* program = nullptr;
  if (b.overlays) {
    // Folds come first: foldOverSince lets no command with a program state through, so nothing of
    // the batch's own program is lost.
    program = useOverlayProgram(q, index);
    if (!program) return;
  } else if (b.programState) {
    program = b.programState->getProgram();
    // Unit 0 is the batch's own texture.
    b.programState->apply(Mat4{}, 1);
    b.programState->useNearestSampling(b.nearest);
  } else {
    // Opaque white vertices leave the texel as it is: skip the multiply, a cost every pixel pays.
    program = ProgramCache::getInstance()->getProgram(b.white && b.texture ? GLProgram::SHADER_POSITION_TEXTURE
                                                                            : GLProgram::SHADER_POSITION_TEXTURE_COLOR);
    if (!program) return;
    program->use();
    // The vertices are already in world space, so the model matrix is the identity.
    program->setBuiltinUniforms(Mat4{});
  }
  program->setUniformInt(program->getUniformLocation(GLProgram::UNIFORM_NAME_SAMPLER0), 0);
  Texture2D* tex = b.texture ? b.texture : getWhiteTexture();
  // Set for true and false alike, because sampling belongs to the texture and another batch may
  // have left it the other way.
  if (tex) tex->useNearestSampling(b.nearest);
  state_.bindTexture(0, tex ? tex->getName() : 0);
  // Has to precede the attribute pointers, which refer to the array buffer bound when they are
  // set.
  state_.bindBuffer(BufferTarget::Array, streamVbo_);
  state_.bindBuffer(BufferTarget::ElementArray, streamIbo_);
  int pos = program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION);
  int col = program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR);
  int uv = program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD);
  uint32_t mask = 0;
  // A location is negative when the program lacks the attribute, as the colour can be in the
  // program for white batches. It is then left out of the mask and gets no pointer.
  for (int loc : {pos, col, uv})
    if (loc >= 0 && loc < RenderState::kMaxAttribs) mask |= 1u << unsigned(loc);
  state_.setEnabledAttribs(mask);
  // Pointers start at the batch's first vertex, which is why its indices count from 0: a batch at
  // vertex 100 begins at byte 2400. Colour follows the 12 bytes of position and the texture
  // coordinate follows at 16.
  size_t base = size_t(b.vertStart) * size_t(kStride);
  if (pos >= 0) state_.vertexAttribPointer(pos, 3, DataType::Float, false, kStride, base + 0);
  if (col >= 0) state_.vertexAttribPointer(col, 4, DataType::UnsignedByte, true, kStride, base + 12);
  if (uv >= 0) state_.vertexAttribPointer(uv, 2, DataType::Float, false, kStride, base + 16);
  state_.drawElements(Primitive::Triangles, int(b.indexCount), IndexType::U16, size_t(b.indexStart) * 2);
  stats_.vertices += b.vertCount;
}

// The batch's folds: one picture on unit 1, placed by one or two maps.
GLProgram* Renderer::useOverlayProgram(const Queue& q, size_t index) {
  const Queue::Batch& b = q.batches[index];
  // Built once, so drawing a batch makes no strings. The loop order fixes the index: four keys per
  // mode, two per fold count, then white before coloured.
  static const auto keys = [] {
    std::array<std::string, 12> k;
    size_t i = 0;
    for (char mode : {'p', 's', 'a'})
      for (int count : {1, 2})
        for (bool coloured : {false, true}) k[i++] = shaders::overlayProgramKey(mode, count, coloured);
    return k;
  }();
  const char mode = overlayModeOf(b.blend);
  const size_t modeIndex = mode == 'p' ? 0 : mode == 's' ? 1 : 2;
  const bool two = b.overlays == 3;
  GLProgram* program =
      ProgramCache::getInstance()->getProgram(keys[modeIndex * 4 + (two ? 2 : 0) + (b.white ? 0 : 1)]);
  if (!program) return nullptr;
  program->use();
  program->setBuiltinUniforms(Mat4{});
  // Bits equal to 2 mean the second fold alone, as for commands queued after the first fold was
  // made; its map then goes into the first slot.
  const Queue::Fold& first = q.folds[b.overlays == 2 ? 1 : 0];
  program->setUniform(program->getUniformLocation("u_overlayMap0"), UniformType::Vec4, &first.map.x);
  if (two) program->setUniform(program->getUniformLocation("u_overlayMap1"), UniformType::Vec4, &q.folds[1].map.x);
  program->setUniformInt(program->getUniformLocation("u_overlay"), 1);
  // Sampled as the picture's own pass would have been: nearest where it meets pixels 1:1.
  first.picture->useNearestSampling(q.gridExact);
  state_.bindTexture(1, first.picture->getName());
  return program;
}

GLProgram* useFoldedProgram(GLProgram* program) { return Renderer::getInstance()->foldedProgram(program); }

GLProgram* Renderer::foldedProgram(GLProgram* program) {
  // Outside a folded command the program comes back untouched and not put in use, so callers still
  // call use() themselves.
  if (!foldQueue_ || !program) return program;
  const Queue& q = *foldQueue_;
  // Reads the blending from the cache, so the caller must set it before asking; drawMesh does so.
  const char mode = state_.isEnabled(Capability::Blend) ? overlayModeOf(state_.blendFactors()) : 'p';
  const bool two = foldBits_ == 3;
  GLProgram* folded = mode ? program->foldedVariant(mode, two ? 2 : 1) : nullptr;
  if (!folded) {
    // Reported once per run, since the same draw would otherwise log it in each frame.
    static bool told = false;
    if (!told) log(LogPriority::Error, kTag, "a folded picture cannot be laid over a draw: it stays over the picture");
    told = true;
    return program;
  }
  folded->use();
  const Queue::Fold& first = q.folds[foldBits_ == 2 ? 1 : 0];
  folded->setUniform(folded->getUniformLocation("u_overlayMap0"), UniformType::Vec4, &first.map.x);
  if (two) folded->setUniform(folded->getUniformLocation("u_overlayMap1"), UniformType::Vec4, &q.folds[1].map.x);
  // Window pixels to the design plane: the inverse of the plane's projection onto them.
  const Viewport& vp = state_.viewport();
  const float* m = viewProjection_.m;  // column-major; the plane's x, y and 1 give clip x, y, w
  const float hw = float(vp.width) / 2, hh = float(vp.height) / 2;
  const float cx = float(vp.x) + hw, cy = float(vp.y) + hh;
  // Rows for window x, window y and w of a design point (x, y, 0, 1). The window centre is
  // multiplied by w because the division by w comes later, and the z column drops out as z is 0.
  const double a[3][3] = {{hw * m[0] + cx * m[3], hw * m[4] + cx * m[7], hw * m[12] + cx * m[15]},
                          {hh * m[1] + cy * m[3], hh * m[5] + cy * m[7], hh * m[13] + cy * m[15]},
                          {m[3], m[7], m[15]}};
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  float inv[9] = {};  // column-major, for a mat3 uniform
  // Zero when the plane is seen edge-on and has no inverse; the matrix then stays all zero.
  if (det != 0) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        // inverse[r][c] = cofactor[c][r] / det
        const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
        // Taking the next two rows and columns cyclically gives each cofactor its sign without a
        // separate factor. The product with (pixel x, pixel y, 1) is the design point up to a
        // scale, so it is divided by its third component.
        inv[c * 3 + r] = float((a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det);
      }
  }
  folded->setUniform(folded->getUniformLocation("u_windowToPlane"), UniformType::Mat3, inv);
  // The last unit, 7, leaves units 0 to 6 to the draw itself.
  constexpr int kUnit = RenderState::kTextureUnits - 1;
  first.picture->useNearestSampling(q.gridExact);
  state_.bindTexture(kUnit, first.picture->getName());
  folded->setUniformInt(folded->getUniformLocation("u_overlay"), kUnit);
  return folded;
}

// Draws from the mesh's own buffers with the transform as a uniform, so meshes are not merged.
// Depth, culling and blending are set from the command and left that way; later draws set what
// they need.
void Renderer::drawMesh(const MeshCommand& cmd) {
  Mesh* mesh = cmd.getMesh();
  if (!mesh || mesh->getIndexCount() == 0) return;
  uint32_t vbo = mesh->getVertexBuffer();
  uint32_t ibo = mesh->getIndexBuffer();
  if (!vbo || !ibo) return;

  state_.setCapability(Capability::DepthTest, cmd.isDepthTest());
  state_.setDepthMask(cmd.isDepthWrite());
  state_.setCapability(Capability::CullFace, cmd.isCullFace());
  if (cmd.isCullFace()) state_.setCullFace(cmd.getCullFace());
  BlendFunc blend = cmd.getBlendFunc();
  state_.applyBlend(blend);

  Color4F c = cmd.getColor();
  // Premultiplied blending expects colour already scaled by alpha: red 1 at alpha 0.5 is sent as
  // 0.5.
  if (!blend.isDisabled() && blend.src == BlendFactor::One) c = Color4F(c.r * c.a, c.g * c.a, c.b * c.a, c.a);

  GLProgram* program = nullptr;
  state_.bindBuffer(BufferTarget::Array, vbo);
  if (ProgramState* ps = cmd.getProgramState()) {
    program = ps->apply(cmd.getTransform());
    if (!program) return;
  } else {
    const char* key = mesh->hasAttrib(VertexAttribKind::Normal) ? GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE
                                                                 : GLProgram::SHADER_3D_POSITION_TEXTURE;
    program = ProgramCache::getInstance()->getProgram(key);
    if (!program) return;
    // Must follow applyBlend, because the variant is chosen by the blending then in the cache.
    program = useFoldedProgram(program);
    program->use();
    program->setBuiltinUniforms(cmd.getTransform());
  }
  const float colour[4] = {c.r, c.g, c.b, c.a};
  program->setUniform(program->getUniformLocation(GLProgram::UNIFORM_NAME_COLOR), UniformType::Vec4, colour);
  program->setUniformInt(program->getUniformLocation(GLProgram::UNIFORM_NAME_SAMPLER0), 0);
  Texture2D* tex = cmd.getTexture() ? cmd.getTexture() : getWhiteTexture();
  state_.bindTexture(0, tex ? tex->getName() : 0);

  uint32_t mask = 0;
  int locs[8];
  const auto& attribs = mesh->getMeshVertexAttribs();
  // Attributes after the eighth are ignored, here and in the loop below, to stay within locs.
  for (size_t i = 0; i < attribs.size() && i < 8; ++i) {
    locs[i] = program->getAttribLocation(attribs[i].name());
    if (locs[i] >= 0 && locs[i] < RenderState::kMaxAttribs) mask |= 1u << unsigned(locs[i]);
  }
  state_.setEnabledAttribs(mask);
  size_t offset = 0;
  for (size_t i = 0; i < attribs.size() && i < 8; ++i) {
    if (locs[i] >= 0)
      state_.vertexAttribPointer(locs[i], attribs[i].size, attribs[i].type, false, mesh->getVertexSizeInBytes(),
                                 offset);
    // Advances for attributes the program does not read as well, since their bytes are still in
    // the vertex: after a position and a normal of three floats each, the texture coordinate is at
    // 24 whether or not the normal is used.
    offset += size_t(attribs[i].attribSizeBytes());
  }
  state_.bindBuffer(BufferTarget::ElementArray, ibo);
  state_.drawElements(mesh->getPrimitiveType(), mesh->getIndexCount(), mesh->getIndexFormat(), 0);
}

// The caller must have checked that there is a backend and set the target and viewport.
void Renderer::executeQueue(Queue& q) {
  prepareBatches(q);
  // The whole queue is uploaded at once, before the first draw, and batches then address it by
  // offset. A queue with only meshes and custom commands skips the upload.
  if (!q.verts.empty()) {
    if (!streamVbo_) streamVbo_ = backend_->createBuffer(BufferTarget::Array, nullptr, 0, BufferUsage::Stream);
    if (!streamIbo_) streamIbo_ = backend_->createBuffer(BufferTarget::ElementArray, nullptr, 0, BufferUsage::Stream);
    backend_->uploadBuffer(streamVbo_, BufferTarget::Array, q.verts.data(), q.verts.size() * sizeof(V3F_C4B_T2F),
                           BufferUsage::Stream);
    backend_->uploadBuffer(streamIbo_, BufferTarget::ElementArray, q.indices.data(),
                           q.indices.size() * sizeof(uint16_t), BufferUsage::Stream);
  }
  for (size_t i = 0; i < q.entries.size(); ++i) {
    RenderCommand* rc = q.entries[i].cmd;
    ++stats_.commands;
    // Reported for each command in sorted order, including triangles whose draw is merged into a
    // later entry.
    backend_->commandExecuted(*rc);
    // Meshes and custom draws take their folds through the program they use.
    const uint32_t seq = q.entries[i].seq;
    foldBits_ = seq < q.overlaysOf.size() ? q.overlaysOf[seq] : 0;
    foldQueue_ = foldBits_ ? &q : nullptr;
    switch (rc->getType()) {
      case RenderCommand::Type::Triangles:
        // Negative entries are skipped: they have nothing to draw, or their batch draws at a later
        // member.
        if (q.batchOf[i] >= 0) drawBatch(q, size_t(q.batchOf[i]));
        break;
      case RenderCommand::Type::Mesh:
        drawMesh(static_cast<MeshCommand&>(*rc));
        break;
      case RenderCommand::Type::Custom: {
        auto& cc = static_cast<CustomCommand&>(*rc);
        if (cc.func) cc.func();
        break;
      }
    }
    // Reset after each command, so a program requested outside a folded one is not replaced by a
    // variant.
    foldQueue_ = nullptr;
    foldBits_ = 0;
  }
}

void Renderer::render() {
  Queue& q = *queues_[0];
  if (backend_ && inFrame_) executeQueue(q);
  stats_.drawCalls = state_.drawCalls();
  stats_.stateChanges = state_.stateChanges();
  // Cleared even if nothing was drawn, since the borrowed commands may not outlive the frame.
  q.clear();
}

void Renderer::renderToTarget(RenderTarget* target, Color4F clear, const std::function<void()>& submit) {
  // Raising the depth first sends addCommand calls made by submit() to this level's queue. A
  // further renderToTarget inside submit() goes one level deeper and is finished before this queue
  // is executed.
  ++depth_;
  if (queues_.size() <= depth_) queues_.push_back(std::make_unique<Queue>());
  Queue& q = *queues_[depth_];
  q.clear();
  submit();
  // Without a backend or a framebuffer, submit() has still run and its commands are dropped.
  if (backend_ && target && target->getFramebuffer()) {
    uint32_t previousTarget = state_.boundRenderTarget();
    Viewport previousViewport = state_.viewport();
    std::vector<Viewport> outerClips;
    // The outer clips are in pixels of another target, so they are set aside and this target
    // starts unclipped.
    outerClips.swap(clips_);
    state_.bindRenderTarget(target->getFramebuffer());
    state_.setViewport(Viewport{0, 0, target->getWidth(), target->getHeight()});
    state_.setCapability(Capability::ScissorTest, false);
    // A mesh drawn earlier may have turned depth writes off, and the clear would then skip the
    // depth buffer.
    state_.setDepthMask(true);
    backend_->clear(clear, true, true);
    executeQueue(q);
    state_.bindRenderTarget(previousTarget);
    state_.setViewport(previousViewport);
    clips_.swap(outerClips);
    // The scissor box may have been changed by clips inside the target, so the outer one is set
    // again before the test is switched back on.
    if (!clips_.empty()) state_.setScissor(clips_.back());
    state_.setCapability(Capability::ScissorTest, !clips_.empty());
  }
  q.clear();
  --depth_;
}

void Renderer::endFrame() {
  // A second call, or one without beginFrame, changes nothing, so frames are not counted twice.
  if (!inFrame_) return;
  inFrame_ = false;
  // Taken again after render(), so draws issued between the two calls are counted.
  stats_.drawCalls = state_.drawCalls();
  stats_.stateChanges = state_.stateChanges();
  ++frames_;
  if (backend_) backend_->endFrame();
}

bool Renderer::readPixels(PixelBuffer& out) {
  if (!backend_) return false;
  // Reads the frame and not a render target that may still be bound; target 0 stays bound
  // afterwards.
  state_.bindRenderTarget(0);
  return backend_->readPixels(viewport_.x, viewport_.y, viewport_.width, viewport_.height, out);
}

bool Renderer::saveScreenshot(const std::string& path) {
  PixelBuffer px;
  if (!readPixels(px)) {
    log(LogPriority::Error, kTag, "%s: no pixels to save (backend %s)", path.c_str(),
        backend_ ? backend_->name() : "none");
    return false;
  }
  return writePng(path, px.width, px.height, px.rgba.data());
}

}  // namespace qe
