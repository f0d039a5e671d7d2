/*
 * Builds models as a list of flat polygons, each with one palette slot, and turns that list into
 * indexed vertex data or OBJ text. The shape methods all end in face(), which drops polygons with
 * no area; loft() and cylinder() get there through faceOut(), which settles the winding, while
 * plate() and box() rely on the outline's order. mirrorX(), append() and transform() work on the
 * faces gathered so far, so their place among the calls matters. bake() reads the finished list
 * without changing it, lights each face in authored space and only then undoes the placement;
 * toObj() prints what bake() returned.
 */
#include "Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/base/Numbers.h"

namespace gen {

// Slots count along the rows, and the margin keeps texture filtering from picking up a
// neighbouring band. Slot 5, band 3 gives col 1, row 1, so x runs 133 to 251 and y 133 to 155: 118
// by 22 usable pixels.
void bandRect(int slot, int band, int& x0, int& y0, int& x1, int& y1) {
  int col = slot % 4, row = slot / 4;
  x0 = col * kSlotPx + kBandMargin;
  x1 = (col + 1) * kSlotPx - kBandMargin;
  y0 = row * kSlotPx + (3 - band) * kBandPx + kBandMargin;
  y1 = row * kSlotPx + (4 - band) * kBandPx - kBandMargin;
}

V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 normalize(V3 a) {
  float l = std::sqrt(dot(a, a));
  // A zero vector becomes +z instead of dividing by zero, so callers get a unit vector even from a
  // face without area.
  return l > 0 ? a * (1 / l) : V3{0, 0, 1};
}

// Newell's method: twice the polygon's area along its normal, robust for slightly
// non-planar polygons.
static V3 newellNormal(const std::vector<V3>& p) {
  V3 n;
  for (size_t i = 0; i < p.size(); ++i) {
    const V3& a = p[i];
    const V3& b = p[(i + 1) % p.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

static V3 faceNormal(const std::vector<V3>& p) { return normalize(newellNormal(p)); }

static V3 centroid(const std::vector<V3>& p) {
  V3 c;
  for (const auto& v : p) c = c + v;
  return c * (1.f / float(p.size()));
}

// The normal's length is twice the area, so a squared length under 1e-8 means an area below
// 0.00005 square units.
static bool degenerate(const std::vector<V3>& p) {
  const V3 n = newellNormal(p);
  return dot(n, n) < 1e-8f;
}

// The last step before a polygon is stored: points closer than 0.00001 units to the one before are
// merged, and what is left must have three corners and some area. Callers may therefore pass
// collapsed quads freely: one with two equal corners is stored as a triangle.
void MeshBuilder::face(std::vector<V3> pts, int slot, int band) {
  // Drop repeated points (rings that close to a tip produce them).
  std::vector<V3> clean;
  for (const auto& p : pts) {
    if (!clean.empty()) {
      V3 d = p - clean.back();
      if (dot(d, d) < 1e-10f) continue;
    }
    clean.push_back(p);
  }
  // The ring is closed, so the tail is also compared with the first point; the loop handles
  // several repeats at the end.
  while (clean.size() > 1) {
    V3 d = clean.front() - clean.back();
    if (dot(d, d) < 1e-10f) clean.pop_back(); else break;
  }
  if (clean.size() < 3 || degenerate(clean)) return;
  faces_.push_back({std::move(clean), slot, band});
}

// `inside` must lie behind the face's plane, since only the sign of the dot product decides the
// flip. Repeated points add nothing to the normal, so this works before face() has cleaned them.
void MeshBuilder::faceOut(std::vector<V3> pts, int slot, V3 inside, int band) {
  if (pts.size() < 3) return;
  V3 n = faceNormal(pts);
  if (dot(n, centroid(pts) - inside) < 0) std::reverse(pts.begin(), pts.end());
  face(std::move(pts), slot, band);
}

// The first point is at +x when phase is 0, and the angle grows from +x towards +z. That is
// clockwise seen from +y, so a ring used directly as an upward face needs faceOut() to turn it.
std::vector<V3> ring(float y, float cx, float cz, float rx, float rz, int n, float phase) {
  std::vector<V3> r;
  for (int i = 0; i < n; ++i) {
    float a = phase + 2.f * float(M_PI) * i / n;
    r.push_back({cx + rx * std::cos(a), y, cz + rz * std::sin(a)});
  }
  return r;
}

// Here the angle grows from +x towards +y, which is counter-clockwise seen from +z.
std::vector<V3> ringZ(float z, float cx, float cy, float rx, float ry, int n, float phase) {
  std::vector<V3> r;
  for (int i = 0; i < n; ++i) {
    float a = phase + 2.f * float(M_PI) * i / n;
    r.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a), z});
  }
  return r;
}

// Point j of one ring is joined to point j of the next, so rings need matching counts and matching
// start angles or the tube twists. A ring of zero radius makes a tip: its quads lose a corner in
// face(), and a cap on it vanishes.
void MeshBuilder::loft(const std::vector<std::vector<V3>>& rings, int slot, bool capStart,
                       bool capEnd, int capSlot) {
  if (rings.size() < 2) return;
  size_t n = rings[0].size();
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    // The midpoint between the two ring centres serves as the inner point for this segment's
    // quads, so a tube whose centre wanders still gets outward faces.
    V3 inside = (centroid(rings[i]) + centroid(rings[i + 1])) * 0.5f;
    for (size_t j = 0; j < n; ++j) {
      size_t k = (j + 1) % n;
      faceOut({rings[i][j], rings[i][k], rings[i + 1][k], rings[i + 1][j]}, slot, inside);
    }
  }
  int cs = capSlot < 0 ? slot : capSlot;
  // Caps need a point off their own plane, so they are turned away from the mean of all ring
  // centres.
  V3 all;
  for (const auto& r : rings) all = all + centroid(r);
  all = all * (1.f / float(rings.size()));
  if (capStart) faceOut(rings.front(), cs, all);
  if (capEnd) faceOut(rings.back(), cs, all);
}

