// The outline pass: the model drawn a second time with its front faces culled, each vertex
// pushed out along its normal, in one flat colour. The push is done in view space, where
// one unit is one design pixel, so the width reads the same on every model whatever its
// scale: OutlineWidth 0.01 gives a 3.2 px rim (the game uses 0.01 to 0.03).
#include "Gen.h"

namespace gen {

void generateShaders() {
  writeText("Shaders3D/OutLine.vert",
            "// Outline pass: back faces, pushed out along the normal in view space.\n"
            "attribute vec4 a_position;\n"
            "attribute vec3 a_normal;\n"
            "uniform mat4 u_MVMatrix;\n"
            "uniform mat4 u_PMatrix;\n"
            "uniform float OutlineWidth;\n"
            "\n"
            "// Design pixels per unit of width.\n"
            "const float kPixelsPerWidth = 320.0;\n"
            "\n"
            "void main() {\n"
            "  vec4 p = u_MVMatrix * a_position;\n"
            "  vec3 n = (u_MVMatrix * vec4(a_normal, 0.0)).xyz;\n"
            "  // Sideways only: pushing towards the camera would not widen the rim.\n"
            "  vec2 d = n.xy;\n"
            "  float len = length(d);\n"
            "  d = len > 0.0001 ? d / len : vec2(0.0);\n"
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
