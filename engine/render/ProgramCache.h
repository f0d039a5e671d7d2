#pragma once
// Shader programs by name. The built-in programs (GLProgram::SHADER_*) are built on first
// request; others are added by whoever makes them.
#include <map>
#include <string>
#include <string_view>

#include "engine/base/Ref.h"

namespace qe {

class GLProgram;

class ProgramCache {
 public:
  static ProgramCache* getInstance();
  // Null when nothing is stored under the key (and it is not a built-in that can be built).
  // Looked up without making a string: it runs for every draw.
  GLProgram* getProgram(std::string_view key);
  // Stores (retains) the program under the key, replacing any other.
  void addProgram(GLProgram* program, const std::string& key);
  void removeProgram(const std::string& key);
  // Drops every program (the renderer does this when its backend changes).
  void removeAll();
  size_t size() const { return programs_.size(); }

 private:
  std::map<std::string, RefPtr<GLProgram>, std::less<>> programs_;
};

}  // namespace qe
