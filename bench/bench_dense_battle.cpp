// The busiest battle frame we plan for: 300 projectiles, 40 enemies and pickups in play
// (fodder, leaders, two fighting gunships, coins and weapon balls), 20 ground turrets in
// reach that aim and fire every second, and every kind of effect showing. It is the real
// battle scene and its real frame (turret pass, map scroll, collision pass, craft and
// missiles, actions, particle systems, the draw) on the stage stage/DenseBattle.h builds
// and its test checks, three ways:
//   - Gles2: drawn offscreen at 640 x 960 and waited for (glFinish), so the time is what the
//     software rasteriser needs; run it as a two-core phone would be:
//     LP_NUM_THREADS=2 EGL_PLATFORM=surfaceless. Reports fps and the slowest one-second
//     sample (fps_min_1s) of the run.
//   - Null: the same frame on a null renderer that keeps no call log (CPU only, the draw's
//     sorting, batching and vertex work included).
//   - NoDraw: the simulation alone.
// Every variant reports heap allocations and draw calls per frame. Between frames, outside
// the timing, the scene is topped up so the counts hold: craft that left or died are
// replaced, missiles that flew off come back, effects are requested again.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "DenseBattle.h"
#include "BattleStage.h"
#include "ProcessCpu.h"
#include "QuietBackend.h"
#include "battle/GameControllers.h"
#include "effects/EffectManager.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/3d/MeshLoader.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr float kDt = 1.0f / 60;

enum class Draw { Gles2, Null, None };

// What the rasteriser gets to fill: a recording null renderer that works out, per draw, the
// screen area its triangles cover at 640 x 960 (back faces culled where culling is on; one
// draw's overlaps counted twice, as the rasteriser shades them twice). Summed per kind of
// fill, it shows where a software rasteriser's time goes.
class FillBackend : public qe::NullBackend {
 public:
  struct Totals {
    double area = 0, blendedArea = 0, linearArea = 0, depthArea = 0;
    double draws = 0, blendedDraws = 0, depthDraws = 0;
  };
  Totals totals;

  void vertexAttribPointer(int location, int size, qe::DataType type, bool normalized, int stride,
                           size_t offset) override {
    NullBackend::vertexAttribPointer(location, size, type, normalized, stride, offset);
    if (location != 0) return;  // positions are always attribute 0
    positionBuffer_ = boundBuffer(qe::BufferTarget::Array);
    positionStride_ = stride;
    positionOffset_ = offset;
    positionSize_ = size;
  }
  void drawElements(qe::Primitive prim, int count, qe::IndexType type, size_t offset) override {
    NullBackend::drawElements(prim, count, type, offset);
    const Draw& d = draws().back();
    const double a = area(d, count, type, offset);
    const Texture* tex = texture(d.texture);
    totals.draws += 1;
    totals.area += a;
    if (d.blend) totals.blendedDraws += 1, totals.blendedArea += a;
    if (d.depthTest) totals.depthDraws += 1, totals.depthArea += a;
    if (tex && tex->params.linear && (tex->width > 1 || tex->height > 1)) totals.linearArea += a;
  }

 private:
  double area(const Draw& d, int count, qe::IndexType type, size_t offset) const {
    const Program* p = program(d.program);
    const Buffer* vb = buffer(positionBuffer_);
    const Buffer* ib = buffer(d.elementBuffer);
    if (!p || !vb || !ib || d.primitive != qe::Primitive::Triangles) return 0;
    auto loc = p->uniforms.find("u_MVPMatrix");
    if (loc == p->uniforms.end()) return 0;
    auto value = p->uniformValues.find(loc->second);
    if (value == p->uniformValues.end() || value->second.size() != 16) return 0;
    const float* m = value->second.data();
    const size_t indexSize = type == qe::IndexType::U8 ? 1 : type == qe::IndexType::U16 ? 2 : 4;
    auto index = [&](int i) {
      uint32_t v = 0;
      const size_t at = offset + size_t(i) * indexSize;
      if (at + indexSize <= ib->data.size()) std::memcpy(&v, &ib->data[at], indexSize);  // little-endian
      return v;
    };
    auto screen = [&](uint32_t v, double& x, double& y) {
      float q[3] = {0, 0, 0};
      const size_t at = positionOffset_ + size_t(v) * size_t(positionStride_);
      const size_t bytes = sizeof(float) * size_t(std::min(positionSize_, 3));
      if (at + bytes > vb->data.size()) return false;
      std::memcpy(q, &vb->data[at], bytes);
      const double w = m[3] * q[0] + m[7] * q[1] + m[11] * q[2] + m[15];
      if (w <= 0) return false;
      x = (double(m[0] * q[0] + m[4] * q[1] + m[8] * q[2] + m[12]) / w + 1) * 320;
      y = (double(m[1] * q[0] + m[5] * q[1] + m[9] * q[2] + m[13]) / w + 1) * 480;
      return true;
    };
    double total = 0;
    for (int t = 0; t + 2 < count; t += 3) {
      double x[3], y[3];
      if (!screen(index(t), x[0], y[0]) || !screen(index(t + 1), x[1], y[1]) || !screen(index(t + 2), x[2], y[2]))
        continue;
      const double signedArea = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
      const bool front = signedArea > 0;  // counter-clockwise
      if (d.cullFace && (d.cullMode == qe::Face::FrontAndBack || front == (d.cullMode == qe::Face::Front))) continue;
      total += std::fabs(signedArea);
    }
    return total;
  }
  uint32_t positionBuffer_ = 0;
  int positionStride_ = 0, positionSize_ = 3;
  size_t positionOffset_ = 0;
};

