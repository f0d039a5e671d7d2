#pragma once
// Low-poly meshes for the game's models. Every model is authored in "screen space": units
// are design pixels as the model will appear in its node (x right, y up the screen, z
// towards the viewer), at the size the player should see it. The writer then undoes the
// scale and 3D rotation that the game gives the model, so the game's numbers produce the
// authored look whatever they are (0.13 for the missile, 3.8 for one of the crafts).
//
// Shading is baked: the renderer draws 3D sprites unlit, so each face picks one of the
// four brightness bands of its palette slot from its normal and a fixed light coming
// from the upper left, in front of the screen. Faces are flat (no shared normals).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/formats/C3b.h"

namespace gen {

// Palette textures: 512 x 512, a 4 x 4 grid of 128-pixel slots; each slot holds four
// horizontal bands of 32 pixels, brightest at the top. Every model texture uses this
// layout, so any model can wear any of the game's skins.
enum Slot : int {
  kFriendly1, kFriendly2, kFriendly3, kGlass,
  kHostile1, kHostile2, kHostile3, kGlow,
  kDark, kMetal, kStripe, kEmblem,
  kGold, kGoldDark, kWhite, kBlack,
  kSlotCount
};
constexpr int kPaletteSize = 512;
constexpr int kSlotPx = 128;
constexpr int kBandPx = 32;
constexpr int kBandMargin = 5;
// Pixel rectangle (y down) of a slot's band: band 0 is the darkest, 3 the brightest.
void bandRect(int slot, int band, int& x0, int& y0, int& x1, int& y1);

struct V3 {
  float x = 0, y = 0, z = 0;
  V3() = default;
  V3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(float s) const { return {x * s, y * s, z * s}; }
};
V3 cross(V3 a, V3 b);
float dot(V3 a, V3 b);
V3 normalize(V3 a);

struct Face {
  std::vector<V3> pts;  // convex, counter-clockwise seen from outside
  int slot = kFriendly1;
  int forcedBand = -1;  // -1: from the light
};

class MeshBuilder {
 public:
  void face(std::vector<V3> pts, int slot, int band = -1);
  // Same, but flips the winding when the face's normal points towards `inside`.
  void faceOut(std::vector<V3> pts, int slot, V3 inside, int band = -1);
  // Rings of points joined into a closed tube; each ring has the same count. Caps close
  // the first and last ring when asked. slotOf(ring segment, side) picks the material.
  void loft(const std::vector<std::vector<V3>>& rings, int slot, bool capStart, bool capEnd,
            int capSlot = -1);
  // A flat plate: polygon in the xy plane (counter-clockwise from +z), between z0 and z1.
  void plate(const std::vector<std::pair<float, float>>& poly, float z0, float z1, int topSlot,
             int sideSlot, int bottomSlot);
  void box(V3 centre, V3 half, int slot, int topSlot = -1);
  // Cylinder along an axis from a to b; sides segments.
  void cylinder(V3 a, V3 b, float ra, float rb, int sides, int slot, int capSlot = -1,
                float phase = 0);
  // Copies every face mirrored in x (x -> -x), keeping the winding correct.
  void mirrorX();
  void append(const MeshBuilder& o);
  void transform(const qe::Mat4& m);
  const std::vector<Face>& faces() const { return faces_; }
  void bounds(V3& lo, V3& hi) const;

 private:
  std::vector<Face> faces_;
};

// Ellipse ring around the y axis at height y: centre (cx, cz), radii rx, rz.
std::vector<V3> ring(float y, float cx, float cz, float rx, float rz, int n, float phase = 0);

// The same around the z axis at depth z: centre (cx, cy), radii rx, ry.
std::vector<V3> ringZ(float z, float cx, float cy, float rx, float ry, int n, float phase = 0);

// How the game places the model: its node scale and 3D rotation (degrees).
struct Placement {
  float scale = 1;
  float rx = 0, ry = 0, rz = 0;
};
// The node rotation as the engine builds it from a 3D rotation (x, y, z) in degrees.
qe::Mat4 nodeRotation(float rx, float ry, float rz);

// Converts the authored mesh into model space for the placement and builds the vertex
// data (position, normal, texture coordinate).
qe::formats::MeshData bake(const MeshBuilder& mb, const Placement& place, const std::string& name);
std::string toObj(const qe::formats::MeshData& m, const std::string& name);

}  // namespace gen
