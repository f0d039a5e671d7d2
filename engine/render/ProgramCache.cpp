/*
 * Keeps one shared program per name and builds the built-in ones when they are first asked for.
 */
#include "engine/render/ProgramCache.h"

#include "engine/render/BuiltinShaders.h"
#include "engine/render/GLProgram.h"

namespace qe {

ProgramCache* ProgramCache::getInstance() {
  static ProgramCache* cache = new ProgramCache();  // outlives every program user
  return cache;
}

GLProgram* ProgramCache::getProgram(std::string_view key) {
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();
  // The string is made only on a miss. A failed build is not stored, so the next request tries
  // again.
  const std::string name(key);
  std::string vs, fs;
  if (!shaders::builtinSource(name, vs, fs)) return nullptr;
  GLProgram* p = GLProgram::createWithByteArrays(vs, fs);
  if (p) programs_[name] = p;
  return p;
}

void ProgramCache::addProgram(GLProgram* program, const std::string& key) {
  // Adding null removes whatever the key held, so a lookup never finds an empty entry.
  if (!program) {
    programs_.erase(key);
    return;
  }
  programs_[key] = program;
}

void ProgramCache::removeProgram(const std::string& key) { programs_.erase(key); }

void ProgramCache::removeAll() { programs_.clear(); }

}  // namespace qe
