// A battle-like frame drawn offscreen at 640 x 960: the ground tile map, the two scrolling
// cloud maps, 300 sprites, 40 textured models of about 500 triangles and 20 particle
// systems of 20 particles, everything moving every frame. On GL the frame is waited for
// (glFinish) so the time is what the software rasteriser really needs; the null run of the
// same scene is the CPU side alone (updates, visit, sorting and batching).
//
// Run it the way a two-core phone would be: LP_NUM_THREADS=2 EGL_PLATFORM=surfaceless.
// QARVO_BENCH_SHOT=path.png keeps a picture of the last GL frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ProcessCpu.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/3d/MeshLoader.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kSprites = 300, kModels = 40, kSystems = 20, kParticles = 20;

// A closed, textured, faceted pod: 16 segments around, 16 rings along, 480 triangles
// (the size of the game's enemy craft). Written as .obj so it loads the way models do.
std::string podObj() {
  constexpr int kAround = 16, kAlong = 16;
  constexpr float kPi = 3.14159265f;
  std::string s = "# pod\n";
  for (int r = 0; r <= kAlong; ++r) {
    float v = float(r) / kAlong, phi = v * kPi;
    for (int a = 0; a <= kAround; ++a) {
      float u = float(a) / kAround, th = u * 2 * kPi;
      float x = std::sin(phi) * std::cos(th), y = std::cos(phi), z = std::sin(phi) * std::sin(th);
      s += "v " + std::to_string(x * 0.6f) + " " + std::to_string(y) + " " + std::to_string(z * 0.4f) + "\n";
      s += "vt " + std::to_string(u) + " " + std::to_string(v) + "\n";
      s += "vn " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
    }
  }
  auto idx = [](int r, int a) { return std::to_string(r * (kAround + 1) + a + 1); };
  auto corner = [&](int r, int a) { std::string i = idx(r, a); return i + "/" + i + "/" + i; };
  for (int r = 0; r < kAlong; ++r)
    for (int a = 0; a < kAround; ++a) {
      // Counter-clockwise seen from outside; the pole rows keep one triangle per quad.
      if (r != 0) s += "f " + corner(r, a) + " " + corner(r, a + 1) + " " + corner(r + 1, a) + "\n";
      if (r != kAlong - 1) s += "f " + corner(r, a + 1) + " " + corner(r + 1, a + 1) + " " + corner(r + 1, a) + "\n";
    }
  return s;
}

struct Stage {
  qe::Scene* scene = nullptr;
  qe::TMXTiledMap* ground = nullptr;
  qe::TMXTiledMap* clouds[2] = {};
  std::vector<qe::Sprite*> sprites;
  std::vector<qe::Sprite3D*> models;
  std::vector<qe::ParticleSystem*> systems;
  std::string error;
  int triangles = 0;
};

// Builds the scene and runs it; `error` says what is missing when it cannot.
Stage buildStage() {
  Stage st;
  qe::setLogMinPriority(qe::LogPriority::Error);
  auto* files = qe::FileUtils::getInstance();
  files->setAssetRoot(QARVO_ASSET_DIR);
  static std::string scratch = [] {
    char tmpl[] = "/tmp/qarvo-bench-render-XXXXXX";
    std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    std::ofstream(dir + "/bench_pod.obj") << podObj();
    return dir;
  }();
  files->setSearchPaths({scratch, "res"});
  qe::Random::seed(7);

  st.scene = qe::Scene::create();
  st.ground = qe::TMXTiledMap::create("tim0.tmx");
  st.clouds[0] = qe::TMXTiledMap::create("level01.tmx");
  st.clouds[1] = qe::TMXTiledMap::create("level01.tmx");
  if (!st.ground || !st.clouds[0] || !st.clouds[1]) {
    st.error = "tim0.tmx / level01.tmx missing: build the assets target";
    return st;
  }
  st.scene->addChild(st.ground, -10);
  const float cloudHeight = st.clouds[0]->getContentSize().height;
  for (int i = 0; i < 2; ++i) {
    st.clouds[i]->setPosition(qe::Vec2(0, float(i) * cloudHeight));
    st.scene->addChild(st.clouds[i], 0);
  }

  for (int i = 0; i < kModels; ++i) {
    auto* m = qe::Sprite3D::create("bench_pod.obj", "Fuselage.jpg");
    if (!m) {
      st.error = "the pod model or Fuselage.jpg cannot be loaded";
      return st;
    }
    m->setScale(36);
    m->setPosition(qe::Vec2(60 + float(i % 8) * 75, 260 + float(i / 8) * 130));
    m->setRotation3D(qe::Vec3(-60, 0, float(i) * 9));
    st.scene->addChild(m, 3);
    st.models.push_back(m);
  }
  st.triangles = st.models[0]->getMesh()->getIndexCount() / 3;

  // Player bullets and enemy bullets, each kind drawn together as the game adds them.
  for (int i = 0; i < kSprites; ++i) {
    auto* s = qe::Sprite::create(i < kSprites / 2 ? "bullets.png" : "Ebul.png");
    if (!s) {
      st.error = "bullets.png / Ebul.png missing";
      return st;
    }
    if (i < kSprites / 2) s->setScale(0.25f);  // 32 px, the size of a shot
    s->setPosition(qe::Vec2(float((i * 37) % 640), float((i * 91) % 960)));
    st.scene->addChild(s, 4);
    st.sprites.push_back(s);
  }

  if (!qe::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Particle.plist")) {
    st.error = "Particle.plist missing";
    return st;
  }
  qe::SpriteFrame* flare = qe::SpriteFrameCache::getInstance()->getSpriteFrameByName("toonFlare.png");
  for (int i = 0; i < kSystems; ++i) {
    auto* p = qe::ParticleSystem::createWithTotalParticles(kParticles);
    qe::ParticleConfig& c = p->editConfig();
    c.life = 0.5f;
    c.lifeVar = 0.1f;
    c.emissionRate = kParticles / c.life;
    c.angleVar = 180;
    c.speed = 60;
    c.speedVar = 20;
    c.startSize = 40;
    c.startSizeVar = 8;
    c.endSize = 12;
    c.startColor = qe::Color4F(1, 0.8f, 0.4f, 1);
    c.endColor = qe::Color4F(1, 0.3f, 0.1f, 0);
    if (flare) p->setTextureWithRect(flare->getTexture(), flare->getRect());
    p->setBlendAdditive(true);
    p->setPosition(qe::Vec2(40 + float(i % 5) * 140, 150 + float(i / 5) * 200));
    st.scene->addChild(p, 6);
    st.systems.push_back(p);
  }

  auto* sm = qe::SceneManager::getInstance();
  sm->setRenderer(qe::Renderer::getInstance());
  if (sm->getRunningScene()) sm->replaceScene(st.scene);
  else sm->runWithScene(st.scene);
  // Long enough for every particle system to be full.
  for (int i = 0; i < 60; ++i) sm->step(kDt);
  return st;
}

