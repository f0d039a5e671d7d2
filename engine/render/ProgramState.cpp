/*
 * Collects uniforms, textures and vertex attribute bindings by name in small lists searched
 * linearly, then pushes them to the program in apply(). The setters only store values; program
 * locations are looked up in apply(), which caches them in the entries, with -2 meaning not asked
 * yet. The array buffer must be bound before apply(), because the attribute offsets refer to it.
 */
#include "engine/render/ProgramState.h"

#include <cstring>

#include "engine/render/GLProgram.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderState.h"
#include "engine/render/Texture2D.h"

namespace qe {

ProgramState* ProgramState::create(GLProgram* program) { return createWithInit<ProgramState>(program); }

ProgramState::~ProgramState() = default;

bool ProgramState::init(GLProgram* program) {
  if (!program) return false;
  program_ = program;
  programGeneration_ = program->getGeneration();
  return true;
}

// Finds or adds the entry for a name; a later set with another type retypes the same entry and
// keeps its location. The reference is good only until the next new name, since push_back may move
// the list.
ProgramState::Uniform& ProgramState::uniform(const std::string& name, UniformType type) {
  for (auto& u : uniforms_)
    if (u.name == name) {
      u.type = type;
      return u;
    }
  // The empty braces zero all 16 floats, so components a setter leaves alone start at 0.
  uniforms_.push_back(Uniform{name, -2, type, {}});
  return uniforms_.back();
}

void ProgramState::setUniformFloat(const std::string& name, float v) { uniform(name, UniformType::Float).values[0] = v; }

void ProgramState::setUniformVec2(const std::string& name, const Vec2& v) {
  Uniform& u = uniform(name, UniformType::Vec2);
  u.values[0] = v.x;
  u.values[1] = v.y;
}

void ProgramState::setUniformVec3(const std::string& name, const Vec3& v) {
  Uniform& u = uniform(name, UniformType::Vec3);
  u.values[0] = v.x;
  u.values[1] = v.y;
  u.values[2] = v.z;
}

void ProgramState::setUniformVec4(const std::string& name, const Vec4& v) {
  Uniform& u = uniform(name, UniformType::Vec4);
  u.values[0] = v.x;
  u.values[1] = v.y;
  u.values[2] = v.z;
  u.values[3] = v.w;
}

void ProgramState::setUniformMat4(const std::string& name, const Mat4& m) {
  std::memcpy(uniform(name, UniformType::Mat4).values, m.m, sizeof m.m);
}

// The integer is kept in the float array; apply() casts it back by the entry's type.
void ProgramState::setUniformInt(const std::string& name, int v) { uniform(name, UniformType::Int).values[0] = float(v); }

void ProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
  for (auto& s : samplers_)
    if (s.name == name) {
      s.texture = texture;
      return;
    }
  samplers_.push_back(Sampler{name, -2, texture});
}

void ProgramState::setVertexAttribPointer(const std::string& name, int size, DataType type, bool normalized,
                                          int stride, size_t offset) {
  for (auto& a : attribs_)
    if (a.name == name) {
      // Carries the known location over, so rebinding a name costs no new lookup.
      a = Attrib{name, a.location, size, type, normalized, stride, offset};
      return;
    }
  attribs_.push_back(Attrib{name, -2, size, type, normalized, stride, offset});
}

void ProgramState::useNearestSampling(bool nearest) {
  for (auto& s : samplers_)
    if (s.texture) s.texture->useNearestSampling(nearest);
}

GLProgram* ProgramState::apply(const Mat4& modelTransform, int firstUnit) {
  GLProgram* own = program_.get();
  RenderState& st = currentRenderState();
  if (programGeneration_ != own->getGeneration()) {
    // Linked again on a new GL context: ask every location afresh.
    for (auto& u : uniforms_) u.location = -2;
    for (auto& s : samplers_) s.location = -2;
    for (auto& a : attribs_) a.location = -2;
    programGeneration_ = own->getGeneration();
  }
  GLProgram* p = useFoldedProgram(own);
  // Nothing has been bound or set yet at this point, so a null return leaves the uniforms and
  // attributes as they were.
  if (!p) return nullptr;
  // The folded variant has locations of its own: asked by name, not kept.
  const bool folded = p != own;
  auto uniformAt = [&](int& cached, const std::string& name) {
    if (folded) return p->getUniformLocation(name);
    if (cached == -2) cached = own->getUniformLocation(name);
    return cached;
  };
  // Must come before the uniforms: GL sets them on the program in use.
  p->use();
  p->setBuiltinUniforms(modelTransform);
  for (auto& u : uniforms_) {
    const int loc = uniformAt(u.location, u.name);
    if (u.type == UniformType::Int) p->setUniformInt(loc, int(u.values[0]));
    else p->setUniform(loc, u.type, u.values);
  }
  int unit = firstUnit;
  for (auto& s : samplers_) {
    const int loc = uniformAt(s.location, s.name);
    // A skipped sampler uses up no unit: with firstUnit 0 and the second of three samplers
    // undeclared, the first gets unit 0 and the third unit 1.
    if (loc < 0 || unit >= RenderState::kTextureUnits) continue;
    st.bindTexture(unit, s.texture ? s.texture->getName() : 0);
    p->setUniformInt(loc, unit);
    ++unit;
  }
  auto attribAt = [&](auto& a) {
    if (folded) return p->getAttribLocation(a.name);
    if (a.location == -2) a.location = own->getAttribLocation(a.name);
    return a.location;
  };
  // The whole set is gathered first because it is handed over in one call: locations 0 and 2 give
  // mask 5.
  uint32_t mask = 0;
  for (auto& a : attribs_) {
    const int loc = attribAt(a);
    if (loc >= 0 && loc < RenderState::kMaxAttribs) mask |= 1u << unsigned(loc);
  }
  st.setEnabledAttribs(mask);
  for (auto& a : attribs_) {
    const int loc = attribAt(a);
    if (loc >= 0 && loc < RenderState::kMaxAttribs)
      st.vertexAttribPointer(loc, a.size, a.type, a.normalized, a.stride, a.offset);
  }
  return p;
}

}  // namespace qe