// `measuring` runs once the warm-up is over, just before the first measured frame.
void runDense(benchmark::State& state, Draw draw, qe::RenderBackend* backend,
              const std::function<void()>& measuring = {}) {
  static const std::string dataDir = [] {
    char tmpl[] = "/tmp/qarvo-bench-dense-XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  stage::setUpEngine(QARVO_ASSET_DIR, dataDir);
  stage::DenseBattle battle(QARVO_ASSET_DIR);
  if (!battle.error().empty()) {
    state.SkipWithError(battle.error().c_str());
    return;
  }
  auto* sm = qe::SceneManager::getInstance();
  auto* renderer = qe::Renderer::getInstance();
  if (draw == Draw::None) sm->setRenderer(nullptr);
  for (int i = 0; i < 240; ++i) battle.step(kDt);  // warm pools, queues and every effect kind
  if (measuring) measuring();
  using Clock = std::chrono::steady_clock;
  size_t allocations = 0, draws = 0, enemies = 0, projectiles = 0, effects = 0;
  int frames = 0;
  std::vector<double> frameSeconds;
  double cpuSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpuStart = bench::processCpuSeconds();
    const size_t before = bench::allocationCount();
    sm->step(kDt);
    if (backend) backend->finish();
    allocations += bench::allocationCount() - before;
    cpuSeconds += bench::processCpuSeconds() - cpuStart;
    frameSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.PauseTiming();
    ++frames;
    draws += renderer->getDrawCalls();
    enemies += EnemyController::enemies.size();
    projectiles += BulletController::bullets.size();
    effects += EffectManager::showing().size();
    battle.topUp();
    state.ResumeTiming();
  }
  if (frames == 0) return;
  state.counters["allocs/frame"] = double(allocations) / frames;
  if (draw != Draw::None) state.counters["draws/frame"] = double(draws) / frames;
  state.counters["enemies"] = double(enemies) / frames;
  state.counters["projectiles"] = double(projectiles) / frames;
  state.counters["effects"] = double(effects) / frames;
  state.counters["turrets"] = double(battle.turrets());
  if (draw == Draw::Gles2) {
    // CPU of every thread (the rasteriser's too) per frame: unlike the wall time it does not
    // count waiting for a core on a shared machine; two free cores need at least half of it.
    state.counters["cpu_ms/frame"] = cpuSeconds * 1000.0 / frames;
    double total = 0;
    for (double s : frameSeconds) total += s;
    state.counters["fps"] = frames / total;
    // Frame rate of the slowest run of 60 consecutive frames: a one-second sample at 60 fps.
    double worst = 0, window = 0;
    for (size_t i = 0; i < frameSeconds.size(); ++i) {
      window += frameSeconds[i];
      if (i >= 60) window -= frameSeconds[i - 60];
      if (i >= 59) worst = std::max(worst, window);
    }
    if (worst > 0) state.counters["fps_min_1s"] = 60 / worst;
    if (const char* shot = std::getenv("QARVO_BENCH_SHOT")) renderer->saveScreenshot(shot);
  }
}

// Leaves no scene, frame or mesh tied to this backend for the next benchmark.
void tearDown() {
  qe::SceneManager::destroyInstance();
  qe::SpriteFrameCache::destroyInstance();
  qe::MeshLoader::purgeCache();
  qe::Renderer::getInstance()->setBackend(nullptr);
}

void BM_DenseBattleFrameGles2(benchmark::State& state) {
  if (!std::getenv("EGL_PLATFORM")) setenv("EGL_PLATFORM", "surfaceless", 0);
  auto gl = qe::EglOffscreenContext::create(640, 960);
  if (!gl) {
    state.SkipWithError("no offscreen EGL context");
    return;
  }
  std::unique_ptr<qe::RenderBackend> backend = gl->makeBackend();
  qe::RenderBackend* b = backend.get();
  qe::Renderer::getInstance()->setBackend(std::move(backend));
  runDense(state, Draw::Gles2, b);
  tearDown();
}
// Wall time: the rasteriser's threads do the work while this one waits in glFinish.
BENCHMARK(BM_DenseBattleFrameGles2)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

void BM_DenseBattleFrameNull(benchmark::State& state) {
  qe::Renderer::getInstance()->setBackend(std::make_unique<bench::QuietBackend>());
  runDense(state, Draw::Null, nullptr);
  tearDown();
}
BENCHMARK(BM_DenseBattleFrameNull)->Unit(benchmark::kMicrosecond);

void BM_DenseBattleFrameNoDraw(benchmark::State& state) {
  qe::Renderer::getInstance()->setBackend(std::make_unique<qe::NullBackend>());
  runDense(state, Draw::None, nullptr);
  tearDown();
}
BENCHMARK(BM_DenseBattleFrameNoDraw)->Unit(benchmark::kMicrosecond);

// Not a timing: what the frame asks the rasteriser to fill, in screens of 640 x 960 per
// frame, and how much of it is blended, depth tested and bilinearly filtered.
void BM_DenseBattleFill(benchmark::State& state) {
  auto owned = std::make_unique<FillBackend>();
  FillBackend* fill = owned.get();
  qe::Renderer::getInstance()->setBackend(std::move(owned));
  runDense(state, Draw::Null, nullptr, [fill] { fill->totals = {}; });
  const double frames = double(state.iterations()), screen = 640.0 * 960.0;
  const FillBackend::Totals& t = fill->totals;
  if (frames > 0) {
    state.counters["fill_screens"] = t.area / screen / frames;
    state.counters["blended_screens"] = t.blendedArea / screen / frames;
    state.counters["depth_screens"] = t.depthArea / screen / frames;
    state.counters["linear_screens"] = t.linearArea / screen / frames;
    state.counters["blended_draws"] = t.blendedDraws / frames;
    state.counters["depth_draws"] = t.depthDraws / frames;
  }
  tearDown();
}
BENCHMARK(BM_DenseBattleFill)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
