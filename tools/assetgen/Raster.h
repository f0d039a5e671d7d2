#pragma once
// A small software rasteriser: draws a baked model with its palette skin into an image.
// Used for the craft pictures of the selection screen, which show the same models the
// player then flies.
#include "Image.h"
#include "Mesh.h"

namespace gen {

// `view` is applied after the placement (model -> node space); the node's origin lands
// at the image centre, `zoom` pixels per design pixel. Supersampled 3x.
Image renderModel(const qe::formats::MeshData& mesh, const Placement& pl, const Image& skin,
                  const qe::Mat4& view, int w, int h, float zoom);

}  // namespace gen
