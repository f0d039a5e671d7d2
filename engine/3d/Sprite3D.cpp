/*
 * Draws a loaded model as a scene node, with one mesh, an optional texture and an optional program
 * state. initWithFile must succeed before there is anything to draw; it takes the mesh from
 * MeshLoader and applies the texture the model names, which setTexture can replace later. Each
 * draw refills the sprite's own command and queues it.
 */
#include "engine/3d/Sprite3D.h"

#include "engine/3d/MeshLoader.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace qe {

Sprite3D* Sprite3D::create(const std::string& modelPath) { return createWithInit<Sprite3D>(modelPath); }

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath) {
  return createWithInit<Sprite3D>(modelPath, texturePath);
}

bool Sprite3D::init(const std::string& modelPath, const std::string& texturePath) {
  if (!initWithFile(modelPath)) return false;
  // Runs after the model's own texture was applied and replaces it, even when this one fails to
  // load.
  setTexture(texturePath);
  return true;
}

bool Sprite3D::initWithFile(const std::string& modelPath) {
  if (!Node::init()) return false;
  std::string materialTexture;
  Mesh* mesh = MeshLoader::loadModel(modelPath, &materialTexture);
  if (!mesh) return false;  // the loader has logged the file and the reason
  mesh_ = mesh;
  modelPath_ = modelPath;
  if (!materialTexture.empty()) setTexture(materialTexture);
  return true;
}

void Sprite3D::setTexture(const std::string& texturePath) {
  texturePath_ = texturePath;
  Texture2D* tex = TextureCache::getInstance()->addImage(texturePath);
  // Once a model and picture: a pooled craft built again and again is news the first time.
  if (!tex)
    logOnce(LogPriority::Warn, "3d", "model %s: texture %s not loaded, drawn untextured", modelPath_.c_str(),
            texturePath.c_str());
  // Assigned on failure too, so the previous picture is dropped while texturePath_ keeps the
  // requested name.
  texture_ = tex;
}

void Sprite3D::setTexture(Texture2D* texture) {
  texture_ = texture;
  texturePath_ = texture ? texture->getPath() : std::string();
}

void Sprite3D::setProgramState(ProgramState* state) { programState_ = state; }

AABB Sprite3D::getAABB() const { return mesh_ ? mesh_->getAABB() : AABB{}; }

void Sprite3D::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
  if (!mesh_) return;
  // Displayed values, scaled from 0..255 to 0..1: an opacity of 51 becomes 0.2.
  const Color3B& c = getDisplayedColor();
  Color4F colour(c.r / 255.f, c.g / 255.f, c.b / 255.f, getDisplayedOpacity() / 255.f);
  // The command is a member refilled here, so a second draw overwrites what the first one put in
  // it.
  command_.init(getGlobalZOrder(), mesh_.get(), texture_.get(), transform, colour, programState_.get());
  renderer.addCommand(&command_);
}

void Sprite3D::dumpFields(JsonWriter& w) const {
  w.field("model", modelPath_);
  w.field("texture", texturePath_);
}

}  // namespace qe
