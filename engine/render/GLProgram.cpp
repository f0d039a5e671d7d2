/*
 * Builds shader programs on the renderer's current backend and filters the uniform traffic sent to
 * them. A program number means something only on the backend that made it, so each program carries
 * that backend's serial, and lookups, uniform writes and deletion go through liveBackend, which
 * yields null once the backend has been replaced. The constructor enters each object in a
 * process-wide set; recreateAll walks it after a context loss and relinks from the kept sources.
 * Uniform writes are compared with the last values per location, so the program has to be current
 * (use) before they are made.
 */
#include "engine/render/GLProgram.h"

#include "engine/render/BuiltinShaders.h"

#include <cstring>
#include <unordered_set>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace qe {

namespace {

constexpr const char* kTag = "render";

// How many floats setUniform compares, remembers and reads through its pointer: a Mat3 needs 9 at
// `values`, a Mat4 16.
int floatsOf(UniformType t) {
  switch (t) {
    case UniformType::Float: case UniformType::Int: return 1;
    case UniformType::Vec2: return 2;
    case UniformType::Vec3: return 3;
    case UniformType::Vec4: return 4;
    case UniformType::Mat3: return 9;
    case UniformType::Mat4: return 16;
  }
  return 1;
}

RenderBackend* liveBackend(uint64_t serial) {
  RenderBackend* b = Renderer::getInstance()->getBackend();
  return (b && b->serial() == serial) ? b : nullptr;
}

std::unordered_set<GLProgram*>& livePrograms() {
  // Allocated once and never freed, so a program destroyed during static teardown can still erase
  // itself from it.
  static auto* set = new std::unordered_set<GLProgram*>();
  return *set;
}

}  // namespace

GLProgram::GLProgram() { livePrograms().insert(this); }

void GLProgram::recreateAll(size_t& made, size_t& failed) {
  RenderBackend* b = Renderer::getInstance()->getBackend();
  for (GLProgram* p : livePrograms()) {
    // Objects whose init failed hold no program; they are passed over and counted in neither
    // total.
    if (!p->program_) continue;
    std::string error;
    // The old number is overwritten without a delete, since it went with the lost context.
    p->program_ = b ? b->createProgram(p->vertexSource_, p->fragmentSource_, error) : 0;
    p->backendSerial_ = b ? b->serial() : 0;
    // Has to come before the lookups below: a remembered location would be returned without asking
    // the new program, and a remembered value would suppress the first write to it.
    p->uniformLocations_.clear();
    p->attribLocations_.clear();
    p->uniformCache_.clear();
    ++p->generation_;
    p->locMVP_ = p->getUniformLocation(UNIFORM_NAME_MVP_MATRIX);
    p->locMV_ = p->getUniformLocation(UNIFORM_NAME_MV_MATRIX);
    p->locP_ = p->getUniformLocation(UNIFORM_NAME_P_MATRIX);
    p->locNormal_ = p->getUniformLocation(UNIFORM_NAME_NORMAL_MATRIX);
    if (!p->program_) log(LogPriority::Error, kTag, "a shader program cannot be made again: %s", error.c_str());
    // Adds to the caller's counters, which are not zeroed here.
    ++(p->program_ ? made : failed);
  }
}

GLProgram* GLProgram::foldedVariant(char mode, int count) {
  // Two slots per mode, one picture before two: 'p' with 1 gives 0, 's' with 2 gives 2 + 1 = 3,
  // 'a' with 2 gives 5.
  const size_t i = size_t(mode == 'p' ? 0 : mode == 's' ? 2 : 4) + (count == 2 ? 1 : 0);
  if (!foldTried_[i]) {
    // Marked before building, so a variant that fails is not compiled and logged again on every
    // request; later calls return the null slot.
    foldTried_[i] = true;
    const std::string fragment = shaders::foldedFragment(fragmentSource_, mode, count);
    if (!fragment.empty()) folded_[i] = createWithByteArrays(vertexSource_, fragment);
  }
  return folded_[i].get();
}

GLProgram* GLProgram::createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource) {
  return createWithInit<GLProgram>(vertexSource, fragmentSource, std::string("<inline shader>"));
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
  FileUtils* fu = FileUtils::getInstance();
  std::string vs, fs, error;
  // Stops at the first file that cannot be read, so `error` is about that one.
  if (!fu->readFile(vertexFile, vs, &error) || !fu->readFile(fragmentFile, fs, &error)) {
    log(LogPriority::Error, kTag, "shader program %s + %s: %s", vertexFile.c_str(), fragmentFile.c_str(),
        error.c_str());
    return nullptr;
  }
  return createWithInit<GLProgram>(vs, fs, vertexFile + " + " + fragmentFile);
}

