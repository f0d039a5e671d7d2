#pragma once
// A linked shader program on the current backend, with its uniform and attribute
// locations looked up once and the last value of each uniform remembered, so setting a
// value a second time costs nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/RenderTypes.h"

namespace qe {

class GLProgram : public Ref {
 public:
  // Standard attribute names: a mesh attribute of each kind is bound under these.
  static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
  static constexpr const char* ATTRIBUTE_NAME_NORMAL = "a_normal";
  static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
  static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
  // Built-in uniforms, set by ProgramState::apply and by the renderer.
  static constexpr const char* UNIFORM_NAME_MVP_MATRIX = "u_MVPMatrix";
  static constexpr const char* UNIFORM_NAME_MV_MATRIX = "u_MVMatrix";
  static constexpr const char* UNIFORM_NAME_P_MATRIX = "u_PMatrix";
  static constexpr const char* UNIFORM_NAME_NORMAL_MATRIX = "u_NormalMatrix";  // mat3
  static constexpr const char* UNIFORM_NAME_COLOR = "u_color";
  static constexpr const char* UNIFORM_NAME_SAMPLER0 = "u_texture";

  // Built-in programs in the ProgramCache.
  static constexpr const char* SHADER_POSITION_TEXTURE_COLOR = "qe.PositionTextureColor";
  // 2D without vertex colour: for batches whose vertices are all opaque white.
  static constexpr const char* SHADER_POSITION_TEXTURE = "qe.PositionTexture";
  // The 2D programs with pictures laid over: shaders::overlayProgramKey.
  static constexpr const char* SHADER_3D_POSITION_NORMAL_TEXTURE = "qe.3D.PositionNormalTexture";
  static constexpr const char* SHADER_3D_POSITION_TEXTURE = "qe.3D.PositionTexture";

  // Null, with a log line naming the shader and the compiler's message, when the sources
  // do not compile or link, or when there is no backend.
  static GLProgram* createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource);
  // Reads both files through FileUtils; null (and a log line naming the file) when one is
  // missing or the program does not build.
  static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
  GLProgram();
  ~GLProgram() override;
  bool init(const std::string& vertexSource, const std::string& fragmentSource, const std::string& label);

  uint32_t getProgram() const { return program_; }
  // -1 when the program has no such active uniform/attribute. Looked up without making a
  // string: the renderer asks for every draw.
  int getUniformLocation(std::string_view name);
  int getAttribLocation(std::string_view name);
  // Makes it the current program (through the render state cache).
  void use();
  // Set on the current program; skipped when the location already holds these values.
  void setUniform(int location, UniformType type, const float* values);
  void setUniformInt(int location, int value);
  // Sets the built-in matrices that the program declares, from the renderer's camera and
  // the model transform.
  void setBuiltinUniforms(const Mat4& model);

  // Bumped each time the program is linked again: locations asked before may have moved.
  uint32_t getGeneration() const { return generation_; }
  // The GL context is gone: every live program is compiled and linked again from its
  // sources on the renderer's new backend, its locations and uniform values forgotten.
  static void recreateAll(size_t& made, size_t& failed);

  const std::string& getVertexSource() const { return vertexSource_; }
  const std::string& getFragmentSource() const { return fragmentSource_; }

  // This program with one or two folded pictures laid over its colour for a blending mode
  // (see shaders::foldedFragment), built on first request; null when it cannot be.
  GLProgram* foldedVariant(char mode, int count);

 private:
  void destroy();
  uint32_t program_ = 0;
  uint64_t backendSerial_ = 0;
  uint32_t generation_ = 0;
  std::string vertexSource_, fragmentSource_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> uniformLocations_, attribLocations_;
  struct Cached { std::vector<float> values; };
  std::unordered_map<int, Cached> uniformCache_;
  int locMVP_ = -1, locMV_ = -1, locP_ = -1, locNormal_ = -1;
  RefPtr<GLProgram> folded_[6];  // by mode (p, s, a) and count
  bool foldTried_[6] = {};
};

}  // namespace qe
