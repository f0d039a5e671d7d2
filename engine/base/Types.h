/*
 * Supplies the arithmetic for 2D and 3D positions, bounds, colours and transforms. Everything is
 * held by value, with no shared state or allocation, and default construction gives zero vectors
 * and rectangles, opaque white colours and the identity matrix. Matrices are built by the static
 * factories, combined with operator* and applied to column vectors through the transform methods.
 * Angles are in radians throughout.
 */
#pragma once
// The engine's small value types: vectors, sizes, rectangles, colours, 4x4 matrices.
// Plain structs so that game code reads naturally (pos.x, size.width) and copies are cheap.
#include <cmath>
#include <cstdint>

namespace qe {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison of each component: values that differ by rounding are unequal, and a NaN
  // component makes a vector unequal even to itself.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when only comparing; compare it with the square of the limit, for
  // example 25 for a distance of 5.
  float lengthSquared() const { return x * x + y * y; }
  float distance(Vec2 o) const { return (*this - o).length(); }
  float dot(Vec2 o) const { return x * o.x + y * o.y; }
  // The zero vector has no direction and comes back as zero, which avoids dividing by 0. {3, 4}
  // has length 5 and gives {0.6, 0.8}.
  Vec2 normalized() const { float l = length(); return l > 0 ? Vec2{x / l, y / l} : Vec2{}; }
  // Angle of the vector in radians, counter-clockwise from +x (atan2 convention). Through
  // double and rounded once: the float atan2 of arm64's C library (built with fused
  // multiply-adds) differs from x86_64's in the last bit for about one angle in a
  // thousand, and a battle aims thousands of times; the double one, rounded to float,
  // gave the same float on x86_64, arm64 and 32-bit ARM for two million angles.
  float angle() const { return float(std::atan2(double(y), double(x))); }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Vec4&) const = default;
};

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
};

// The edge methods take origin as the minimum corner, so containsPoint and intersectsRect need a
// width and height that are not negative.
struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr float getMinX() const { return origin.x; }
  constexpr float getMaxX() const { return origin.x + size.width; }
  constexpr float getMidX() const { return origin.x + size.width / 2; }
  constexpr float getMinY() const { return origin.y; }
  constexpr float getMaxY() const { return origin.y + size.height; }
  constexpr float getMidY() const { return origin.y + size.height / 2; }
  // Edges included on all four sides.
  constexpr bool containsPoint(Vec2 p) const {
    // Neighbours share their common edge: the point (10, 5) lies in both Rect(0, 0, 10, 10) and
    // Rect(10, 0, 10, 10).
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Two rectangles miss each other only if one ends strictly before the other begins on some axis.
  // Touching edges or corners therefore count as an intersection.
  constexpr bool intersectsRect(const Rect& o) const {
    return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
             o.getMaxY() < getMinY());
  }
  constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B&) const = default;
  static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW;
};
// Defined outside the struct because a constexpr object of type Color3B needs the complete type;
// inline lets several source files include the header without duplicate definitions.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
  constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color4F() = default;
  constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Maps 0..255 onto 0..1, so 51 becomes 0.2 and 255 exactly 1. It is explicit, so a byte colour
  // does not turn into a float colour unnoticed.
  constexpr explicit Color4F(Color4B c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
  constexpr bool operator==(const Color4F&) const = default;
};

// Column-major 4x4 matrix (m[col * 4 + row]), the layout GL expects for uniforms.
struct Mat4 {
  // Starts as the identity; the factories below rely on this and write only the elements that
  // differ.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 identity() { return Mat4{}; }
  // Elements 12 to 14 are the top of the last column, which the transforms add to the result when
  // w is 1.
  static Mat4 translation(float x, float y, float z) {
    Mat4 r; r.m[12] = x; r.m[13] = y; r.m[14] = z; return r;
  }
  static Mat4 scaling(float x, float y, float z) {
    Mat4 r; r.m[0] = x; r.m[5] = y; r.m[10] = z; return r;
  }
  // Rotations by an angle in radians, right-handed (counter-clockwise seen from +axis).
  static Mat4 rotationX(float a) {
    Mat4 r; float c = std::cos(a), s = std::sin(a);
    r.m[5] = c; r.m[6] = s; r.m[9] = -s; r.m[10] = c; return r;
  }
  // The sine signs are placed opposite to the other two axes because a positive turn about y
  // carries +z towards +x: a quarter turn takes (0, 0, 1) to (1, 0, 0).
  static Mat4 rotationY(float a) {
    Mat4 r; float c = std::cos(a), s = std::sin(a);
    r.m[0] = c; r.m[2] = -s; r.m[8] = s; r.m[10] = c; return r;
  }
  // A quarter turn takes (1, 0) to (0, 1).
  static Mat4 rotationZ(float a) {
    Mat4 r; float c = std::cos(a), s = std::sin(a);
    r.m[0] = c; r.m[1] = s; r.m[4] = -s; r.m[5] = c; return r;
  }
  // Maps the box onto -1..1 on each axis, with z = -n going to -1 and z = -f to 1. Opposite bounds
  // must differ, or the divisions are by zero. With l = 0 and r = 960, m[0] is 2/960 and m[12] is
  // -1, so x = 480 lands on 0.
  static Mat4 ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = 2 / (r - l); o.m[5] = 2 / (t - b); o.m[10] = -2 / (f - n);
    o.m[12] = -(r + l) / (r - l); o.m[13] = -(t + b) / (t - b); o.m[14] = -(f + n) / (f - n);
    return o;
  }
  // The -1 in m[11] and the 0 in m[15] make the resulting w equal to -z. Dividing by that w puts z
  // = -n at -1 and z = -f at 1, so points need transform(), which keeps w. The field of view is
  // vertical; aspect scales x only.
  static Mat4 perspective(float fovyRad, float aspect, float n, float f) {
    Mat4 p; float t = 1.0f / std::tan(fovyRad / 2);
    p.m[0] = t / aspect; p.m[5] = t; p.m[10] = (f + n) / (n - f); p.m[11] = -1;
    p.m[14] = 2 * f * n / (n - f); p.m[15] = 0;
    return p;
  }
  // The right-hand matrix acts first. translation(10, 0, 0) * scaling(2, 2, 2) takes x = 3 to 16,
  // while the opposite order gives 26.
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        // Row of this matrix times column of o. The sums go into a separate r, so m = m * o reads
        // unchanged inputs.
        for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
        r.m[c * 4 + row] = s;
      }
    return r;
  }
  // Treats the point as having w = 1 and neither computes nor divides by the resulting w, so it
  // suits affine matrices, not a perspective one.
  Vec3 transformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Takes z as 0 and drops the resulting z.
  Vec2 transformPoint(Vec2 p) const {
    return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
  }
  // With v.w = 0 the translation column has no effect, which is what a direction needs; with 1 it
  // applies in full.
  Vec4 transform(Vec4 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
  }
  // General inverse; returns identity for a singular matrix.
  Mat4 inverse() const;
};

// Builds the adjugate, the transposed matrix of cofactors, and divides it by the determinant. For
// scaling(2, 4, 1), inv[0] is 4 and det is 8, giving 0.5 for the x scale.
inline Mat4 Mat4::inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // The first row of inv times the first column of the source; the cofactors already computed are
  // reused.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // Only a determinant of exactly 0 exits here, with r still the identity. The caller cannot tell
  // this from a real identity result.
  if (det == 0) return r;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
  return r;
}

}  // namespace qe
