#pragma once
// 3D sprites with extra render passes (the black outline of missiles, pickups and the
// loading-screen craft).
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/Sprite3D.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/RenderCommand.h"

namespace qe {
class GLProgram;
class ProgramState;
class Renderer;
}  // namespace qe

class EffectSprite3D;

class Effect3D : public qe::Ref {
 public:
  ~Effect3D() override;
  virtual void drawWithSprite(EffectSprite3D* sprite, const qe::Mat4& transform) = 0;
  // Draws only through its program state, blended opaque, source-over or additive, so the
  // renderer may lay the clouds over it as over the ground (CustomCommand::setTakesFolds).
  virtual bool takesFolds() const { return false; }

  qe::ProgramState* getProgramState() const { return _glProgramState; }

 protected:
  qe::ProgramState* _glProgramState = nullptr;  // one reference owned
};

class Effect3DOutline : public Effect3D {
 public:
  static Effect3DOutline* create();  // null when the shader program cannot be obtained
  bool init();
  static qe::GLProgram* getOrCreateProgram();

  void setOutlineColor(const qe::Vec3& color);
  void setOutlineWidth(float width);
  const qe::Vec3& getOutlineColor() const { return _outlineColor; }
  float getOutlineWidth() const { return _outlineWidth; }

  void drawWithSprite(EffectSprite3D* sprite, const qe::Mat4& transform) override;
  bool takesFolds() const override { return true; }

  static const std::string _vertShaderFile;       // "Shaders3D/OutLine.vert"
  static const std::string _fragShaderFile;       // "Shaders3D/OutLine.frag"
  static const std::string _keyInGLProgramCache;  // "Effect3DLibrary_Outline"

 protected:
  qe::Vec3 _outlineColor{1, 1, 1};
  float _outlineWidth = 1.0f;
};

class EffectSprite3D : public qe::Sprite3D {
 public:
  // Loads the model (.obj or .c3b), then the texture; null when the model cannot be loaded.
  static EffectSprite3D* createFromObjFileAndTexture(const std::string& objFilePath,
                                                     const std::string& textureFilePath);
  ~EffectSprite3D() override;

  // Negative orders draw before the model, positive after it, 0 never. Null is ignored.
  void addEffect(Effect3D* effect, int order);
  size_t getEffectCount() const { return _effects.size(); }
  Effect3D* getEffect(size_t index) const;  // sorted by order; null past the end

  void draw(qe::Renderer& renderer, const qe::Mat4& transform, uint32_t flags) override;

 private:
  // The command and the transform it draws with live apart from the list, so the command's
  // function is set once and a frame's draw only copies the transform.
  struct EffectSlot {
    qe::CustomCommand command;
    qe::Mat4 transform;
  };
  struct EffectEntry {
    int order = 0;
    Effect3D* effect = nullptr;  // one reference owned
    std::unique_ptr<EffectSlot> slot;
  };
  void submit(EffectEntry& entry, qe::Renderer& renderer, const qe::Mat4& transform);

  std::vector<EffectEntry> _effects;
};
