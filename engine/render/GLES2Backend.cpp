/*
 * Turns the renderer's abstract calls into OpenGL ES 2 calls, and can set up a windowless EGL
 * context for them to run in. Small translation helpers map engine enums to GL constants. The
 * resource methods that bind something restore the earlier binding before returning, while the
 * state and draw methods change the current context directly. For offscreen use, a context is
 * created first, and the backend made from it takes that context's framebuffer as its default
 * target. The backend does not own the context, so GL objects must be created, used and deleted
 * while it is current.
 */
#include "engine/render/GLES2Backend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <vector>

#include "engine/base/Log.h"

namespace qe {

namespace {

constexpr const char* kTag = "render";

GLenum glPrimitive(Primitive p) {
  switch (p) {
    case Primitive::Triangles: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
    case Primitive::Lines: return GL_LINES;
    case Primitive::LineStrip: return GL_LINE_STRIP;
    case Primitive::Points: return GL_POINTS;
  }
  // The switch has no default, so this return only serves a value outside the listed enumerators;
  // the other mapping helpers end the same way.
  return GL_TRIANGLES;
}

GLenum glIndexType(IndexType t) {
  switch (t) {
    case IndexType::U8: return GL_UNSIGNED_BYTE;
    case IndexType::U16: return GL_UNSIGNED_SHORT;
    // Core ES 2 draws only with 8 and 16 bit indices; 32 bit ones need the OES_element_index_uint
    // extension.
    case IndexType::U32: return GL_UNSIGNED_INT;
  }
  return GL_UNSIGNED_SHORT;
}

GLenum glDataType(DataType t) {
  switch (t) {
    case DataType::Byte: return GL_BYTE;
    case DataType::UnsignedByte: return GL_UNSIGNED_BYTE;
    case DataType::Short: return GL_SHORT;
    case DataType::UnsignedShort: return GL_UNSIGNED_SHORT;
    case DataType::Int: return GL_INT;
    case DataType::UnsignedInt: return GL_UNSIGNED_INT;
    case DataType::Float: return GL_FLOAT;
  }
  return GL_FLOAT;
}

GLenum glBlendFactor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_ONE;
}

GLenum glCapability(Capability c) {
  switch (c) {
    case Capability::Blend: return GL_BLEND;
    case Capability::DepthTest: return GL_DEPTH_TEST;
    case Capability::CullFace: return GL_CULL_FACE;
    case Capability::ScissorTest: return GL_SCISSOR_TEST;
  }
  return GL_BLEND;
}

GLenum glTarget(BufferTarget t) { return t == BufferTarget::Array ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER; }

GLenum glUsage(BufferUsage u) {
  switch (u) {
    case BufferUsage::Static: return GL_STATIC_DRAW;
    case BufferUsage::Dynamic: return GL_DYNAMIC_DRAW;
    case BufferUsage::Stream: return GL_STREAM_DRAW;
  }
  return GL_STATIC_DRAW;
}

// Acts on the texture bound to the active unit, so callers bind first. Neither filter uses
// mipmaps, which matters because GL's default minification filter does, and a texture with only
// level 0 would then be incomplete and sample as black. With repeat, core ES 2 also demands
// power-of-two sides.
void applyParams(TextureParams p) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, p.linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, p.linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, p.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, p.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

// The backend's resource calls bind behind the state cache's back; they put unit 0's
// texture back afterwards so the cache stays true.
struct TextureBindingGuard {
  GLint previous = 0;
  TextureBindingGuard() {
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  }
  // Rebinds on whichever unit is active at this point, so code inside the guard's scope must leave
  // unit 0 active.
  ~TextureBindingGuard() { glBindTexture(GL_TEXTURE_2D, GLuint(previous)); }
};

// Returns 0 on failure and puts the driver's log, prefixed with the stage, into `error`; on
// success `error` is left as it was.
GLuint compileShader(GLenum kind, const std::string& src, std::string& error) {
  GLuint s = glCreateShader(kind);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // GL's log length counts the terminating NUL and may be 0, so the buffer holds at least one
    // character; the loop below then strips the NUL and trailing newlines.
    std::string log(size_t(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLES2Backend::GLES2Backend() = default;
// Frees no GL objects: textures, buffers, programs and render targets must be deleted through the
// backend while their context is still current.
GLES2Backend::~GLES2Backend() = default;

// Returns 0 for an empty size or a GL error, a name GL never gives to a texture. A null `rgba`
// reserves storage with undefined contents, which is how createRenderTarget gets its colour
// texture.
uint32_t GLES2Backend::createTexture(int width, int height, const uint8_t* rgba, TextureParams params) {
  if (width <= 0 || height <= 0) return 0;
  TextureBindingGuard guard;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  applyParams(params);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &tex);
    return 0;
  }
  return tex;
}

// Overwrites a rectangle of existing storage and cannot grow it: x + width and y + height must
// stay within the size given to createTexture, or GL rejects the call and changes nothing.
void GLES2Backend::updateTexture(uint32_t tex, int x, int y, int width, int height, const uint8_t* rgba) {
  TextureBindingGuard guard;
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GLES2Backend::setTextureParams(uint32_t tex, TextureParams params) {
  TextureBindingGuard guard;
  glBindTexture(GL_TEXTURE_2D, tex);
  applyParams(params);
}

// If the texture is bound in the current context, GL resets that binding to 0, and name 0 is
// silently ignored.
void GLES2Backend::deleteTexture(uint32_t tex) {
  GLuint t = tex;
  glDeleteTextures(1, &t);
}

uint32_t GLES2Backend::createBuffer(BufferTarget target, const void* data, size_t bytes, BufferUsage usage) {
  GLenum t = glTarget(target);
  GLint previous = 0;
  // The two targets have separate bindings, so the one about to be disturbed is the one saved and
  // later restored.
  glGetIntegerv(t == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING, &previous);
  GLuint buf = 0;
  glGenBuffers(1, &buf);
  glBindBuffer(t, buf);
  glBufferData(t, GLsizeiptr(bytes), data, glUsage(usage));
  glBindBuffer(t, GLuint(previous));
  return buf;
}

void GLES2Backend::uploadBuffer(uint32_t buf, BufferTarget target, const void* data, size_t bytes,
                                BufferUsage usage) {
  GLenum t = glTarget(target);
  GLint previous = 0;
  glGetIntegerv(t == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING, &previous);
  glBindBuffer(t, buf);
  // Replaces the whole data store, so the size may differ from before and nothing of the old
  // contents survives, even when fewer bytes are given.
  glBufferData(t, GLsizeiptr(bytes), data, glUsage(usage));
  // When the buffer was already bound there is nothing to restore: with 7 bound before and 7
  // uploaded, the second bind is skipped.
  if (GLuint(previous) != buf) glBindBuffer(t, GLuint(previous));
}

void GLES2Backend::deleteBuffer(uint32_t buf) {
  GLuint b = buf;
  glDeleteBuffers(1, &b);
}

// Compiles both stages, links them and returns the program, or 0 with the reason in `error`. Each
// failure path deletes what was created up to that point, so the caller has nothing to clean up.
uint32_t GLES2Backend::createProgram(const std::string& vs, const std::string& fs, std::string& error) {
  GLuint v = compileShader(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compileShader(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  // Fixed slots for the standard names keep attribute 0 always in use (some drivers
  // draw nothing when attribute 0 is disabled).
  glBindAttribLocation(p, 0, "a_position");
  glBindAttribLocation(p, 1, "a_color");
  glBindAttribLocation(p, 2, "a_texCoord");
  glBindAttribLocation(p, 3, "a_normal");
  // Attribute slots are read at link time, so the bindings above would have no effect on this
  // program if made after this call.
  glLinkProgram(p);
  // The shaders are still attached, so GL only marks them for deletion here and frees them
  // together with the program, on the failure path as well.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::string log(size_t(len > 0 ? len : 1), '\0');
    glGetProgramInfoLog(p, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    error = "link: " + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void GLES2Backend::deleteProgram(uint32_t program) { glDeleteProgram(program); }

// Gives -1 for a name that is not an active uniform, including one the GLSL compiler dropped as
// unused; GL ignores uniform writes to location -1.
int GLES2Backend::getUniformLocation(uint32_t program, const std::string& name) {
  return glGetUniformLocation(program, name.c_str());
}

int GLES2Backend::getAttribLocation(uint32_t program, const std::string& name) {
  return glGetAttribLocation(program, name.c_str());
}

// Builds a framebuffer with a colour texture and a depth renderbuffer. On success the caller
// receives both the framebuffer and the texture name; on failure both are 0 and everything created
// is deleted.
uint32_t GLES2Backend::createRenderTarget(int width, int height, uint32_t& texture) {
  texture = createTexture(width, height, nullptr, TextureParams{});
  if (!texture) return 0;
  GLint previousFbo = 0, previousRb = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRb);
  GLuint fbo = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  // 16 bits is the depth renderbuffer format that core ES 2 guarantees.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  // The status is that of the bound framebuffer, so it must be read before the old one is bound
  // again. Restoring ahead of the test leaves the caller's bindings intact on both outcomes.
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
  glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRb));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log(LogPriority::Error, kTag, "render target %dx%d: framebuffer incomplete (0x%x)", width, height, status);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depth);
    deleteTexture(texture);
    texture = 0;
    return 0;
  }
  // The caller's handle is only the framebuffer name, so the depth renderbuffer is remembered here
  // for deleteRenderTarget to find.
  depthBuffers_[fbo] = depth;
  return fbo;
}

// Frees the framebuffer and its depth renderbuffer but not the colour texture, whose name
// createRenderTarget handed to the caller and which needs its own deleteTexture.
void GLES2Backend::deleteRenderTarget(uint32_t target) {
  GLuint fbo = target;
  glDeleteFramebuffers(1, &fbo);
  auto it = depthBuffers_.find(target);
  if (it != depthBuffers_.end()) {
    GLuint rb = it->second;
    glDeleteRenderbuffers(1, &rb);
    depthBuffers_.erase(it);
  }
}

// Handle 0 means the default target, which is not always GL framebuffer 0: offscreen it is the
// context's own framebuffer object.
void GLES2Backend::bindRenderTarget(uint32_t target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target ? target : defaultFramebuffer_);
}

void GLES2Backend::setViewport(const Viewport& vp) { glViewport(vp.x, vp.y, vp.width, vp.height); }

void GLES2Backend::setScissor(int x, int y, int width, int height) { glScissor(x, y, width, height); }

// GL applies the scissor test to both clears and the depth mask to the depth clear, so with depth
// writes off the depth buffer keeps its values.
void GLES2Backend::clear(Color4F c, bool colourBuffer, bool depthBuffer) {
  GLbitfield mask = 0;
  if (colourBuffer) {
    glClearColor(c.r, c.g, c.b, c.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depthBuffer) mask |= GL_DEPTH_BUFFER_BIT;
  glClear(mask);
}

void GLES2Backend::setCapability(Capability cap, bool enabled) {
  if (enabled) glEnable(glCapability(cap));
  else glDisable(glCapability(cap));
}

void GLES2Backend::setCullFace(Face face) {
  glCullFace(face == Face::Back ? GL_BACK : face == Face::Front ? GL_FRONT : GL_FRONT_AND_BACK);
}

void GLES2Backend::setDepthMask(bool write) { glDepthMask(write ? GL_TRUE : GL_FALSE); }

// The same pair of factors is used for colour and alpha.
void GLES2Backend::setBlendFunc(BlendFunc func) { glBlendFunc(glBlendFactor(func.src), glBlendFactor(func.dst)); }

void GLES2Backend::useProgram(uint32_t program) { glUseProgram(program); }

void GLES2Backend::bindTexture(int unit, uint32_t tex) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, tex);
  // Unit 0 is left active between calls, so code that binds a texture without choosing a unit acts
  // on unit 0.
  if (unit != 0) glActiveTexture(GL_TEXTURE0);
}

