#include "engine/render/BuiltinShaders.h"

#include <cstring>
#include <regex>

#include "engine/render/GLProgram.h"

namespace qe::shaders {

namespace {

constexpr const char* kOverlayPrefix = "qe.Overlay.";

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

// Overlays are looked up by world position in pictures up to a few thousand texels tall,
// beyond what mediump resolves.
const char* kOverlayVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef VERTEX_COLOUR
attribute vec4 a_color;
varying lowp vec4 v_color;
#endif
uniform mat4 u_MVPMatrix;
uniform vec4 u_overlayMap0;
uniform vec4 u_overlayMap1;
varying mediump vec2 v_texCoord;
varying highp vec2 v_over0;
#ifdef TWO_OVERLAYS
varying highp vec2 v_over1;
#endif
vec2 overlayCoord(vec4 m) {
  return vec2((a_position.x - m.x) * m.z, 1.0 - (a_position.y - m.y) * m.w);
}
void main() {
  gl_Position = u_MVPMatrix * a_position;
  v_texCoord = a_texCoord;
#ifdef VERTEX_COLOUR
  v_color = a_color;
#endif
  v_over0 = overlayCoord(u_overlayMap0);
#ifdef TWO_OVERLAYS
  v_over1 = overlayCoord(u_overlayMap1);
#endif
}
)";

// d: the command's own colour, c: the pictures over it (the second over the first),
// premultiplied. Each mode writes what, blended as the command is, gives c over (d blended
// over what lay below without c): premultiplied source-over (or unblended, d.a = 1)
// d.rgb (1 - c.a) + c.rgb d.a; straight source-over d.rgb (1 - c.a) + c.rgb; additive
// d.rgb (1 - c.a). Alpha stays d.a.
const char* kOverlayFrag = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying mediump vec2 v_texCoord;
#ifdef VERTEX_COLOUR
varying lowp vec4 v_color;
#endif
varying vec2 v_over0;
#ifdef TWO_OVERLAYS
varying vec2 v_over1;
#endif
uniform sampler2D u_texture;
uniform sampler2D u_overlay;
float inside(vec2 t) {
  vec2 s = step(vec2(0.0), t) * step(t, vec2(1.0));
  return s.x * s.y;
}
void main() {
  vec4 d = texture2D(u_texture, v_texCoord);
#ifdef VERTEX_COLOUR
  d *= v_color;
#endif
  vec4 c = texture2D(u_overlay, v_over0) * inside(v_over0);
#ifdef TWO_OVERLAYS
  vec4 c1 = texture2D(u_overlay, v_over1) * inside(v_over1);
  c = c1 + c * (1.0 - c1.a);
#endif
#if defined(OVERLAY_ADDITIVE)
  gl_FragColor = vec4(d.rgb * (1.0 - c.a), d.a);
#elif defined(OVERLAY_STRAIGHT)
  gl_FragColor = vec4(d.rgb * (1.0 - c.a) + c.rgb, d.a);
#else
  gl_FragColor = vec4(d.rgb * (1.0 - c.a) + c.rgb * d.a, d.a);
#endif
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
  } else if (key.starts_with(kOverlayPrefix) && key.size() == std::strlen(kOverlayPrefix) + 3) {
    // qe.Overlay.<mode p, s or a><count 1 or 2><w: white vertices, c: coloured>
    const char* p = key.c_str() + std::strlen(kOverlayPrefix);
    std::string defines;
    if (p[0] == 's') defines += "#define OVERLAY_STRAIGHT\n";
    else if (p[0] == 'a') defines += "#define OVERLAY_ADDITIVE\n";
    else if (p[0] != 'p') return false;
    if (p[1] == '2') defines += "#define TWO_OVERLAYS\n";
    else if (p[1] != '1') return false;
    if (p[2] == 'c') defines += "#define VERTEX_COLOUR\n";
    else if (p[2] != 'w') return false;
    vertex = defines + kOverlayVert;
    fragment = defines + kOverlayFrag;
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

std::string foldedFragment(const std::string& source, char mode, int count) {
  static const std::regex kMain(R"(\bvoid\s+main\s*\(\s*(void)?\s*\))");
  std::smatch m;
  if (!std::regex_search(source, m, kMain)) return {};
  std::string out = source.substr(0, size_t(m.position(0))) + "void qe_unfolded_main()" +
                    source.substr(size_t(m.position(0) + m.length(0)));
  out += R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
#define QE_FOLD_P highp
#else
#define QE_FOLD_P mediump
#endif
uniform sampler2D u_overlay;
uniform QE_FOLD_P vec4 u_overlayMap0;
uniform QE_FOLD_P vec4 u_overlayMap1;
uniform QE_FOLD_P mat3 u_windowToPlane;
QE_FOLD_P vec2 qe_overlayCoord(QE_FOLD_P vec2 p, QE_FOLD_P vec4 m) {
  return vec2((p.x - m.x) * m.z, 1.0 - (p.y - m.y) * m.w);
}
float qe_inside(QE_FOLD_P vec2 t) {
  vec2 s = step(vec2(0.0), t) * step(t, vec2(1.0));
  return s.x * s.y;
}
void main() {
  qe_unfolded_main();
  QE_FOLD_P vec3 h = u_windowToPlane * vec3(gl_FragCoord.xy, 1.0);
  QE_FOLD_P vec2 p = h.xy / h.z;
  QE_FOLD_P vec2 t0 = qe_overlayCoord(p, u_overlayMap0);
  vec4 c = texture2D(u_overlay, t0) * qe_inside(t0);
)";
  if (count == 2)
    out += R"(  QE_FOLD_P vec2 t1 = qe_overlayCoord(p, u_overlayMap1);
  vec4 c1 = texture2D(u_overlay, t1) * qe_inside(t1);
  c = c1 + c * (1.0 - c1.a);
)";
  out += "  vec4 d = gl_FragColor;\n";
  if (mode == 'a') out += "  gl_FragColor = vec4(d.rgb * (1.0 - c.a), d.a);\n";
  else if (mode == 's') out += "  gl_FragColor = vec4(d.rgb * (1.0 - c.a) + c.rgb, d.a);\n";
  else out += "  gl_FragColor = vec4(d.rgb * (1.0 - c.a) + c.rgb * d.a, d.a);\n";
  out += "}\n";
  return out;
}

std::string overlayProgramKey(char mode, int count, bool coloured) {
  std::string key = kOverlayPrefix;
  key += mode;
  key += count == 2 ? '2' : '1';
  key += coloured ? 'c' : 'w';
  return key;
}

}  // namespace qe::shaders
