#pragma once
// Plain enums and vertex layouts shared by the renderer, its backends and the nodes that
// submit geometry. Our own names, so game code never needs a GL header.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Types.h"

namespace qe {

enum class Primitive : uint8_t { Triangles, TriangleStrip, TriangleFan, Lines, LineStrip, Points };
enum class IndexType : uint8_t { U8, U16, U32 };
enum class DataType : uint8_t { Byte, UnsignedByte, Short, UnsignedShort, Int, UnsignedInt, Float };
enum class BufferTarget : uint8_t { Array, ElementArray };
enum class BufferUsage : uint8_t { Static, Dynamic, Stream };
enum class Face : uint8_t { Back, Front, FrontAndBack };
enum class Capability : uint8_t { Blend, DepthTest, CullFace, ScissorTest };
enum class BlendFactor : uint8_t {
  Zero, One, SrcColor, OneMinusSrcColor, SrcAlpha, OneMinusSrcAlpha,
  DstAlpha, OneMinusDstAlpha, DstColor, OneMinusDstColor
};
enum class UniformType : uint8_t { Float, Vec2, Vec3, Vec4, Mat3, Mat4, Int };

size_t dataTypeSize(DataType t);
size_t indexTypeSize(IndexType t);
const char* toString(Primitive p);
const char* toString(IndexType t);
const char* toString(DataType t);
const char* toString(BlendFactor f);
const char* toString(Capability c);
const char* toString(Face f);

struct BlendFunc {
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::Zero;
  constexpr bool operator==(const BlendFunc&) const = default;
  // {One, Zero}: the source replaces the destination, so the renderer draws without blending.
  constexpr bool isDisabled() const { return src == BlendFactor::One && dst == BlendFactor::Zero; }
  static const BlendFunc DISABLE, ALPHA_PREMULTIPLIED, ALPHA_NON_PREMULTIPLIED, ADDITIVE;
};
inline constexpr BlendFunc BlendFunc::DISABLE{BlendFactor::One, BlendFactor::Zero};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{BlendFactor::SrcAlpha, BlendFactor::One};

struct Tex2F {
  float u = 0, v = 0;
  constexpr bool operator==(const Tex2F&) const = default;
};

// The 2D vertex: position, colour, texture coordinate (24 bytes, the layout of the
// built-in 2D programs). Colours are straight (not premultiplied) RGBA bytes; the
// renderer premultiplies when the texture is premultiplied.
struct V3F_C4B_T2F {
  Vec3 vertices;
  Color4B colors;
  Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24);

// Corner order of a quad: top-left, bottom-left, top-right, bottom-right
// (two triangles tl-bl-tr, tr-bl-br).
struct V3F_C4B_T2F_Quad {
  V3F_C4B_T2F tl, bl, tr, br;
};

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Viewport&) const = default;
};

// Pixels read back from a frame: rows top to bottom, 4 bytes RGBA each.
struct PixelBuffer {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Color4B at(int x, int y) const;  // (0, 0) is the top-left pixel; outside: all zero
  // (0, 0) is the bottom-left pixel, as in design space.
  Color4B atBottomUp(int x, int y) const { return at(x, height - 1 - y); }
};

}  // namespace qe
