#pragma once
// Base of the stock scene transitions. While it runs, the out-scene (the scene that was
// running) stays drawn as the subclass decides, the in-scene has entered, and input is
// blocked. Its progress runs 0..1 over the duration from the frame steps; at the end the
// in-scene becomes the running scene and the out-scene exits and is cleaned up.
// The base draws the in-scene only; subclasses override drawScenes().
#include "engine/scene/Scene.h"

namespace qe {

class TransitionScene : public Scene {
 public:
  // Null when scene is null.
  static TransitionScene* create(float duration, Scene* scene);
  virtual bool initWithDuration(float duration, Scene* scene);

  Scene* getInScene() const { return in_.get(); }
  const Node* getInputStandIn() const override { return in_.get(); }
  Scene* getOutScene() const { return out_.get(); }
  float getDuration() const { return duration_; }
  // 0 at the start, 1 at the end.
  float getProgress() const { return progress_; }
  bool isFinished() const { return finished_; }

  // Ends at once: the in-scene becomes the running scene.
  void finish();

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void update(float dt) override;
  void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void dumpFields(JsonWriter& w) const override;

  TransitionScene() = default;

 protected:
  // Draw hook: progress in 0..1. The base visits the in-scene only.
  virtual void drawScenes(Renderer& renderer, const Mat4& transform, uint32_t flags, float progress);
  // Called once when the transition starts (in-scene entered, out-scene known).
  virtual void onTransitionStart() {}

 private:
  friend class SceneManager;
  void setOutScene(Scene* s) { out_ = s; }
  RefPtr<Scene> in_;
  RefPtr<Scene> out_;
  float duration_ = 0;
  float elapsed_ = 0;
  float progress_ = 0;
  bool finished_ = false;
  bool dispatcherWasEnabled_ = true;
};

}  // namespace qe