void GLES2Backend::bindBuffer(BufferTarget target, uint32_t buf) { glBindBuffer(glTarget(target), buf); }

// `v` must hold as many floats as the type needs, up to 16 for Mat4. Matrices are read column by
// column, since ES 2 accepts no transpose flag other than GL_FALSE. Int truncates toward zero, so
// 2.9 is sent as 2.
void GLES2Backend::setUniform(int location, UniformType type, const float* v) {
  switch (type) {
    case UniformType::Float: glUniform1f(location, v[0]); break;
    case UniformType::Vec2: glUniform2fv(location, 1, v); break;
    case UniformType::Vec3: glUniform3fv(location, 1, v); break;
    case UniformType::Vec4: glUniform4fv(location, 1, v); break;
    case UniformType::Mat3: glUniformMatrix3fv(location, 1, GL_FALSE, v); break;
    case UniformType::Mat4: glUniformMatrix4fv(location, 1, GL_FALSE, v); break;
    case UniformType::Int: glUniform1i(location, int(v[0])); break;
  }
}

void GLES2Backend::setUniformInt(int location, int value) { glUniform1i(location, value); }

// The location must be a real one: the -1 that getAttribLocation gives for an absent attribute
// would become 4294967295 here, which GL rejects with an error.
void GLES2Backend::enableVertexAttrib(int location, bool enabled) {
  if (enabled) glEnableVertexAttribArray(GLuint(location));
  else glDisableVertexAttribArray(GLuint(location));
}

