#pragma once
// Filling the renderer's 2D quads, shared by every node of this folder that draws
// pictures (sprites, labels, particles, tile layers).
#include <utility>

#include "engine/base/Types.h"
#include "engine/render/RenderTypes.h"

namespace qe::quad {

// Texture coordinates of a pixel rectangle (origin top-left, y down, as images are) of
// a texture of texW x texH pixels, written into the quad's corners. rotated: the pixels
// are stored turned 90 degrees clockwise, so the rectangle occupies rect.h x rect.w.
inline void setTexCoords(V3F_C4B_T2F_Quad& q, const Rect& rect, float texW, float texH, bool rotated,
                         bool flipX = false, bool flipY = false) {
  float w = rotated ? rect.size.height : rect.size.width;
  float h = rotated ? rect.size.width : rect.size.height;
  float l = rect.origin.x / texW, r = (rect.origin.x + w) / texW;
  float t = rect.origin.y / texH, b = (rect.origin.y + h) / texH;
  Tex2F tl, bl, tr, br;
  if (!rotated) {
    tl = {l, t}; bl = {l, b}; tr = {r, t}; br = {r, b};
  } else {
    // Turned clockwise: the picture's top-left is the stored top-right, and so on.
    tl = {r, t}; tr = {r, b}; bl = {l, t}; br = {l, b};
  }
  if (flipX) { std::swap(tl, tr); std::swap(bl, br); }
  if (flipY) { std::swap(tl, bl); std::swap(tr, br); }
  q.tl.texCoords = tl; q.bl.texCoords = bl; q.tr.texCoords = tr; q.br.texCoords = br;
}

// Corner positions of an axis-aligned rectangle in the node's space (z = 0).
inline void setRect(V3F_C4B_T2F_Quad& q, float x, float y, float w, float h) {
  q.bl.vertices = {x, y, 0};
  q.br.vertices = {x + w, y, 0};
  q.tl.vertices = {x, y + h, 0};
  q.tr.vertices = {x + w, y + h, 0};
}

inline void setColor(V3F_C4B_T2F_Quad& q, Color4B c) {
  q.tl.colors = c; q.bl.colors = c; q.tr.colors = c; q.br.colors = c;
}

}  // namespace qe::quad