void MeshBuilder::plate(const std::vector<std::pair<float, float>>& poly, float z0, float z1,
                        int topSlot, int sideSlot, int bottomSlot) {
  // Fan triangles would break on concave outlines: split into triangles by ear clipping.
  std::vector<int> idx(poly.size());
  for (size_t i = 0; i < poly.size(); ++i) idx[i] = int(i);
  std::vector<std::array<int, 3>> tris;
  // Twice the signed area of triangle a, b, c: positive when the outline turns left at b, which is
  // a convex corner in a counter-clockwise outline.
  auto crossAt = [&](int a, int b, int c) {
    return (poly[b].first - poly[a].first) * (poly[c].second - poly[a].second) -
           (poly[b].second - poly[a].second) * (poly[c].first - poly[a].first);
  };
  int guard = 0;
  // Each pass cuts one corner and starts again, since removing it can turn a neighbour into an
  // ear. The loop ends at three corners, or when no ear is found.
  while (idx.size() > 3 && guard++ < 1000) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
      if (crossAt(a, b, c) <= 1e-6f) continue;
      bool ear = true;
      for (int o : idx) {
        if (o == a || o == b || o == c) continue;
        // A corner lying on the triangle's edge counts as inside too, so the cut never runs
        // through another point of the outline.
        if (crossAt(a, b, o) >= 0 && crossAt(b, c, o) >= 0 && crossAt(c, a, o) >= 0) { ear = false; break; }
      }
      if (!ear) continue;
      tris.push_back({a, b, c});
      idx.erase(idx.begin() + long(i));
      clipped = true;
      break;
    }
    if (!clipped) break;
  }
  if (idx.size() == 3) tris.push_back({idx[0], idx[1], idx[2]});
  auto P = [&](int i, float z) { return V3{poly[i].first, poly[i].second, z}; };
  // Convex outlines stay one face so their decal maps across the whole plate.
  bool convex = tris.size() == poly.size() - 2;
  // The triangle count alone can't tell the shapes apart: an L of six corners also gives 6 - 2 = 4
  // triangles. Its inner corner turns right, which is what this test catches; corners on a
  // straight line pass.
  for (size_t i = 0; convex && i < poly.size(); ++i)
    if (crossAt(int(i), int((i + 1) % poly.size()), int((i + 2) % poly.size())) < -1e-6f) convex = false;
  if (convex) {
    std::vector<V3> top, bot;
    for (size_t i = 0; i < poly.size(); ++i) top.push_back(P(int(i), z1));
    // The bottom runs through the outline backwards so that it faces -z.
    for (size_t i = poly.size(); i-- > 0;) bot.push_back(P(int(i), z0));
    face(top, topSlot);
    face(bot, bottomSlot);
  } else {
    for (auto& t : tris) {
      face({P(t[0], z1), P(t[1], z1), P(t[2], z1)}, topSlot);
      face({P(t[2], z0), P(t[1], z0), P(t[0], z0)}, bottomSlot);
    }
  }
  for (size_t i = 0; i < poly.size(); ++i) {
    int a = int(i), b = int((i + 1) % poly.size());
    // With a counter-clockwise outline and z0 below z1, this order makes the wall face away from
    // the plate; faceOut() is not used here, so a clockwise outline would turn the walls inwards.
    face({P(a, z0), P(b, z0), P(b, z1), P(a, z1)}, sideSlot);
  }
}