// GL records the array buffer bound at the time of this call, so the right one must be bound
// first; `offset` is a byte position in it, passed as a pointer because the GL signature demands
// one.
void GLES2Backend::vertexAttribPointer(int location, int size, DataType type, bool normalized, int stride,
                                       size_t offset) {
  glVertexAttribPointer(GLuint(location), size, glDataType(type), normalized ? GL_TRUE : GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset));
}

// `offset` counts bytes, not indices, into the bound element array buffer: starting at the seventh
// U16 index means passing 12.
void GLES2Backend::drawElements(Primitive prim, int count, IndexType type, size_t offset) {
  glDrawElements(glPrimitive(prim), count, glIndexType(type), reinterpret_cast<const void*>(offset));
}

void GLES2Backend::drawArrays(Primitive prim, int first, int count) { glDrawArrays(glPrimitive(prim), first, count); }

// Reads RGBA bytes from the currently bound framebuffer and returns them top row first. `out` is
// written only after the read has succeeded.
bool GLES2Backend::readPixels(int x, int y, int width, int height, PixelBuffer& out) {
  if (width <= 0 || height <= 0) return false;
  glFinish();
  // Widening before multiplying keeps the byte count from overflowing int.
  std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  out.width = width;
  out.height = height;
  out.rgba.resize(raw.size());
  // GL rows run bottom to top.
  size_t row = size_t(width) * 4;
  // With height 3, output row 0 takes raw row 2, row 1 takes row 1 and row 2 takes row 0.
  for (int r = 0; r < height; ++r)
    std::memcpy(&out.rgba[size_t(r) * row], &raw[size_t(height - 1 - r) * row], row);
  return true;
}

