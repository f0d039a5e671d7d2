// The game's 3D models. Sizes are screen pixels as seen in the game (see Mesh.h); the
// reasoning behind each size is next to its model. Crafts are authored nose up (+y), top
// towards the viewer; enemies fly down the screen at rotation 0, so they are turned
// nose down before baking.
#include <algorithm>
#include <array>
#include <cmath>

#include "Gen.h"
#include "Mesh.h"
#include "Raster.h"

namespace gen {

namespace {

// Hexagonal hull section: half width w at the sides, top and bottom heights.
std::vector<V3> hullRing(float y, float w, float top, float bot, float xc = 0) {
  float mid = (top + bot) * 0.5f;
  return {{xc + w, y, mid}, {xc + 0.55f * w, y, top}, {xc - 0.55f * w, y, top},
          {xc - w, y, mid}, {xc - 0.55f * w, y, bot}, {xc + 0.55f * w, y, bot}};
}

// Plate whose outline lies in the (y, z) plane at thickness x0..x1: fins and keels.
void finYZ(MeshBuilder& mb, float x0, float x1, const std::vector<std::pair<float, float>>& yz,
           int slot, int side) {
  MeshBuilder f;
  f.plate(yz, x0, x1, slot, side, slot);
  // (a, b, c) -> (c, a, b) is a rotation, so windings stay right.
  qe::Mat4 m;
  m.m[0] = 0; m.m[1] = 1; m.m[2] = 0;
  m.m[4] = 0; m.m[5] = 0; m.m[6] = 1;
  m.m[8] = 1; m.m[9] = 0; m.m[10] = 0;
  f.transform(m);
  mb.append(f);
}

void turnNoseDown(MeshBuilder& mb) { mb.transform(qe::Mat4::rotationZ(float(M_PI))); }

void write(const MeshBuilder& mb, const Placement& pl, const std::string& file) {
  auto mesh = bake(mb, pl, file);
  std::string name = file.substr(0, file.rfind('.'));
  if (file.size() > 4 && file.substr(file.size() - 4) == ".c3b")
    writeFile(outPath(file), qe::formats::writeC3b(mesh));
  else
    writeText(file, toObj(mesh, name));
}

// Player craft, "1.c3b" (scale 0.8, rotation (90, 180, 0)). The trails sit at (+-73, 24)
// and the collision radius is 40, so the wing tips reach x = +-75 and the craft is about
// 150 x 130 pixels: the largest thing on screen apart from the boss and the gunship.
MeshBuilder playerCraft() {
  MeshBuilder mb;
  mb.loft({hullRing(74, 1, 1, -1), hullRing(56, 8, 8, -5), hullRing(30, 13, 13, -8),
           hullRing(0, 15, 12, -9), hullRing(-34, 14, 10, -8), hullRing(-56, 11, 8, -6)},
          kFriendly1, false, true, kDark);
  // Nose cone in the accent colour.
  mb.loft({hullRing(76, 0.5f, 0.5f, -0.5f), hullRing(66, 5, 5, -3.5f), hullRing(56, 8.2f, 8.2f, -5.2f)},
          kFriendly3, false, false);
  // Canopy.
  mb.loft({ring(44, 0, 9, 1.5f, 1.5f, 8), ring(34, 0, 12, 6.5f, 6, 8), ring(16, 0, 13, 7, 6.5f, 8),
           ring(2, 0, 10, 5, 4, 8)},
          kGlass, true, true);
  MeshBuilder wing;
  wing.plate({{12, 32}, {14, -30}, {70, 2}, {75, 22}, {30, 36}}, -3, 2.5f, kFriendly2, kFriendly3, kDark);
  wing.plate({{46, 18}, {52, 12}, {70, 14}, {72, 22}}, 2.5f, 3.2f, kStripe, kStripe, kStripe);
  wing.box({73.5f, 14, 0}, {3, 12, 3.5f}, kFriendly3);
  // Tail fin and engine.
  finYZ(wing, 9, 11.5f, {{-24, 8}, {-56, 8}, {-60, 28}, {-48, 28}}, kFriendly2, kFriendly3);
  wing.cylinder({7, -48, 0}, {7, -63, 0}, 6.5f, 5.5f, 8, kDark, kGlow);
  wing.mirrorX();
  mb.append(wing);
  return mb;
}

// Second player craft, "11.c3b" (scale 3.8, rotation (190, 177, 0)); trails at (+-78, 5):
// a broad delta with canards, the same footprint as the first so the trails fit.
MeshBuilder heavyCraft() {
  MeshBuilder mb;
  mb.loft({hullRing(70, 1, 1, -1), hullRing(52, 9, 9, -6), hullRing(24, 16, 14, -9),
           hullRing(-10, 18, 13, -10), hullRing(-44, 16, 11, -9), hullRing(-60, 13, 9, -7)},
          kFriendly1, false, true, kDark);
  mb.loft({ring(40, 0, 10, 1.5f, 1.5f, 8), ring(30, 0, 13.5f, 7, 6, 8), ring(12, 0, 14.5f, 7.5f, 6.5f, 8),
           ring(-2, 0, 11, 5, 4, 8)},
          kGlass, true, true);
  MeshBuilder wing;
  wing.plate({{14, 22}, {16, -48}, {78, -14}, {80, 4}, {72, 10}}, -3.5f, 2.5f, kFriendly2, kFriendly3, kDark);
  wing.plate({{40, -8}, {44, -20}, {74, -6}, {74, 2}}, 2.5f, 3.2f, kStripe, kStripe, kStripe);
  wing.plate({{10, 50}, {12, 38}, {34, 40}, {32, 46}}, -1.5f, 1.5f, kFriendly3, kFriendly3, kDark);
  finYZ(wing, 13, 15.5f, {{-30, 9}, {-58, 9}, {-64, 32}, {-52, 32}}, kFriendly3, kFriendly2);
  wing.cylinder({8, -52, -1}, {8, -67, -1}, 7, 6, 8, kDark, kGlow);
  wing.mirrorX();
  mb.append(wing);
  return mb;
}

// Fodder, "3.obj" (scale 3, rotation (180, 180, 180)): the basic enemy, 70 px across,
// small enough that a formation of five fits a third of the screen.
MeshBuilder fodder() {
  MeshBuilder mb;
  mb.loft({hullRing(26, 1, 1, -1), hullRing(14, 7, 7, -4), hullRing(-4, 9, 8, -5), hullRing(-20, 6, 5, -4)},
          kHostile1, false, true, kGlow);
  MeshBuilder w;
  w.plate({{6, 8}, {8, -14}, {28, -22}, {30, -8}, {22, 10}}, -2, 2, kHostile2, kHostile3, kDark);
  w.box({28, -14, 0}, {2.5f, 9, 3}, kHostile3);
  w.mirrorX();
  mb.append(w);
  mb.loft({ring(12, 0, 5, 1, 1, 6), ring(6, 0, 8, 4, 3, 6), ring(-4, 0, 6, 3.5f, 2.5f, 6)}, kGlass, true, true);
  mb.transform(qe::Mat4::scaling(1.25f, 1.25f, 1.25f));
  turnNoseDown(mb);
  return mb;
}

// Leader, "2.obj" (scale 1.5, rotation (0, 180, 0)): a round shelled craft 96 px across,
// twice the fodder so the player picks it out of its formation.
MeshBuilder leaderShell() {
  MeshBuilder mb;
  std::vector<std::vector<V3>> shell;
  const float ys[] = {40, 34, 20, 0, -20, -34, -40};
  const float rs[] = {6, 20, 33, 38, 33, 20, 6};
  const float hs[] = {4, 12, 18, 20, 17, 11, 4};
  for (int i = 0; i < 7; ++i) {
    auto r = ring(ys[i], 0, 0, rs[i], rs[i], 10, float(M_PI) / 10);
    for (auto& p : r) p.z = p.z > 0 ? hs[i] * (p.z / rs[i]) + 2 : p.z * 0.25f;
    shell.push_back(r);
  }
  mb.loft(shell, kHostile1, true, true, kHostile2);
  mb.plate({{-8, 10}, {8, 10}, {8, -10}, {-8, -10}}, 20, 22.5f, kEmblem, kHostile3, kHostile3);
  MeshBuilder side;
  side.cylinder({40, 18, 0}, {40, -26, 0}, 7, 6, 6, kHostile2, kGlow);
  side.plate({{30, 6}, {36, -14}, {46, -10}, {44, 8}}, -2, 2, kHostile3, kHostile3, kDark);
  side.mirrorX();
  mb.append(side);
  mb.cylinder({0, 38, 4}, {0, 52, 4}, 3, 2.5f, 6, kDark, kDark);
  turnNoseDown(mb);
  return mb;
}

// Leader, "8.obj" (scale 0.3, rotation (180, 180, 0)): a forward-swept interceptor,
// 100 px across, the same class as the shelled leader.
MeshBuilder leaderDart() {
  MeshBuilder mb;
  mb.loft({hullRing(48, 1, 1, -1), hullRing(30, 8, 8, -5), hullRing(0, 12, 11, -7), hullRing(-30, 10, 8, -6),
           hullRing(-42, 8, 6, -5)},
          kHostile1, false, true, kGlow);
  mb.loft({ring(28, 0, 7, 1, 1, 6), ring(20, 0, 10, 5, 4, 6), ring(4, 0, 9, 5, 4, 6), ring(-4, 0, 7, 3, 2, 6)},
          kGlass, true, true);
  MeshBuilder w;
  w.plate({{10, -2}, {12, -26}, {50, 8}, {48, 20}}, -2.5f, 2.5f, kHostile2, kHostile3, kDark);
  w.plate({{30, 6}, {34, 2}, {46, 12}, {45, 16}}, 2.5f, 3.1f, kStripe, kStripe, kStripe);
  w.plate({{8, -28}, {10, -42}, {26, -44}, {24, -36}}, -1.5f, 1.5f, kHostile3, kHostile3, kDark);
  w.mirrorX();
  mb.append(w);
  turnNoseDown(mb);
  return mb;
}

// Heavy gunship, "4hao.obj" (scale 1, rotation (180, 180, 90)): radius 40, muzzles 50 px
// from the centre at 45 degrees either side of its nose, so two gun pods sit at
// (+-35, 35) ahead of a 150 x 120 hull.
MeshBuilder gunship() {
  MeshBuilder mb;
  mb.loft({hullRing(52, 4, 3, -3), hullRing(36, 20, 14, -9), hullRing(6, 28, 20, -12), hullRing(-30, 26, 17, -11),
           hullRing(-54, 18, 11, -8)},
          kHostile1, true, true, kDark);
  mb.loft({ring(30, 0, 14, 2, 2, 8), ring(22, 0, 19, 9, 6, 8), ring(4, 0, 22, 11, 7, 8), ring(-10, 0, 18, 8, 5, 8)},
          kGlass, true, true);
  MeshBuilder s;
  s.plate({{24, 26}, {26, -40}, {72, -30}, {76, -6}, {56, 18}}, -4, 3, kHostile2, kHostile3, kDark);
  s.plate({{50, -4}, {54, -20}, {70, -18}, {70, -8}}, 3, 3.7f, kEmblem, kEmblem, kEmblem);
  s.cylinder({35, 20, 2}, {35, 52, 2}, 7, 5, 8, kDark, kMetal);
  s.cylinder({35, 52, 2}, {35, 60, 2}, 3, 3, 6, kMetal, kBlack);
  s.cylinder({18, -50, -2}, {18, -64, -2}, 8, 7, 8, kDark, kGlow);
  finYZ(s, 44, 46.5f, {{-20, 3}, {-36, 3}, {-40, 18}, {-30, 18}}, kHostile3, kHostile2);
  s.mirrorX();
  mb.append(s);
  turnNoseDown(mb);
  return mb;
}

// Boss hull, "boss2.obj" (scale 1, rotation (180, 180, 0)): radius 150, so about 330 x
// 280 px; its cannons are separate models mounted at (40, -10) and (-50, -10) at height
// 10, so the hull stays below z = 8 around those points.
MeshBuilder bossHull() {
  MeshBuilder mb;
  // Central body: wide, flat.
  mb.loft({hullRing(130, 10, 4, -4), hullRing(100, 48, 6, -16), hullRing(40, 80, 7, -22),
           hullRing(-40, 86, 7, -22), hullRing(-100, 66, 6, -18), hullRing(-126, 40, 4, -12)},
          kHostile1, true, true, kDark);
  // Bridge tower at the back (out of the cannons' way).
  mb.loft({hullRing(-60, 26, 24, 0), hullRing(-84, 30, 30, 0), hullRing(-108, 22, 22, 0)}, kHostile2, true, true,
          kHostile3);
  mb.loft({ring(-70, 0, 30, 10, 4, 8), ring(-80, 0, 33, 14, 5, 8), ring(-92, 0, 30, 10, 4, 8)}, kGlass, true, true);
  // Armour plates with the emblem down the spine.
  mb.plate({{-18, 90}, {18, 90}, {22, 50}, {-22, 50}}, 6, 8, kEmblem, kHostile3, kHostile3);
  MeshBuilder s;
  // Swept wings with engine nacelles.
  s.plate({{70, 60}, {84, -70}, {168, -40}, {166, -6}, {120, 40}}, -10, 4, kHostile2, kHostile3, kDark);
  s.plate({{130, -10}, {136, -32}, {160, -28}, {160, -12}}, 4, 5, kStripe, kStripe, kStripe);
  s.cylinder({112, 50, 0}, {112, -96, 0}, 17, 14, 8, kHostile3, kGlow);
  s.cylinder({112, 62, 0}, {112, 50, 0}, 9, 17, 8, kMetal, kMetal);
  s.cylinder({160, 0, 0}, {160, -56, 0}, 8, 6, 6, kDark, kGlow);
  // Forward spikes.
  s.cylinder({54, 100, -4}, {40, 150, -4}, 9, 1, 6, kMetal, kMetal);
  s.mirrorX();
  mb.append(s);
  turnNoseDown(mb);
  return mb;
}

// Boss cannon, "bossCannon.c3b" (scale 10, inside a node whose 2D rotation aims it, firing
// down its -y at rotation 0; the muzzle flash sits at (3, -30)): a turret 30 px across
// with twin barrels reaching y = -34.
MeshBuilder bossCannon() {
  MeshBuilder mb;
  mb.loft({ringZ(0, 0, 0, 15, 15, 10), ringZ(6, 0, 0, 14, 14, 10), ringZ(10, 0, 2, 10, 10, 10),
           ringZ(12, 0, 2, 6, 6, 10)},
          kHostile2, true, true, kHostile3);
  MeshBuilder b;
  b.cylinder({4, -6, 5}, {4, -34, 5}, 2.8f, 2.4f, 6, kMetal, kBlack);
  b.mirrorX();
  mb.append(b);
  return mb;
}

// Missile, "daodan0.obj" (scale 0.13, no rotation: the game spins it about its long axis
// with (0, spin, 0)): nose up +y, 62 px long, its tail at y = -40 where the flare (0, -45)
// and smoke (0, -60) attach.
MeshBuilder missile() {
  MeshBuilder mb;
  mb.loft({ring(22, 0, 0, 0.5f, 0.5f, 8), ring(16, 0, 0, 3.2f, 3.2f, 8), ring(8, 0, 0, 4.5f, 4.5f, 8),
           ring(-34, 0, 0, 4.5f, 4.5f, 8), ring(-40, 0, 0, 3.5f, 3.5f, 8)},
          kWhite, false, true, kGlow);
  mb.loft({ring(22.5f, 0, 0, 0.3f, 0.3f, 8), ring(14, 0, 0, 3.6f, 3.6f, 8), ring(10, 0, 0, 4.6f, 4.6f, 8)},
          kHostile1, false, false);
  for (int k = 0; k < 4; ++k) {
    MeshBuilder f;
    f.plate({{4, -24}, {4, -38}, {11, -40}, {11, -32}}, -0.8f, 0.8f, kHostile1, kHostile3, kHostile1);
    // Fin outline in the x-y plane, thickness in z; spin it about y for the four fins.
    f.transform(qe::Mat4::rotationY(float(M_PI) / 2 * k + float(M_PI) / 4));
    mb.append(f);
  }
  return mb;
}

// Coin, "coin2.obj" (scale 0.5, rotation (270, 80, 180), spinning): radius 30 for pickup,
// so a 52 px disc, face towards the viewer at rest.
MeshBuilder coin() {
  MeshBuilder mb;
  const int n = 16;
  auto front = ring(0, 0, 0, 26, 26, n);
  std::vector<std::vector<V3>> rings;
  // Disc along z: reuse the ring around y, then turn it so its axis is z.
  rings.push_back(ring(4, 0, 0, 26, 26, n));
  rings.push_back(ring(-4, 0, 0, 26, 26, n));
  MeshBuilder rim;
  rim.loft(rings, kGoldDark, false, false);
  std::vector<V3> top = ring(4, 0, 0, 22, 22, n), bottom = ring(-4, 0, 0, 22, 22, n);
  // Bevel from the rim to the inner faces.
  rim.loft({ring(4, 0, 0, 26, 26, n), ring(5.5f, 0, 0, 21, 21, n)}, kGold, false, false);
  rim.loft({ring(-5.5f, 0, 0, 21, 21, n), ring(-4, 0, 0, 26, 26, n)}, kGold, false, false);
  rim.faceOut(ring(5.5f, 0, 0, 21, 21, n), kEmblem, {0, 0, 0});
  rim.faceOut(ring(-5.5f, 0, 0, 21, 21, n), kEmblem, {0, 0, 0});
  rim.transform(qe::Mat4::rotationX(float(M_PI) / 2));  // axis y -> z, face to the viewer
  mb.append(rim);
  (void)front; (void)top; (void)bottom;
  return mb;
}

// Weapon pickup, "footbal.c3b" (scale 0.4, rotation (270, 80, 180)): a 50 px ball of
// hexagons and pentagons, spinning, unlike any craft.
MeshBuilder football() {
  // Truncated icosahedron from the icosahedron's 12 vertices: each edge cut at thirds.
  const float p = (1 + std::sqrt(5.f)) / 2;
  std::vector<V3> ico = {{-1, p, 0}, {1, p, 0}, {-1, -p, 0}, {1, -p, 0}, {0, -1, p}, {0, 1, p},
                         {0, -1, -p}, {0, 1, -p}, {p, 0, -1}, {p, 0, 1}, {-p, 0, -1}, {-p, 0, 1}};
  std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11},
                                           {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                           {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9},
                                           {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  const float R = 25;
  auto onSphere = [&](V3 v) { return normalize(v) * R; };
  auto cut = [&](int a, int b) { return ico[a] * (2.f / 3) + ico[b] * (1.f / 3); };
  MeshBuilder mb;
  V3 c{0, 0, 0};
  for (auto& f : faces) {
    std::vector<V3> hex = {cut(f[0], f[1]), cut(f[1], f[0]), cut(f[1], f[2]), cut(f[2], f[1]),
                           cut(f[2], f[0]), cut(f[0], f[2])};
    for (auto& v : hex) v = v * (R / std::sqrt(dot(v, v))) ;
    mb.faceOut(hex, kWhite, c);
  }
  for (int v = 0; v < 12; ++v) {
    // Neighbours of the vertex, ordered around it.
    std::vector<int> nb;
    for (auto& f : faces)
      for (int i = 0; i < 3; ++i)
        if (f[i] == v) {
          int a = f[(i + 1) % 3];
          if (std::find(nb.begin(), nb.end(), a) == nb.end()) nb.push_back(a);
        }
    V3 n = normalize(ico[v]);
    V3 u = normalize(cross(n, std::fabs(n.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0})), w = cross(n, u);
    std::sort(nb.begin(), nb.end(), [&](int a, int b) {
      V3 da = ico[a] - ico[v], db = ico[b] - ico[v];
      return std::atan2(dot(da, w), dot(da, u)) < std::atan2(dot(db, w), dot(db, u));
    });
    std::vector<V3> pent;
    for (int a : nb) {
      V3 q = cut(v, a);
      pent.push_back(q * (R / std::sqrt(dot(q, q))));
    }
    mb.faceOut(pent, kFriendly3, c);
  }
  (void)onSphere;
  return mb;
}

// Turret base, "paodi.obj" (scale 0.5, rotation (90, 0, 0)); the hit square is 100 px, so
// an octagonal bunker 88 px across, low (it lies on the ground).
MeshBuilder turretBase() {
  MeshBuilder mb;
  std::vector<V3> r0 = ring(0, 0, 0, 44, 44, 8, float(M_PI) / 8), r1 = ring(10, 0, 0, 36, 36, 8, float(M_PI) / 8),
                  r2 = ring(13, 0, 0, 30, 30, 8, float(M_PI) / 8);
  MeshBuilder b;
  b.loft({r0, r1}, kDark, true, false);
  b.loft({r1, r2}, kMetal, false, true, kBlack);
  b.transform(qe::Mat4::rotationX(float(M_PI) / 2));  // built along y, stand it towards the viewer
  mb.append(b);
  // Hazard corners.
  for (int k = 0; k < 4; ++k) {
    MeshBuilder c;
    c.plate({{30, -6}, {38, -6}, {38, 6}, {30, 6}}, 10, 11.5f, kStripe, kStripe, kStripe);
    c.transform(qe::Mat4::rotationZ(float(M_PI) / 2 * k + float(M_PI) / 4));
    mb.append(c);
  }
  return mb;
}

// Turret head, "pao1.obj" (same placement): dome and barrel. The game turns it to
// 15 - theta degrees, theta the angle from the player to the turret, so at rest the barrel
// points 255 degrees clockwise from up; then it always faces the player.
MeshBuilder turretHead() {
  MeshBuilder mb;
  MeshBuilder d;
  d.loft({ring(12, 0, 0, 24, 24, 10), ring(20, 0, 0, 21, 21, 10), ring(27, 0, 0, 13, 13, 10),
          ring(29, 0, 0, 5, 5, 10)},
         kHostile1, true, true, kHostile2);
  d.transform(qe::Mat4::rotationX(float(M_PI) / 2));
  mb.append(d);
  MeshBuilder b;
  b.cylinder({0, 10, 22}, {0, 52, 22}, 4.5f, 3.5f, 6, kMetal, kBlack);
  b.cylinder({0, 46, 22}, {0, 54, 22}, 5.5f, 5.5f, 6, kDark, kBlack);
  b.plate({{-8, -10}, {8, -10}, {8, 8}, {-8, 8}}, 28, 30, kEmblem, kHostile3, kHostile3);
  // Heading 255: rotate the +y barrel clockwise by 255 degrees.
  b.transform(qe::Mat4::rotationZ(-255.f * float(M_PI) / 180.f));
  mb.append(b);
  return mb;
}

}  // namespace

Image craftPortrait(int choice, int w, int h, float zoom) {
  // Seen from above and behind, banking a little: how the player knows it in flight.
  qe::Mat4 view = qe::Mat4::rotationX(-0.75f) * qe::Mat4::rotationY(0.35f);
  if (choice == 1) return renderModel(bake(heavyCraft(), {3.8f, 190, 177, 0}, "11"), {3.8f, 190, 177, 0},
                                      paletteImage("11hao.jpg"), view, w, h, zoom);
  const char* skin = choice == 2 ? "planeG.jpg" : "Fuse_B.jpg";
  return renderModel(bake(playerCraft(), {0.8f, 90, 180, 0}, "1"), {0.8f, 90, 180, 0}, paletteImage(skin), view, w,
                     h, zoom);
}

void generateModels() {
  write(playerCraft(), {0.8f, 90, 180, 0}, "1.c3b");
  write(heavyCraft(), {3.8f, 190, 177, 0}, "11.c3b");
  write(fodder(), {3, 180, 180, 180}, "3.obj");
  write(leaderShell(), {1.5f, 0, 180, 0}, "2.obj");
  write(leaderDart(), {0.3f, 180, 180, 0}, "8.obj");
  write(gunship(), {1, 180, 180, 90}, "4hao.obj");
  write(bossHull(), {1, 180, 180, 0}, "boss2.obj");
  {
    MeshBuilder c = bossCannon();
    write(c, {10, 0, 0, 0}, "bossCannon.c3b");
  }
  write(missile(), {0.13f, 0, 0, 0}, "daodan0.obj");
  write(coin(), {0.5f, 270, 80, 180}, "coin2.obj");
  write(football(), {0.4f, 270, 80, 180}, "footbal.c3b");
  write(turretBase(), {0.5f, 90, 0, 0}, "paodi.obj");
  write(turretHead(), {0.5f, 90, 0, 0}, "pao1.obj");
}

}  // namespace gen
