#pragma once
// The stock scene transitions, drawn on the TransitionScene base:
//  - TransitionFadeTiles: the old scene breaks into tiles that shrink and fade away,
//    starting at the top-right corner and sweeping to the bottom-left, uncovering the new one;
//  - TransitionCrossFade: the old scene fades out over the new one;
//  - TransitionZoomFlip: the old scene turns away about the vertical axis while it zooms
//    out, then the new scene turns in and zooms back to full size.
// Each create(duration, scene) returns null when scene is null.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/RenderCommand.h"
#include "engine/scene/TransitionScene.h"

namespace qe {

class RenderTarget;

// Shared by the transitions that draw the old scene from a texture.
class TransitionWithSnapshot : public TransitionScene {
 public:
  using Scene::init;
  bool init(float duration, Scene* scene) { return initWithDuration(duration, scene); }
  void cleanup() override;

 protected:
  // Renders the out-scene into the snapshot target (made on first use at the viewport's
  // size); false when there is nothing to show (no out-scene or no backend).
  bool snapshotOutScene(Renderer& renderer, const Mat4& transform, uint32_t flags);
  RefPtr<RenderTarget> target_;
  std::vector<V3F_C4B_T2F_Quad> quads_;
  TrianglesCommand command_;
};

class TransitionFadeTiles : public TransitionWithSnapshot {
 public:
  static TransitionFadeTiles* create(float duration, Scene* scene);
  static constexpr int kColumns = 10, kRows = 15;
  // How far a tile has gone, 0 (whole) to 1 (vanished), at the transition's progress.
  static float tileProgress(int column, int row, float progress);

 protected:
  void drawScenes(Renderer& renderer, const Mat4& transform, uint32_t flags, float progress) override;
};

class TransitionCrossFade : public TransitionWithSnapshot {
 public:
  static TransitionCrossFade* create(float duration, Scene* scene);

 protected:
  void drawScenes(Renderer& renderer, const Mat4& transform, uint32_t flags, float progress) override;
};

class TransitionZoomFlip : public TransitionScene {
 public:
  static TransitionZoomFlip* create(float duration, Scene* scene);
  using Scene::init;
  bool init(float duration, Scene* scene) { return initWithDuration(duration, scene); }
  // The turn about the vertical axis (degrees) and the zoom applied at a progress: the old
  // scene turns 0 -> 90 while it zooms 1 -> 0.5, then the new one turns -90 -> 0 and zooms
  // 0.5 -> 1.
  static void pose(float progress, bool& showIn, float& degrees, float& scale);

 protected:
  void drawScenes(Renderer& renderer, const Mat4& transform, uint32_t flags, float progress) override;
};

}  // namespace qe