void GLES2Backend::finish() { glFinish(); }

// --- EGL offscreen -------------------------------------------------------------------

namespace {
int g_liveEglContexts = 0;  // the surfaceless display is one per process: terminate with the last
}

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::create(int width, int height) {
  std::unique_ptr<EglOffscreenContext> ctx(new EglOffscreenContext());
  // After a failed init the unique_ptr destroys the half-built object, and the destructor releases
  // whatever init had stored by then.
  if (!ctx->init(width, height)) return nullptr;
  return ctx;
}

bool EglOffscreenContext::init(int width, int height) {
  width_ = width;
  height_ = height;
  // This is an extension function, so it is looked up at run time; without it `dpy` stays
  // EGL_NO_DISPLAY and init stops below.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay dpy = EGL_NO_DISPLAY;
  if (getPlatformDisplay) dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (dpy == EGL_NO_DISPLAY) {
    log(LogPriority::Error, kTag, "EGL: no surfaceless Mesa display");
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(dpy, &major, &minor)) {
    log(LogPriority::Error, kTag, "EGL: eglInitialize failed (0x%x)", eglGetError());
    return false;
  }
  display_ = dpy;
  // Counted as soon as display_ is set, because the destructor decrements whenever display_ is
  // set, including after a failure further down. EGL does not count initialisations of a display
  // itself, hence the counter.
  ++g_liveEglContexts;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    log(LogPriority::Error, kTag, "EGL: OpenGL ES API unavailable");
    return false;
  }
  const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Finding no config is not fatal: context creation then falls back to a context without a
  // config. Rendering goes to the framebuffer object made below, which brings its own colour and
  // depth formats.
  if (!eglChooseConfig(dpy, configAttrs, &config, 1, &count) || count == 0) config = nullptr;
  const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttrs);
  if (ctx == EGL_NO_CONTEXT) {
    log(LogPriority::Error, kTag, "EGL: cannot create an ES 2 context (0x%x)", eglGetError());
    return false;
  }
  context_ = ctx;
  // The GL calls below act on the current context, so this must succeed before the framebuffer is
  // made.
  if (!makeCurrent()) {
    log(LogPriority::Error, kTag, "EGL: cannot make the context current (0x%x)", eglGetError());
    return false;
  }
  GLuint fbo = 0, rb[2] = {0, 0};
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(2, rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24_OES, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
  // Stored before the completeness check so that the destructor can delete them if it fails. The
  // framebuffer also stays bound when init returns.
  fbo_ = fbo;
  colourRb_ = rb[0];
  depthRb_ = rb[1];
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log(LogPriority::Error, kTag, "EGL: offscreen framebuffer %dx%d incomplete", width, height);
    return false;
  }
  // A context first made current without a surface starts with an empty viewport, so it needs an
  // explicit one before drawing.
  glViewport(0, 0, width, height);
  return true;
}

