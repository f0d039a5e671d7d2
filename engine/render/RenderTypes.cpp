/*
 * Small helpers behind the shared render types: byte sizes of data and index types, names for enum
 * values, a bounds-checked pixel lookup, and the numbering of backends. The names follow the GL
 * constants without their GL_ prefix. The enum functions are plain switches with a fallback return
 * after them for values outside the listed cases.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/RenderBackend.h"

#include <atomic>

namespace qe {

// Size in bytes of one component, not of a whole attribute: three floats take 3 * 4 = 12 bytes.
size_t dataTypeSize(DataType t) {
  switch (t) {
    case DataType::Byte: case DataType::UnsignedByte: return 1;
    case DataType::Short: case DataType::UnsignedShort: return 2;
    case DataType::Int: case DataType::UnsignedInt: case DataType::Float: return 4;
  }
  // The switch has no default, so a compiler that checks enum switches can point out an enumerator
  // added without a case.
  return 4;
}

size_t indexTypeSize(IndexType t) {
  switch (t) {
    case IndexType::U8: return 1;
    case IndexType::U16: return 2;
    case IndexType::U32: return 4;
  }
  // The fallback equals the U16 size.
  return 2;
}

const char* toString(Primitive p) {
  switch (p) {
    case Primitive::Triangles: return "TRIANGLES";
    case Primitive::TriangleStrip: return "TRIANGLE_STRIP";
    case Primitive::TriangleFan: return "TRIANGLE_FAN";
    case Primitive::Lines: return "LINES";
    case Primitive::LineStrip: return "LINE_STRIP";
    case Primitive::Points: return "POINTS";
  }
  return "?";
}

const char* toString(IndexType t) {
  switch (t) {
    case IndexType::U8: return "UNSIGNED_BYTE";
    case IndexType::U16: return "UNSIGNED_SHORT";
    case IndexType::U32: return "UNSIGNED_INT";
  }
  return "?";
}

const char* toString(DataType t) {
  switch (t) {
    case DataType::Byte: return "BYTE";
    case DataType::UnsignedByte: return "UNSIGNED_BYTE";
    case DataType::Short: return "SHORT";
    case DataType::UnsignedShort: return "UNSIGNED_SHORT";
    case DataType::Int: return "INT";
    case DataType::UnsignedInt: return "UNSIGNED_INT";
    case DataType::Float: return "FLOAT";
  }
  return "?";
}

const char* toString(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return "ZERO";
    case BlendFactor::One: return "ONE";
    case BlendFactor::SrcColor: return "SRC_COLOR";
    case BlendFactor::OneMinusSrcColor: return "ONE_MINUS_SRC_COLOR";
    case BlendFactor::SrcAlpha: return "SRC_ALPHA";
    case BlendFactor::OneMinusSrcAlpha: return "ONE_MINUS_SRC_ALPHA";
    case BlendFactor::DstAlpha: return "DST_ALPHA";
    case BlendFactor::OneMinusDstAlpha: return "ONE_MINUS_DST_ALPHA";
    case BlendFactor::DstColor: return "DST_COLOR";
    case BlendFactor::OneMinusDstColor: return "ONE_MINUS_DST_COLOR";
  }
  return "?";
}

const char* toString(Capability c) {
  switch (c) {
    case Capability::Blend: return "BLEND";
    case Capability::DepthTest: return "DEPTH_TEST";
    case Capability::CullFace: return "CULL_FACE";
    case Capability::ScissorTest: return "SCISSOR_TEST";
  }
  return "?";
}

const char* toString(Face f) {
  switch (f) {
    case Face::Back: return "BACK";
    case Face::Front: return "FRONT";
    case Face::FrontAndBack: return "FRONT_AND_BACK";
  }
  return "?";
}

Color4B PixelBuffer::at(int x, int y) const {
  // Outside coordinates give transparent black. Negative values must be caught before the size_t
  // casts below, which would turn them into huge offsets.
  if (x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
  // Rows are stored one after another at four bytes a pixel. With width 10, pixel (3, 2) starts at
  // byte (2 * 10 + 3) * 4 = 92. Multiplying as size_t keeps large images from overflowing int.
  const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return Color4B(p[0], p[1], p[2], p[3]);
}

namespace {
// Atomic, so backends constructed on different threads still get distinct numbers.
std::atomic<uint64_t> g_backendSerial{0};
}

// Increments before reading, so the first backend gets 1 and a serial of 0 matches no backend.
RenderBackend::RenderBackend() : serial_(++g_backendSerial) {}
RenderBackend::~RenderBackend() = default;

}  // namespace qe
