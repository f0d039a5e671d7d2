#include "engine/render/BuiltinShaders.h"

#include "engine/render/GLProgram.h"

namespace qe::shaders {

namespace {

// 2D: vertices arrive already in world space (the renderer transforms them on the CPU so
// that quads batch), so the MVP is the camera's view-projection.
const char* kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
  gl_Position = u_MVPMatrix * a_position;
  v_color = a_color;
  v_texCoord = a_texCoord;
}
)";

const char* kPositionTextureColorFrag = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// The unlit 3D vertex stage serves it too: same attributes, same uniform.
const char* kPositionTextureFrag = R"(
precision mediump float;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// 3D with one directional light in view space, coming from the upper left and in front,
// so low-poly hulls read as shaded facets. u_color is premultiplied by the renderer.
const char* kLitVert = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
uniform mat3 u_NormalMatrix;
varying mediump vec2 v_texCoord;
varying lowp float v_light;
void main() {
  gl_Position = u_MVPMatrix * a_position;
  v_texCoord = a_texCoord;
  vec3 n = normalize(u_NormalMatrix * a_normal);
  // normalize(-0.35, 0.55, 0.76)
  const vec3 toLight = vec3(-0.3499, 0.5498, 0.7597);
  v_light = 0.42 + 0.58 * max(dot(n, toLight), 0.0);
}
)";

const char* kLitFrag = R"(
precision mediump float;
varying mediump vec2 v_texCoord;
varying lowp float v_light;
uniform sampler2D u_texture;
uniform vec4 u_color;
void main() {
  vec4 t = texture2D(u_texture, v_texCoord);
  gl_FragColor = vec4(t.rgb * v_light, t.a) * u_color;
}
)";

const char* kUnlitVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying mediump vec2 v_texCoord;
void main() {
  gl_Position = u_MVPMatrix * a_position;
  v_texCoord = a_texCoord;
}
)";

const char* kUnlitFrag = R"(
precision mediump float;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec4 u_color;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;
}
)";

}  // namespace

bool builtinSource(const std::string& key, std::string& vertex, std::string& fragment) {
  if (key == GLProgram::SHADER_POSITION_TEXTURE_COLOR) {
    vertex = kPositionTextureColorVert;
    fragment = kPositionTextureColorFrag;
  } else if (key == GLProgram::SHADER_POSITION_TEXTURE) {
    vertex = kUnlitVert;
    fragment = kPositionTextureFrag;
  } else if (key == GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE) {
    vertex = kLitVert;
    fragment = kLitFrag;
  } else if (key == GLProgram::SHADER_3D_POSITION_TEXTURE) {
    vertex = kUnlitVert;
    fragment = kUnlitFrag;
  } else {
    return false;
  }
  return true;
}

}  // namespace qe::shaders