bool EglOffscreenContext::makeCurrent() {
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

// The backend receives only the framebuffer's name and does not keep this context alive, so it
// must not be used after the context is destroyed.
std::unique_ptr<GLES2Backend> EglOffscreenContext::makeBackend() const {
  auto b = std::make_unique<GLES2Backend>();
  b->setDefaultFramebuffer(fbo_);
  return b;
}

EglOffscreenContext::~EglOffscreenContext() {
  // No display means init stopped before the counter was raised, so it must not be lowered either.
  if (!display_) return;
  --g_liveEglContexts;
  if (context_) {
    // The deletions below act on the current context, so this one is made current first. It is
    // released again before eglDestroyContext, which would otherwise defer destruction while it is
    // current. The thread is left with no current context, so a caller using another one must make
    // that current again.
    makeCurrent();
    if (fbo_) {
      GLuint fbo = fbo_;
      glDeleteFramebuffers(1, &fbo);
    }
    GLuint rbs[2] = {colourRb_, depthRb_};
    glDeleteRenderbuffers(2, rbs);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, static_cast<EGLContext>(context_));
  }
#ifndef QARVO_SANITIZE
  // eglTerminate would shut down the display for the other contexts too. With two alive,
  // destroying the first lowers the count to 1 and returns here; destroying the second reaches 0
  // and goes on.
  if (g_liveEglContexts > 0) return;
  // Mesa leaks a little from a module eglTerminate unloads, which LeakSanitizer cannot
  // name; sanitizer builds leave the display up.
  eglTerminate(display_);
#endif
}

}  // namespace qe