bool GLProgram::init(const std::string& vertexSource, const std::string& fragmentSource, const std::string& label) {
  RenderBackend* b = Renderer::getInstance()->getBackend();
  if (!b) {
    log(LogPriority::Error, kTag, "shader program %s: no renderer backend", label.c_str());
    return false;
  }
  std::string error;
  program_ = b->createProgram(vertexSource, fragmentSource, error);
  if (!program_) {
    log(LogPriority::Error, kTag, "shader program %s: %s", label.c_str(), error.c_str());
    return false;
  }
  // Set ahead of the lookups below, which go through liveBackend; with a stale serial they would
  // get -1 and remember it.
  backendSerial_ = b->serial();
  vertexSource_ = vertexSource;
  fragmentSource_ = fragmentSource;
  locMVP_ = getUniformLocation(UNIFORM_NAME_MVP_MATRIX);
  locMV_ = getUniformLocation(UNIFORM_NAME_MV_MATRIX);
  locP_ = getUniformLocation(UNIFORM_NAME_P_MATRIX);
  locNormal_ = getUniformLocation(UNIFORM_NAME_NORMAL_MATRIX);
  return true;
}

GLProgram::~GLProgram() {
  destroy();
  livePrograms().erase(this);
}

void GLProgram::destroy() {
  if (!program_) return;
  if (RenderBackend* b = liveBackend(backendSerial_)) {
    // GL may give a deleted program's number to a new one, so the state cache drops it before the
    // delete.
    Renderer::getInstance()->getState().forgetProgram(program_);
    b->deleteProgram(program_);
  }
  program_ = 0;
}

namespace {
// A location asked of the backend once per name, then remembered.
template <class Locations>
int locationOf(Locations& known, std::string_view name, int (RenderBackend::*ask)(uint32_t, const std::string&),
               uint32_t program, uint64_t backendSerial) {
  // Searches by string_view; a std::string is made only on the first request for a name. A -1 is
  // remembered too, so an absent name is not asked for again.
  auto it = known.find(name);
  if (it != known.end()) return it->second;
  std::string key(name);
  RenderBackend* b = liveBackend(backendSerial);
  int loc = b ? (b->*ask)(program, key) : -1;
  known.emplace(std::move(key), loc);
  return loc;
}
}  // namespace

int GLProgram::getUniformLocation(std::string_view name) {
  return locationOf(uniformLocations_, name, &RenderBackend::getUniformLocation, program_, backendSerial_);
}

int GLProgram::getAttribLocation(std::string_view name) {
  return locationOf(attribLocations_, name, &RenderBackend::getAttribLocation, program_, backendSerial_);
}

void GLProgram::use() { Renderer::getInstance()->getState().useProgram(program_); }

void GLProgram::setUniform(int location, UniformType type, const float* values) {
  if (location < 0) return;
  RenderBackend* b = liveBackend(backendSerial_);
  if (!b) return;
  int n = floatsOf(type);
  Cached& c = uniformCache_[location];
  // A location not written before has an empty entry, whose size never equals n, so the first
  // write always goes through. The comparison is by bytes: 0.0 and -0.0 count as different.
  if (c.values.size() == size_t(n) && std::memcmp(c.values.data(), values, sizeof(float) * size_t(n)) == 0) return;
  c.values.assign(values, values + n);
  b->setUniform(location, type, values);
}

void GLProgram::setUniformInt(int location, int value) {
  float f = float(value);
  if (location < 0) return;
  RenderBackend* b = liveBackend(backendSerial_);
  if (!b) return;
  Cached& c = uniformCache_[location];
  if (c.values.size() == 1 && c.values[0] == f) return;
  c.values.assign(1, f);
  b->setUniformInt(location, value);
}

void GLProgram::setBuiltinUniforms(const Mat4& model) {
  Renderer* r = Renderer::getInstance();
  if (locMVP_ >= 0) {
    Mat4 mvp = r->getViewProjection() * model;
    setUniform(locMVP_, UniformType::Mat4, mvp.m);
  }
  if (locMV_ >= 0 || locNormal_ >= 0) {
    Mat4 mv = r->getView() * model;
    if (locMV_ >= 0) setUniform(locMV_, UniformType::Mat4, mv.m);
    if (locNormal_ >= 0) {
      // Inverse transpose of the upper 3x3: normals stay perpendicular under non-uniform scale.
      Mat4 inv = mv.inverse();
      float n[9];
      // The swapped indices do the transposing: n[1] takes inv.m[4], where a plain copy would take
      // inv.m[1].
      for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) n[c * 3 + row] = inv.m[row * 4 + c];
      setUniform(locNormal_, UniformType::Mat3, n);
    }
  }
  if (locP_ >= 0) setUniform(locP_, UniformType::Mat4, r->getProjection().m);
}

}  // namespace qe
