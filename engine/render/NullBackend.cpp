/*
 * Stands in for a GPU backend by keeping everything in memory and drawing nothing. Create calls
 * fill tables keyed by ids from one shared counter, and bind and state calls update the current
 * state. Each draw call stores a snapshot of that state, so later changes do not alter draws
 * already recorded. Most calls also append a text line to calls_, in call order, which countCalls
 * can search. beginFrame empties these logs unless history is kept, while objects and current
 * state carry over from frame to frame.
 */
#include "engine/render/NullBackend.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/base/Numbers.h"
#include "engine/render/RenderCommand.h"

namespace qe {

namespace {

const char* targetName(BufferTarget t) { return t == BufferTarget::Array ? "ARRAY" : "ELEMENT_ARRAY"; }

// Tells setUniform how many floats to read through the caller's pointer, so the array passed there
// must hold at least this many.
int uniformFloats(UniformType t) {
  switch (t) {
    case UniformType::Float: return 1;
    case UniformType::Vec2: return 2;
    case UniformType::Vec3: return 3;
    case UniformType::Vec4: return 4;
    case UniformType::Mat3: return 9;
    case UniformType::Mat4: return 16;
    case UniformType::Int: return 1;
  }
  return 1;
}

// The names declared with `keyword` (uniform / attribute) in GLSL source, in order.
void scanDeclarations(const std::string& src, const char* keyword, std::map<std::string, int>& out) {
  // Works in two passes: first the source is copied with comments removed and punctuation turned
  // into blanks, then the copy is read word by word.
  std::string cleaned;
  cleaned.reserve(src.size());
  // Drop comments so commented-out declarations do not count.
  for (size_t i = 0; i < src.size(); ++i) {
    if (src.compare(i, 2, "//") == 0) {
      while (i < src.size() && src[i] != '\n') ++i;
      cleaned += '\n';
    } else if (src.compare(i, 2, "/*") == 0) {
      size_t e = src.find("*/", i + 2);
      // Stops on the closing slash, which the loop's own increment then steps over. An unclosed
      // comment swallows the rest of the source.
      i = (e == std::string::npos) ? src.size() : e + 1;
      cleaned += ' ';
    } else {
      char c = src[i];
      // Blanks split the name from what touches it: "uniform mat4 u_bones[60];" becomes the words
      // uniform, mat4, u_bones, 60 and ";", so the array is listed as u_bones. The semicolon is
      // put back as a word of its own to mark where a declaration ends.
      cleaned += (c == ';' || c == ',' || c == '[' || c == '{' || c == '}' || c == '(' || c == ')') ? ' ' : c;
      if (c == ';') cleaned += " ; ";
    }
  }
  std::istringstream in(cleaned);
  std::string tok;
  while (in >> tok) {
    if (tok != keyword) continue;
    std::string t;
    // qualifiers, then the type, then the name
    while (in >> t && (t == "lowp" || t == "mediump" || t == "highp")) {}
    std::string name;
    if (!(in >> name) || name == ";") continue;
    // A name seen before keeps its number. The size is read before the insertion, so numbers run
    // from 0 without gaps.
    if (!out.count(name)) {
      int loc = int(out.size());
      out[name] = loc;
    }
  }
}

}  // namespace

NullBackend::NullBackend() = default;
NullBackend::~NullBackend() = default;

void NullBackend::record(std::string line) { calls_.push_back(std::move(line)); }

// Clears the logs only; textures, buffers, programs and bindings stay.
void NullBackend::clearRecords() {
  calls_.clear();
  draws_.clear();
  commands_.clear();
}

// Matches plain text from the start of the line, not whole words: "bindTexture 0 1" also counts
// "bindTexture 0 12". End the prefix with a space to separate such names; an empty prefix counts
// every line.
size_t NullBackend::countCalls(const std::string& prefix) const {
  size_t n = 0;
  for (const auto& c : calls_)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

// Null for an id that was never made or is already deleted; the same goes for the buffer and
// program lookups below.
const NullBackend::Texture* NullBackend::texture(uint32_t id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : &it->second;
}
const NullBackend::Buffer* NullBackend::buffer(uint32_t id) const {
  auto it = buffers_.find(id);
  return it == buffers_.end() ? nullptr : &it->second;
}
const NullBackend::Program* NullBackend::program(uint32_t id) const {
  auto it = programs_.find(id);
  return it == programs_.end() ? nullptr : &it->second;
}

uint32_t NullBackend::createTexture(int width, int height, const uint8_t* rgba, TextureParams params) {
  // A refused size uses up no id and leaves no line in the log. createRenderTarget relies on the 0
  // to detect the failure.
  if (width <= 0 || height <= 0) return 0;
  uint32_t id = nextId_++;
  Texture& t = textures_[id];
  t.width = width;
  t.height = height;
  t.params = params;
  if (keepTextureContents_) {
    // Without source pixels the texture starts as transparent black.
    t.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    if (rgba) std::memcpy(t.rgba.data(), rgba, t.rgba.size());
  }
  record("createTexture " + std::to_string(id) + " " + std::to_string(width) + "x" + std::to_string(height));
  return id;
}

void NullBackend::updateTexture(uint32_t tex, int x, int y, int width, int height, const uint8_t* rgba) {
  auto it = textures_.find(tex);
  if (it == textures_.end() || !rgba) return;
  Texture& t = it->second;
  // With no rows to copy the loop is skipped, but the call is still recorded.
  if (t.rgba.empty()) height = 0;  // contents not kept
  for (int row = 0; row < height; ++row) {
    if (y + row < 0 || y + row >= t.height) continue;
    for (int col = 0; col < width; ++col) {
      // Texels outside the texture are skipped one at a time, while the source keeps its full row
      // width. Writing 3 columns at x = 2 into a texture 4 wide stores source columns 0 and 1 and
      // drops column 2.
      if (x + col < 0 || x + col >= t.width) continue;
      std::memcpy(&t.rgba[(size_t(y + row) * size_t(t.width) + size_t(x + col)) * 4],
                  &rgba[(size_t(row) * size_t(width) + size_t(col)) * 4], 4);
    }
  }
  record("updateTexture " + std::to_string(tex));
}

void NullBackend::setTextureParams(uint32_t tex, TextureParams params) {
  auto it = textures_.find(tex);
  // An unknown id changes nothing, yet the line is still written, as with the delete calls.
  if (it != textures_.end()) it->second.params = params;
  record("texParams " + std::to_string(tex) + (params.linear ? " LINEAR" : " NEAREST") +
         (params.repeat ? " REPEAT" : " CLAMP"));
}

void NullBackend::deleteTexture(uint32_t tex) {
  textures_.erase(tex);
  record("deleteTexture " + std::to_string(tex));
}

uint32_t NullBackend::createBuffer(BufferTarget target, const void* data, size_t bytes, BufferUsage) {
  uint32_t id = nextId_++;
  Buffer& b = buffers_[id];
  b.target = target;
  // Null data reserves the given number of zero bytes.
  if (data) b.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
  else b.data.assign(bytes, 0);
  record(std::string("createBuffer ") + targetName(target) + " " + std::to_string(id) + " " + std::to_string(bytes));
  return id;
}

void NullBackend::uploadBuffer(uint32_t buf, BufferTarget target, const void* data, size_t bytes, BufferUsage) {
  auto it = buffers_.find(buf);
  // Uploading to an unknown buffer leaves no trace in the log, so a missing line can mean a wrong
  // id.
  if (it == buffers_.end()) return;
  auto* p = static_cast<const uint8_t*>(data);
  if (p) it->second.data.assign(p, p + bytes);
  else it->second.data.assign(bytes, 0);
  record(std::string("uploadBuffer ") + targetName(target) + " " + std::to_string(buf) + " " + std::to_string(bytes));
}

void NullBackend::deleteBuffer(uint32_t buf) {
  buffers_.erase(buf);
  record("deleteBuffer " + std::to_string(buf));
}

uint32_t NullBackend::createProgram(const std::string& vs, const std::string& fs, std::string& error) {
  // A failure set up in advance is used once: its text goes out as the error, and clearing it lets
  // the next call go through.
  if (!failProgram_.empty()) {
    error = std::move(failProgram_);
    failProgram_.clear();
    return 0;
  }
  // No compiler here; refuse what GL certainly would.
  if (vs.find("main") == std::string::npos || fs.find("main") == std::string::npos) {
    error = "no main() in the shader source";
    return 0;
  }
  uint32_t id = nextId_++;
  Program& p = programs_[id];
  p.vertexSource = vs;
  p.fragmentSource = fs;
  // The standard names sit in the slots GL binds them to; others follow.
  std::map<std::string, int> attribs;
  // The map is sorted by name, so attributes outside the fixed four are numbered from 4
  // alphabetically, not in source order: a_weight, a_boneIndex and a_position get 5, 4 and 0.
  scanDeclarations(vs, "attribute", attribs);
  static const char* kFixed[] = {"a_position", "a_color", "a_texCoord", "a_normal"};
  int next = 4;
  for (auto& [name, order] : attribs) {
    (void)order;
    int slot = -1;
    for (int i = 0; i < 4; ++i)
      if (name == kFixed[i]) slot = i;
    p.attributes[name] = slot >= 0 ? slot : next++;
  }
  // Both stages fill one table, so a uniform declared in both has one location. With u_mvp and
  // u_color in the vertex source, and u_color and u_tex in the fragment source, the locations are
  // 0, 1 and 2.
  scanDeclarations(vs, "uniform", p.uniforms);
  scanDeclarations(fs, "uniform", p.uniforms);
  record("createProgram " + std::to_string(id));
  return id;
}

void NullBackend::deleteProgram(uint32_t program) {
  programs_.erase(program);
  record("deleteProgram " + std::to_string(program));
}

int NullBackend::getUniformLocation(uint32_t program, const std::string& name) {
  auto it = programs_.find(program);
  // An unknown program and an unknown name both give -1, GL's answer for a name that is not there.
  if (it == programs_.end()) return -1;
  auto u = it->second.uniforms.find(name);
  return u == it->second.uniforms.end() ? -1 : u->second;
}

int NullBackend::getAttribLocation(uint32_t program, const std::string& name) {
  auto it = programs_.find(program);
  if (it == programs_.end()) return -1;
  auto a = it->second.attributes.find(name);
  return a == it->second.attributes.end() ? -1 : a->second;
}

uint32_t NullBackend::createRenderTarget(int width, int height, uint32_t& texture) {
  // The texture is made first and takes the id before the target's, so its createTexture line
  // comes first too. On failure the caller's texture is set to 0.
  texture = createTexture(width, height, nullptr, TextureParams{});
  if (!texture) return 0;
  uint32_t id = nextId_++;
  targets_[id] = texture;
  record("createRenderTarget " + std::to_string(id));
  return id;
}

void NullBackend::deleteRenderTarget(uint32_t target) {
  // Only the target's entry goes; its texture stays until deleteTexture is called for it.
  targets_.erase(target);
  record("deleteRenderTarget " + std::to_string(target));
}

void NullBackend::bindRenderTarget(uint32_t target) {
  target_ = target;
  record("bindRenderTarget " + std::to_string(target));
}

void NullBackend::setViewport(const Viewport& vp) {
  record("viewport " + std::to_string(vp.x) + " " + std::to_string(vp.y) + " " + std::to_string(vp.width) + " " +
         std::to_string(vp.height));
}

void NullBackend::setScissor(int x, int y, int width, int height) {
  record("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
         std::to_string(height));
}

void NullBackend::clear(Color4F c, bool colourBuffer, bool depthBuffer) {
  std::string line = "clear";
  if (colourBuffer) line += " COLOR";
  if (depthBuffer) line += " DEPTH";
  for (float v : {c.r, c.g, c.b, c.a}) line += " " + formatGeneral(double(v), 3);
  record(std::move(line));
}

void NullBackend::setCapability(Capability cap, bool enabled) {
  // caps_ holds just the enabled capabilities. Enabling one twice leaves the set as it was but
  // writes two lines, so redundant calls show up in the log.
  if (enabled) caps_.insert(cap);
  else caps_.erase(cap);
  record(std::string(enabled ? "enable " : "disable ") + toString(cap));
}

void NullBackend::setCullFace(Face face) {
  cullFace_ = face;
  record(std::string("cullFace ") + toString(face));
}

void NullBackend::setDepthMask(bool write) {
  depthMask_ = write;
  record(std::string("depthMask ") + (write ? "1" : "0"));
}

void NullBackend::setBlendFunc(BlendFunc func) {
  blend_ = func;
  record(std::string("blendFunc ") + toString(func.src) + " " + toString(func.dst));
}

void NullBackend::useProgram(uint32_t program) {
  program_ = program;
  record("useProgram " + std::to_string(program));
}

void NullBackend::bindTexture(int unit, uint32_t tex) {
  // Units 0 to 7 are remembered; a unit outside that range is only recorded.
  if (unit >= 0 && unit < 8) boundTextures_[unit] = tex;
  record("bindTexture " + std::to_string(unit) + " " + std::to_string(tex));
}

void NullBackend::bindBuffer(BufferTarget target, uint32_t buf) {
  (target == BufferTarget::Array ? arrayBuffer_ : elementBuffer_) = buf;
  record(std::string("bindBuffer ") + targetName(target) + " " + std::to_string(buf));
}

void NullBackend::setUniform(int location, UniformType type, const float* values) {
  int n = uniformFloats(type);
  // As in GL, values belong to the program in use, so useProgram must come first. With no known
  // program the call is only recorded.
  auto it = programs_.find(program_);
  if (it != programs_.end()) it->second.uniformValues[location].assign(values, values + n);
  std::string line = "uniform " + std::to_string(location);
  for (int i = 0; i < n; ++i) line += " " + formatGeneral(double(values[i]), 6);
  record(std::move(line));
}

void NullBackend::setUniformInt(int location, int value) {
  auto it = programs_.find(program_);
  // Stored as a one-element float list, so integer and float uniforms can be looked up in the same
  // table.
  if (it != programs_.end()) it->second.uniformValues[location] = {float(value)};
  record("uniformInt " + std::to_string(location) + " " + std::to_string(value));
}

void NullBackend::enableVertexAttrib(int location, bool enabled) {
  record(std::string(enabled ? "enableAttrib " : "disableAttrib ") + std::to_string(location));
}

void NullBackend::vertexAttribPointer(int location, int size, DataType type, bool normalized, int stride,
                                      size_t offset) {
  record("attribPointer " + std::to_string(location) + " " + std::to_string(size) + " " + toString(type) +
         (normalized ? " norm " : " ") + std::to_string(stride) + " " + std::to_string(offset));
}

// Copies the state shared by both draw calls, which then fill in their own fields. Of the texture
// units, only unit 0 goes into the snapshot.
NullBackend::Draw NullBackend::currentDraw() const {
  Draw d;
  d.program = program_;
  d.texture = boundTextures_[0];
  d.arrayBuffer = arrayBuffer_;
  d.elementBuffer = elementBuffer_;
  d.renderTarget = target_;
  d.blend = isEnabled(Capability::Blend);
  d.depthTest = isEnabled(Capability::DepthTest);
  d.cullFace = isEnabled(Capability::CullFace);
  d.depthMask = depthMask_;
  d.cullMode = cullFace_;
  d.blendFunc = blend_;
  return d;
}

void NullBackend::drawElements(Primitive prim, int count, IndexType type, size_t offset) {
  Draw d = currentDraw();
  d.primitive = prim;
  d.indexed = true;
  d.count = count;
  d.indexType = type;
  d.indexOffset = offset;
  draws_.push_back(d);
  record(std::string("drawElements ") + toString(prim) + " " + std::to_string(count) + " " + toString(type) + " " +
         std::to_string(offset));
}

void NullBackend::drawArrays(Primitive prim, int first, int count) {
  Draw d = currentDraw();
  d.primitive = prim;
  d.first = first;
  d.count = count;
  draws_.push_back(d);
  record(std::string("drawArrays ") + toString(prim) + " " + std::to_string(first) + " " + std::to_string(count));
}

void NullBackend::beginFrame() {
  // Clearing comes before recording, so beginFrame is the first line of a frame's log.
  if (!keepHistory_) clearRecords();
  record("beginFrame");
}

void NullBackend::commandExecuted(const RenderCommand& cmd) {
  // Keeps the command's address, not a copy: it may be followed only while the command itself
  // lives, whereas the type and order beside it stay readable.
  commands_.push_back(Command{int(cmd.getType()), cmd.getGlobalOrder(), &cmd});
}

bool NullBackend::readPixels(int, int, int, int, PixelBuffer& out) {
  // There are no rendered pixels to return, so the result is emptied to leave none of the caller's
  // earlier contents behind.
  out = PixelBuffer{};
  return false;
}

}  // namespace qe
