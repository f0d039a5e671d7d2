#pragma once
// Fixtures for renderer tests: the recording null backend, or real GL through one
// process-wide offscreen EGL context (Mesa's software rasteriser), with a frame helper
// and the log capture and temporary directories of BasicTestUtil.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BasicTestUtil.h"
#include "engine/base/Log.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"

namespace rt {

constexpr int kW = 640, kH = 960;

inline qe::Viewport designViewport() { return qe::Viewport{0, 0, kW, kH}; }

inline void beginDesignFrame(qe::Renderer* r) {
  r->beginFrame(designViewport(), qe::Camera::forDesign(qe::Size(kW, kH)));
}

class NullRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<qe::NullBackend>();
    // Taken before the move empties b; valid only until TearDown replaces the backend.
    null = b.get();
    renderer()->setBackend(std::move(b));
  }
  void TearDown() override { renderer()->setBackend(nullptr); }
  static qe::Renderer* renderer() { return qe::Renderer::getInstance(); }
  qe::NullBackend* null = nullptr;
};

// Created on the first call; if that gives null, later calls return null too, without another try.
inline qe::EglOffscreenContext* sharedGlContext() {
  // Kept for the whole process: EGL's surfaceless display is process-wide.
  static std::unique_ptr<qe::EglOffscreenContext> ctx = qe::EglOffscreenContext::create(kW, kH);
  return ctx.get();
}

class GlRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = sharedGlContext();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(ctx, nullptr) << "no offscreen EGL context (Mesa surfaceless platform)";
    ASSERT_TRUE(ctx->makeCurrent());
    renderer()->setBackend(ctx->makeBackend());
    // Set again for each test because the renderer outlives them and a test may change it.
    renderer()->setClearColor(qe::Color4F(0, 0, 0, 1));
  }
  void TearDown() override { renderer()->setBackend(nullptr); }
  static qe::Renderer* renderer() { return qe::Renderer::getInstance(); }
  // Pixel at design coordinates (origin bottom-left).
  static qe::Color4B pixel(const qe::PixelBuffer& px, int x, int y) { return px.atBottomUp(x, y); }
  qe::PixelBuffer frame() {
    qe::PixelBuffer px;
    EXPECT_TRUE(renderer()->readPixels(px));
    return px;
  }
  qe::EglOffscreenContext* ctx = nullptr;
};

// The tolerance is inclusive and per channel: with 3, 250 matches 253 but not 254.
inline bool near(qe::Color4B a, qe::Color4B b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
         std::abs(a.a - b.a) <= tol;
}

inline std::string str(qe::Color4B c) {
  return std::string("(") + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a) + ")";
}

// An axis-aligned quad in design space, corners tl, bl, tr, br.
inline qe::V3F_C4B_T2F_Quad quad(float x, float y, float w, float h, qe::Color4B c = {255, 255, 255, 255},
                                 float z = 0) {
  // y grows upwards while v grows downwards, so a texture's first row lands on the top edge:
  // quad(100, 100, 200, 200) puts tl at (100, 300) with v 0.
  qe::V3F_C4B_T2F_Quad q;
  q.tl = {{x, y + h, z}, c, {0, 0}};
  q.bl = {{x, y, z}, c, {0, 1}};
  q.tr = {{x + w, y + h, z}, c, {1, 0}};
  q.br = {{x + w, y, z}, c, {1, 1}};
  return q;
}

}  // namespace rt