// What changes between frames in a battle: the maps scroll, shots and craft move.
void animate(Stage& st, int frame) {
  st.ground->setPositionY(std::fmod(-0.5f * float(frame), 640.0f));
  const float h = st.clouds[0]->getContentSize().height;
  for (int i = 0; i < 2; ++i) {
    float y = float(i) * h - std::fmod(2.0f * float(frame), h);
    st.clouds[i]->setPositionY(y);
  }
  for (size_t i = 0; i < st.sprites.size(); ++i) {
    qe::Sprite* s = st.sprites[i];
    float y = s->getPositionY() + (i < st.sprites.size() / 2 ? 12.0f : -5.0f);
    s->setPositionY(y > 980 ? y - 1000 : y < -20 ? y + 1000 : y);
  }
  for (size_t i = 0; i < st.models.size(); ++i)
    st.models[i]->setRotation3D(qe::Vec3(-60, float(frame) * 2, float(i) * 9 + float(frame)));
}

void runFrames(benchmark::State& state, Stage& st, qe::RenderBackend* backend, bool hasPixels) {
  auto* sm = qe::SceneManager::getInstance();
  auto* renderer = qe::Renderer::getInstance();
  int frame = 0;
  uint64_t draws = 0, commands = 0;
  const double cpuBefore = bench::processCpuSeconds();
  for (auto _ : state) {
    animate(st, ++frame);
    sm->step(kDt);
    backend->finish();
    draws += renderer->getDrawCalls();
    commands += renderer->getCommandCount();
  }
  // CPU of every thread (the rasteriser's too) per frame: on a shared machine the wall time
  // also counts waiting for a core, this does not; two free cores need at least half of it.
  state.counters["cpu_ms/frame"] = (bench::processCpuSeconds() - cpuBefore) * 1000.0 / frame;
  state.counters["fps"] = benchmark::Counter(double(frame), benchmark::Counter::kIsRate);
  state.counters["draws/frame"] = double(draws) / frame;
  state.counters["commands/frame"] = double(commands) / frame;
  state.counters["model_tris"] = st.triangles;
  // QARVO_BENCH_SHOT=path.png keeps a picture of the last frame, to see what was measured;
  // the null backend has no pixels to keep.
  const char* shot = std::getenv("QARVO_BENCH_SHOT");
  if (shot && hasPixels) renderer->saveScreenshot(shot);
}

// Gives the renderer the backend, builds the stage on it, measures, and leaves nothing
// behind for the next benchmark.
void runOn(benchmark::State& state, std::unique_ptr<qe::RenderBackend> backend, bool hasPixels) {
  qe::RenderBackend* b = backend.get();
  qe::Renderer::getInstance()->setBackend(std::move(backend));
  Stage st = buildStage();
  if (st.error.empty()) runFrames(state, st, b, hasPixels);
  else state.SkipWithError(st.error.c_str());
  qe::SceneManager::destroyInstance();
  qe::SpriteFrameCache::destroyInstance();
  qe::MeshLoader::purgeCache();
  qe::Renderer::getInstance()->setBackend(nullptr);
}

void BM_BattleLikeFrameGles2(benchmark::State& state) {
  if (!std::getenv("EGL_PLATFORM")) setenv("EGL_PLATFORM", "surfaceless", 0);
  auto gl = qe::EglOffscreenContext::create(640, 960);
  if (!gl) {
    state.SkipWithError("no offscreen EGL context");
    return;
  }
  runOn(state, gl->makeBackend(), true);
}
// Wall time: the rasteriser's threads do the work while this one waits in glFinish.
BENCHMARK(BM_BattleLikeFrameGles2)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_BattleLikeFrameNull(benchmark::State& state) {
  runOn(state, std::make_unique<qe::NullBackend>(), false);
}
BENCHMARK(BM_BattleLikeFrameNull)->Unit(benchmark::kMicrosecond);

}  // namespace