// h holds half sizes, so c.z - h.z and c.z + h.z are the two faces. A negative topSlot gives the
// top the same material as the rest.
void MeshBuilder::box(V3 c, V3 h, int slot, int topSlot) {
  std::vector<std::pair<float, float>> poly = {
      {c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}};
  plate(poly, c.z - h.z, c.z + h.z, topSlot < 0 ? slot : topSlot, slot, slot);
}

void MeshBuilder::cylinder(V3 a, V3 b, float ra, float rb, int sides, int slot, int capSlot,
                           float phase) {
  V3 axis = normalize(b - a);
  // The reference must not be parallel to the axis or the cross product would vanish, so an axis
  // close to z uses x instead.
  V3 ref = std::fabs(axis.z) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
  V3 u = normalize(cross(axis, ref)), v = cross(axis, u);
  std::vector<V3> r0, r1;
  for (int i = 0; i < sides; ++i) {
    float t = phase + 2.f * float(M_PI) * i / sides;
    V3 d = u * std::cos(t) + v * std::sin(t);
    r0.push_back(a + d * ra);
    r1.push_back(b + d * rb);
  }
  // Both rings use the same angles, so the sides run straight; a radius of 0 at one end gives a
  // cone.
  loft({r0, r1}, slot, true, true, capSlot);
}

// Faces added after this call get no mirrored twin, and a second call would double the existing
// ones.
void MeshBuilder::mirrorX() {
  // The count is taken first because the loop appends to the same list; each face is also copied
  // before the push, which may move the storage.
  size_t n = faces_.size();
  for (size_t i = 0; i < n; ++i) {
    Face f = faces_[i];
    for (auto& p : f.pts) p.x = -p.x;
    // Mirroring reverses the winding, so the order is turned back to keep the face pointing
    // outwards.
    std::reverse(f.pts.begin(), f.pts.end());
    faces_.push_back(f);
  }
}

void MeshBuilder::append(const MeshBuilder& o) {
  faces_.insert(faces_.end(), o.faces_.begin(), o.faces_.end());
}

// The order of the points stays as it is, so a matrix that mirrors would leave the faces inside
// out; mirrorX() is the way to do that.
void MeshBuilder::transform(const qe::Mat4& m) {
  for (auto& f : faces_)
    for (auto& p : f.pts) {
      qe::Vec3 q = m.transformPoint(qe::Vec3{p.x, p.y, p.z});
      p = {q.x, q.y, q.z};
    }
}

