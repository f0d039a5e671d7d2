#pragma once
// A node showing a mesh from a model file with a texture, drawn with depth testing and
// back-face culling, tinted by its displayed colour and opacity, at its global z-order.
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/RenderCommand.h"
#include "engine/scene/Node.h"

namespace qe {

class Texture2D;
class ProgramState;

class Sprite3D : public Node {
 public:
  // Null (with a log line naming the file and the reason) when the model cannot be loaded.
  // Without a texture path the model's own material texture is used, if it names one.
  static Sprite3D* create(const std::string& modelPath);
  static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);
  using Node::init;
  bool init(const std::string& modelPath) { return initWithFile(modelPath); }
  bool init(const std::string& modelPath, const std::string& texturePath);
  // Loads the model (and its material texture, if it names one); false when it cannot.
  bool initWithFile(const std::string& modelPath);

  // A texture that cannot be loaded leaves the sprite untextured (white) and logs.
  void setTexture(const std::string& texturePath);
  void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return texture_; }
  Mesh* getMesh() const { return mesh_; }
  const std::string& getModelPath() const { return modelPath_; }
  const std::string& getTexturePath() const { return texturePath_; }
  // Replaces the built-in lit program for this sprite (null restores it).
  void setProgramState(ProgramState* state);
  ProgramState* getProgramState() const { return programState_; }
  // Bounds of the mesh in the sprite's own space.
  AABB getAABB() const;

  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
  void dumpFields(JsonWriter& w) const override;

 private:
  RefPtr<Mesh> mesh_;
  RefPtr<Texture2D> texture_;
  RefPtr<ProgramState> programState_;
  std::string modelPath_, texturePath_;
  MeshCommand command_;
};

}  // namespace qe
