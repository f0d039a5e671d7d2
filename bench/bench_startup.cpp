// How long a player waits: from launching the program to the first main-menu frame, and
// from the loading screen to the battle; and how much memory a whole battle takes.
//  - BM_LaunchToFirstMenuFrame: the real host, a new process per iteration, drawing one
//    frame of the main menu offscreen and exiting (so the figure includes the exit too).
//  - BM_LoadingScreenToBattle: in this process, the loading screen driven in real time at
//    60 frames a second, as a window's loop would, with the background texture loads
//    starting from an empty cache; it ends when the battle scene has been built and the
//    flip into it begins. The 1 s pause after the last texture is part of the figure.
//  - BM_WholeBattlePeakMemory: the real host flying a battle with the demo pilot until
//    well after it ends; the counter is the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoadingScene.h"
#include "MainScen.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct ProcessRun {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;
};

// Runs the host with `args`, its output thrown away; wall time and peak memory of the child.
ProcessRun runHost(const std::vector<std::string>& args) {
  std::vector<std::string> all = {QARVO_HOST_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  ProcessRun run;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ) == 0) {
    rusage usage{};
    if (wait4(pid, &run.status, 0, &usage) == pid) run.peakKiB = usage.ru_maxrss;
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&io);
  return run;
}

std::string scratchDir() {
  char tmpl[] = "/tmp/qarvo-bench-startup-XXXXXX";
  return mkdtemp(tmpl) ? tmpl : "/tmp";
}

void BM_LaunchToFirstMenuFrame(benchmark::State& state) {
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string data = scratchDir();
  for (auto _ : state) {
    ProcessRun run = runHost({"--headless", "--frames", "1", "--data-dir", data});
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError("the host did not exit cleanly");
      break;
    }
    state.SetIterationTime(run.seconds);
  }
}
BENCHMARK(BM_LaunchToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void setUpEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  qe::setLogMinPriority(qe::LogPriority::Error);
  auto* files = qe::FileUtils::getInstance();
  files->setAssetRoot(QARVO_ASSET_DIR);
  files->setSearchPaths({"res"});
  qe::SettingsStore::getInstance()->setDirectory(scratchDir());
  qe::AudioEngine::getInstance()->setBackend(std::make_unique<qe::NullAudioBackend>());
  qe::Renderer::getInstance()->setBackend(std::make_unique<qe::NullBackend>());
  qe::SceneManager::getInstance()->setRenderer(qe::Renderer::getInstance());
  qe::SceneManager::getInstance()->runWithScene(qe::Scene::create());
}

void BM_LoadingScreenToBattle(benchmark::State& state) {
  setUpEngine();
  auto* sm = qe::SceneManager::getInstance();
  auto* textures = qe::TextureCache::getInstance();
  const auto frame = std::chrono::microseconds(16667);
  double texturesSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A first run: nothing decoded, nothing preloaded.
    textures->waitForWorker();
    sm->step(1.0f / 60);
    textures->removeAll();
    qe::SpriteFrameCache::destroyInstance();
    LoadingScene::audioloaded = 0;
    LoadingScene::m_curPreload_fodder_count = LoadingScene::m_curPreload_fodderL_count = 0;
    LoadingScene::m_curPreload_BigDude_count = LoadingScene::m_curPreload_Missile_count = 0;
    LoadingScene::m_curPreload_Boss_count = 0;
    state.ResumeTiming();

    const auto start = Clock::now();
    qe::Scene* scene = LoadingScene::createScene();
    auto* loading = dynamic_cast<LoadingScene*>(scene->getChildren().at(0));
    qe::RefPtr<LoadingScene> hold(loading);
    sm->replaceScene(scene);
    auto last = Clock::now(), next = last + frame;
    bool loaded = false;
    while (sm->getRunningScene()->getTypeName() != "TransitionZoomFlip" &&
           Clock::now() - start < std::chrono::seconds(10)) {
      std::this_thread::sleep_until(next);
      next += frame;
      const auto now = Clock::now();
      sm->step(std::chrono::duration<float>(now - last).count());
      last = now;
      if (!loaded && loading->getLoadedCount() == loading->getTotal()) {
        loaded = true;
        texturesSeconds += std::chrono::duration<double>(now - start).count();
      }
    }
    if (sm->getRunningScene()->getTypeName() != "TransitionZoomFlip") {
      state.SkipWithError("the battle did not follow within 10 s");
      break;
    }
    state.PauseTiming();
    // Let the flip finish so the next iteration starts from the battle.
    for (int i = 0; i < 70; ++i) sm->step(1.0f / 60);
    state.ResumeTiming();
  }
  state.counters["textures_s"] = benchmark::Counter(texturesSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadingScreenToBattle)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WholeBattlePeakMemory(benchmark::State& state) {
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string data = scratchDir();
  long peak = 0;
  for (auto _ : state) {
    // The boss comes after about 65 s; 100 s covers the fight and the result screen.
    ProcessRun run = runHost({"--headless", "--autopilot", "--seed", "3", "--start", "MainScen", "--frames", "6000",
                              "--data-dir", data});
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError("the host did not exit cleanly");
      break;
    }
    peak = std::max(peak, run.peakKiB);
    state.SetIterationTime(run.seconds);
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_WholeBattlePeakMemory)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
