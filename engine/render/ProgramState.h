#pragma once
// A program plus the values to draw with: uniforms by name, vertex attribute bindings by
// name and textures by sampler name. Several states can share one program (every outline
// shares one); apply() pushes this state's values.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/RenderTypes.h"

namespace qe {

class GLProgram;
class Texture2D;

class ProgramState : public Ref {
 public:
  // Null when the program is null.
  static ProgramState* create(GLProgram* program);
  ~ProgramState() override;
  bool init(GLProgram* program);

  GLProgram* getProgram() const { return program_; }

  // Names the program does not declare are kept but have no effect.
  void setUniformFloat(const std::string& name, float v);
  void setUniformVec2(const std::string& name, const Vec2& v);
  void setUniformVec3(const std::string& name, const Vec3& v);
  void setUniformVec4(const std::string& name, const Vec4& v);
  void setUniformMat4(const std::string& name, const Mat4& m);
  void setUniformInt(const std::string& name, int v);
  void setUniformTexture(const std::string& name, Texture2D* texture);
  // A binding for the array buffer that is bound when apply() runs. Rebinding a name
  // replaces its earlier binding.
  void setVertexAttribPointer(const std::string& name, int size, DataType type, bool normalized, int stride,
                              size_t offset);
  size_t getVertexAttribCount() const { return attribs_.size(); }

  // Uses the program, sets the built-in matrices for `modelTransform` (u_MVPMatrix,
  // u_MVMatrix, u_PMatrix, u_NormalMatrix, whichever the program declares), this state's
  // uniforms and textures (on units from `firstUnit` up), and enables exactly its vertex
  // attributes.
  // Returns the program drawn with: its own, or its folded variant (useFoldedProgram).
  GLProgram* apply(const Mat4& modelTransform, int firstUnit = 0);
  // Its textures sample the nearest texel for the coming draws, or follow their own
  // parameters again (see Texture2D::useNearestSampling).
  void useNearestSampling(bool nearest);

 private:
  struct Uniform { std::string name; int location = -2; UniformType type; float values[16]; };
  struct Attrib { std::string name; int location = -2; int size; DataType type; bool normalized; int stride; size_t offset; };
  struct Sampler { std::string name; int location = -2; RefPtr<Texture2D> texture; };
  Uniform& uniform(const std::string& name, UniformType type);

  RefPtr<GLProgram> program_;
  uint32_t programGeneration_ = 0;  // of the link the locations below were asked of
  std::vector<Uniform> uniforms_;
  std::vector<Attrib> attribs_;
  std::vector<Sampler> samplers_;
};

}  // namespace qe
