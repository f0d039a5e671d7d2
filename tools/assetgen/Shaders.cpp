// The outline pass: the model drawn a second time with its front faces culled, each vertex
// pushed outwards, in one flat colour. The push is done in view space, where one unit is one
// design pixel, so the width reads the same on every model whatever its scale: OutlineWidth
// 0.01 gives a 3.2 px rim (the game uses 0.01 to 0.03).
//
// Outwards means away from the model's centre on the screen, not along the vertex normal:
// our models are flat-shaded, so the corners of neighbouring faces carry different normals,
// and pushing each face along its own normal tears the rim into shards with gaps between
// them. A hull grown away from the centre stays closed.
#include "Gen.h"

namespace gen {

void generateShaders() {
  writeText("Shaders3D/OutLine.vert",
            "// Outline pass: back faces, pushed away from the model's centre in view space\n"
            "// (flat-shaded faces pushed along their own normals would come apart).\n"
            "attribute vec4 a_position;\n"
            "uniform mat4 u_MVMatrix;\n"
            "uniform mat4 u_PMatrix;\n"
            "uniform float OutlineWidth;\n"
            "\n"
            "// Design pixels per unit of width.\n"
            "const float kPixelsPerWidth = 320.0;\n"
            "\n"
            "void main() {\n"
            "  vec4 p = u_MVMatrix * a_position;\n"
            "  vec4 c = u_MVMatrix * vec4(0.0, 0.0, 0.0, 1.0);\n"
            "  vec2 r = p.xy - c.xy;\n"
            "  float len = length(r);\n"
            "  vec2 d = len > 0.0001 ? r / len : vec2(0.0);\n"
            "  p.xy += d * OutlineWidth * kPixelsPerWidth;\n"
            "  gl_Position = u_PMatrix * p;\n"
            "}\n");
  writeText("Shaders3D/OutLine.frag",
            "#ifdef GL_ES\n"
            "precision mediump float;\n"
            "#endif\n"
            "uniform vec3 OutLineColor;\n"
            "uniform vec4 u_color;\n"
            "\n"
            "void main() {\n"
            "  // The rim fades with the sprite (u_color.a is its opacity).\n"
            "  gl_FragColor = vec4(OutLineColor, u_color.a);\n"
            "}\n");
}

}  // namespace gen