// A mesh without faces returns lo at 1e9 and hi at -1e9, so lo > hi marks it as empty.
void MeshBuilder::bounds(V3& lo, V3& hi) const {
  lo = {1e9f, 1e9f, 1e9f};
  hi = {-1e9f, -1e9f, -1e9f};
  for (const auto& f : faces_)
    for (const auto& p : f.pts) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

qe::Mat4 nodeRotation(float rx, float ry, float rz) {
  const float d = float(M_PI) / 180.f;
  // As the engine's node does it: x first, then y, then z, each angle clockwise (the 2D
  // rotation's convention carried to all three axes).
  return qe::Mat4::rotationZ(-rz * d) * qe::Mat4::rotationY(-ry * d) * qe::Mat4::rotationX(-rx * d);
}

static int bandFor(V3 n) {
  static const V3 light = normalize({-0.45f, 0.55f, 0.70f});
  float l = dot(n, light);
  if (l < -0.05f) return 0;
  if (l < 0.40f) return 1;
  if (l < 0.80f) return 2;
  return 3;
}

// The game shows rotation * (scale * v), so the stored v is the authored point rotated back and
// divided by the scale: at scale 0.13 a length of 10 is stored as about 76.9. The scale must not
// be 0.
qe::formats::MeshData bake(const MeshBuilder& mb, const Placement& pl, const std::string& name) {
  using namespace qe::formats;
  MeshData m;
  m.attribs = {{AttribKind::Position, 3}, {AttribKind::Normal, 3}, {AttribKind::TexCoord, 2}};
  qe::Mat4 rot = nodeRotation(pl.rx, pl.ry, pl.rz);
  qe::Mat4 inv = rot.inverse();
  float s = 1.f / pl.scale;
  MeshPart part;
  part.name = name;
  std::map<std::array<uint32_t, 8>, uint16_t> seen;
  // Vertices are compared by their exact bits, so two corners share an index only when position,
  // normal and texture coordinates all agree.
  auto bits = [](float f) { uint32_t b; std::memcpy(&b, &f, 4); return b; };
  for (const auto& f : mb.faces()) {
    V3 n = faceNormal(f.pts);
    int band = f.forcedBand >= 0 ? f.forcedBand : bandFor(n);
    int x0, y0, x1, y1;
    bandRect(f.slot, band, x0, y0, x1, y1);
    // Planar map of the face into its band, aspect kept, centred.
    V3 ua = normalize(std::fabs(n.z) > 0.9f ? V3{1, 0, 0} : cross({0, 0, 1}, n));
    V3 va = cross(n, ua);
    float umin = 1e9f, umax = -1e9f, vmin = 1e9f, vmax = -1e9f;
    for (const auto& p : f.pts) {
      umin = std::min(umin, dot(p, ua)); umax = std::max(umax, dot(p, ua));
      vmin = std::min(vmin, dot(p, va)); vmax = std::max(vmax, dot(p, va));
    }
    float bw = float(x1 - x0), bh = float(y1 - y0);
    float fw = std::max(umax - umin, 1e-3f), fh = std::max(vmax - vmin, 1e-3f);
    // The tighter direction sets the pixels per unit. A 40 by 20 face in a 118 by 22 band gets
    // min(2.95, 1.1) = 1.1, so it covers 44 by 22 pixels with 37 left free on either side.
    float k = std::min(bw / fw, bh / fh);
    float ox = x0 + (bw - fw * k) / 2, oy = y0 + (bh - fh * k) / 2;
    qe::Vec3 mn = inv.transformPoint(qe::Vec3{n.x, n.y, n.z});  // rotation only: no translation
    V3 nm = normalize({mn.x, mn.y, mn.z});
    std::vector<uint16_t> ids;
    for (const auto& p : f.pts) {
      qe::Vec3 q = inv.transformPoint(qe::Vec3{p.x, p.y, p.z});
      float px = ox + (dot(p, ua) - umin) * k;
      float py = oy + (vmax - dot(p, va)) * k;  // face "up" towards the image top
      // The pixel row counts down from the top while the stored coordinate counts up from the
      // bottom, hence 1 - py / size.
      float vert[8] = {q.x * s, q.y * s, q.z * s, nm.x, nm.y, nm.z, px / kPaletteSize,
                       1.f - py / kPaletteSize};
      std::array<uint32_t, 8> key;
      for (int i = 0; i < 8; ++i) key[i] = bits(vert[i]);
      auto it = seen.find(key);
      uint16_t id;
      if (it != seen.end()) {
        id = it->second;
      } else {
        // Indices are 16 bits wide, so a model can have at most 65536 distinct vertices.
        id = uint16_t(m.vertexCount++);
        m.vertices.insert(m.vertices.end(), vert, vert + 8);
        seen.emplace(key, id);
      }
      ids.push_back(id);
    }
    // A fan from the first corner, which keeps the winding and relies on faces being convex: a
    // quad gives 0, 1, 2 and 0, 2, 3.
    for (size_t i = 1; i + 1 < ids.size(); ++i) {
      part.indices.push_back(ids[0]);
      part.indices.push_back(ids[i]);
      part.indices.push_back(ids[i + 1]);
    }
  }
  m.parts.push_back(std::move(part));
  return m;
}

// The offsets 0, 3 and 6 used below are bake()'s layout of position, normal and texture
// coordinate, so the two must change together.
std::string toObj(const qe::formats::MeshData& m, const std::string& name) {
  std::string out = "# " + name + ": generated by asset_gen\n";
  const uint32_t fpv = m.floatsPerVertex();
  // One line of `n` floats from `first` of each vertex, to `decimals` places.
  auto lines = [&](const char* tag, int first, int n, int decimals) {
    for (uint32_t i = 0; i < m.vertexCount; ++i) {
      const float* v = &m.vertices[size_t(i) * fpv];
      out += tag;
      for (int k = 0; k < n; ++k) out += " " + qe::formatFixed(double(v[first + k]), decimals);
      out += '\n';
    }
  };
  lines("v", 0, 3, 5);
  lines("vt", 6, 2, 6);
  lines("vn", 3, 3, 5);
  out += "o " + name + "\n";
  char buf[160];
  for (const auto& p : m.parts)
    for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
      // OBJ counts from 1. Each vertex wrote one v, one vt and one vn line in the same order, so
      // one number serves for all three.
      unsigned a = p.indices[i] + 1u, b = p.indices[i + 1] + 1u, c = p.indices[i + 2] + 1u;
      std::snprintf(buf, sizeof buf, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
      out += buf;
    }
  return out;
}

}  // namespace gen
