#pragma once
// One frame: beginFrame(viewport, projection, view) clears colour and depth; nodes submit
// commands while the scene is visited; render() sorts them by global order, then by
// submission order, and executes them (2D triangles batched, meshes with depth, custom
// commands at their place); endFrame() finishes. The renderer is process-wide; the host
// gives it a backend.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/RenderState.h"

namespace qe {

class RenderTarget;
class Texture2D;
class GLProgram;

// The default camera: a perspective view looking down -z at the design plane from
// eyeZ = (height / 2) / tan(fov / 2), so that z = 0 maps exactly onto design pixels
// (origin bottom-left, y up). For 640 x 960 at 60 degrees the eye is at z = 831.4; near
// is 10 and far is eyeZ + 1500, so models a few hundred units deep around z = 0 never clip.
struct Camera {
  Mat4 projection;
  Mat4 view;
  float eyeZ = 0, nearPlane = 0, farPlane = 0;
  static Camera forDesign(Size designSize, float fovYDegrees = 60.0f);
};

struct FrameStats {
  uint32_t commands = 0;     // commands executed
  uint32_t drawCalls = 0;
  uint32_t vertices = 0;     // 2D vertices batched
  uint32_t stateChanges = 0; // calls that reached the backend's state setters
};

class Renderer {
 public:
  static Renderer* getInstance();
  ~Renderer();

  // Takes the backend over and makes it current; null means none (nothing is drawn).
  // Switching drops the texture and program caches, whose objects belong to the old one.
  void setBackend(std::unique_ptr<RenderBackend> backend);
  // The GL context was lost and `backend` draws on the new one (a phone may destroy the
  // context while the app is in the background). Nothing is deleted on the old one: every
  // texture, render target and program alive is made again on the new one, in place, so
  // whoever holds them draws on; meshes make their buffers again when next drawn. Logs
  // what was made; false when something could not be.
  bool recreateOnNewContext(std::unique_ptr<RenderBackend> backend);
  RenderBackend* getBackend() const { return backend_.get(); }
  RenderState& getState() { return state_; }

  void setClearColor(Color4F c) { clearColour_ = c; }
  Color4F getClearColor() const { return clearColour_; }

  void beginFrame(const Viewport& viewport, const Mat4& projection, const Mat4& view = Mat4());
  void beginFrame(const Viewport& viewport, const Camera& camera) {
    beginFrame(viewport, camera.projection, camera.view);
  }
  void addCommand(RenderCommand* command);
  void render();
  void endFrame();

  // Folding a picture that lies over others (a cloud deck over the ground) into their own
  // draws, instead of a blended pass over its whole area, which is what costs most on a
  // software rasteriser. A layer that may be folded over notes the mark before submitting;
  // the picture's layer, where its own pass would have gone, asks foldOverSince to lay the
  // picture over every command of its global order submitted since: each then draws as
  // the picture over it, exactly as the pass would have covered it, so whatever was drawn
  // in between (turrets, trails, models, outlines) stays under the picture: 2D triangles
  // through overlay programs, meshes and custom draws through their programs' folded
  // variants (useFoldedProgram, found by the fragment's window position). Refused,
  // changing nothing, when one of them cannot take it (2D triangles with a program of
  // their own, a custom command that does not take folds, or a blending other than
  // opaque, source-over or additive), when the mark is of another queue, or when two
  // pictures are already folded or another picture is; the layer then draws itself. The picture is premultiplied (or opaque), unturned and unscaled, with its
  // bottom-left corner at `corner` in world space.
  RenderQueueMark getQueueMark() const;
  bool foldOverSince(RenderQueueMark mark, float globalOrder, Texture2D* picture, Vec2 corner, Size size);

  // Renders what `submit` adds (for example a scene's visit) into the target right away,
  // cleared to `clear`, with the current camera; the frame's own queue is untouched.
  void renderToTarget(RenderTarget* target, Color4F clear, const std::function<void()>& submit);

  const Mat4& getProjection() const { return projection_; }
  const Mat4& getView() const { return view_; }
  const Mat4& getViewProjection() const { return viewProjection_; }
  const Viewport& getViewport() const { return viewport_; }

  // Counters of the last frame that ended (or of the current one before endFrame()).
  const FrameStats& getFrameStats() const { return stats_; }
  uint32_t getDrawCalls() const { return stats_.drawCalls; }
  uint32_t getCommandCount() const { return stats_.commands; }
  uint64_t getFrameCount() const { return frames_; }

  // Clipping, for commands that run at draw time (a clipping container's begin and end
  // commands): everything drawn until the matching popClip() stays inside the screen box
  // of the rectangle (0, 0)..(size) under `transform`, and inside every clip pushed before.
  // The stack starts empty with each frame and each render target.
  void pushClip(const Mat4& transform, Size size);
  void popClip();
  size_t getClipDepth() const { return clips_.size(); }

  // The current frame's pixels (after render()); false on the null backend.
  bool readPixels(PixelBuffer& out);
  // Writes the current frame as a PNG; false (with a log line) when it cannot.
  bool saveScreenshot(const std::string& path);

  // A 1x1 white texture used for untextured 2D triangles.
  Texture2D* getWhiteTexture();

 private:
  Renderer();
  struct Queue;
  void executeQueue(Queue& q);
  void prepareBatches(Queue& q);
  void drawBatch(Queue& q, size_t batch);
  GLProgram* useOverlayProgram(const Queue& q, size_t batch);
  friend GLProgram* useFoldedProgram(GLProgram* program);
  GLProgram* foldedProgram(GLProgram* program);
  void drawMesh(const MeshCommand& cmd);
  void releaseGpuObjects();

  std::unique_ptr<RenderBackend> backend_;
  RenderState state_;
  Color4F clearColour_{0, 0, 0, 1};
  Viewport viewport_;
  Mat4 projection_, view_, viewProjection_;
  FrameStats stats_;
  uint64_t frames_ = 0;

  std::vector<Viewport> clips_;  // window boxes, each inside the one before
  std::vector<std::unique_ptr<Queue>> queues_;  // [0] the frame; deeper ones for targets
  size_t depth_ = 0;
  uint32_t streamVbo_ = 0, streamIbo_ = 0;
  RefPtr<Texture2D> white_;
  bool inFrame_ = false;
  const Queue* foldQueue_ = nullptr;  // while a mesh or custom command with folds runs
  uint8_t foldBits_ = 0;
};

}  // namespace qe
