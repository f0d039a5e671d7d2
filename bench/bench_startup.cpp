// How long a player waits: from launching the program to the first main-menu frame, and
// from the loading screen to the battle; and how much memory a whole battle takes, started
// directly and at the end of a session through the menus.
//  - BM_LaunchToFirstMenuFrame: the real host, a new process per iteration, offscreen on
//    GL. The time is from the spawn to the dump line the host writes right after its first
//    frame (the main menu built, stepped and its draw calls issued); the counter exit_ms
//    is from the spawn to the process's end, after that frame and the shutdown.
//  - BM_LoadingScreenToBattle: in this process, drawing on offscreen GL, the loading
//    screen driven in real time at 60 frames a second as a window's loop would (each frame
//    drawn to the end before the next), with the background texture loads starting from an
//    empty cache; it ends when the battle scene has been built and the flip into it
//    begins. The 1 s pause after the last texture is part of the figure; the counter
//    textures_s is when the last texture arrived.
//  - BM_WholeBattlePeakMemory: the real host flying a battle with the demo pilot until
//    after it ends (seed 3: the boss arrives at 65 s and the pilot beats it, the result
//    screen is up by frame 10800 of 12000; the run fails when no result screen is up by
//    its last frame); the counter is the process's peak resident memory. The battle
//    starts directly: through the loading screen its length would hang on how fast the
//    background loads finish in real time. Arguments: the renderer (1: GL, here Mesa's
//    software rasteriser inside the process, whose own memory counts; 0: the null
//    renderer, the game's own memory), and the Java side (1: with it, whose JVM the result
//    screen's ad request starts; 0: without it). Beside the peak, the counters split the
//    largest resident sample into pages backed by files (code: the program's, its
//    libraries', on GL the driver's and its LLVM's) and anonymous ones (heap, stacks, the
//    driver's textures and compiled shaders).
//  - BM_MenusToBattlePeakMemory: the same measure for a session through the menus and the
//    loading screen into such a battle, the way a player gets there (see there).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "screens/LoadingScene.h"
#include "battle/MainScen.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct ProcessRun {
  double seconds = 0;
  double firstLineSeconds = -1;  // when the first line reached its standard output
  long peakKiB = 0;  // runHost only
  // At the sample with the most resident memory: the part backed by files (the code of
  // the program and its libraries, the GL driver's among them) and the anonymous rest.
  long fileKiB = 0, anonKiB = 0;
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
    // The child's own high-water mark, sampled until it ends. Not wait4's ru_maxrss: a
    // spawned child starts in this process's memory, so that figure is never below the
    // benchmark's own size (which the in-process GL benchmark makes large).
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    long topRss = 0;
    while (waitpid(pid, &run.status, WNOHANG) == 0) {
      std::ifstream in(status);
      long hwm = 0, rss = 0, file = 0, anon = 0;
      for (std::string line; std::getline(in, line);) {
        for (auto [key, into] : {std::pair{"VmHWM:", &hwm}, {"VmRSS:", &rss}, {"RssFile:", &file}, {"RssAnon:", &anon}})
          if (line.rfind(key, 0) == 0) *into = std::atol(line.c_str() + std::strlen(key));
      }
      run.peakKiB = std::max(run.peakKiB, hwm);
      if (rss > topRss) {
        topRss = rss;
        run.fileKiB = file;
        run.anonKiB = anon;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&io);
  return run;
}

// Like runHost, but reads the child's standard output and notes when its first line came.
ProcessRun runHostTimingFirstLine(const std::vector<std::string>& args) {
  std::vector<std::string> all = {QARVO_HOST_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProcessRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_adddup2(&io, out[1], 1);
  posix_spawn_file_actions_addclose(&io, out[0]);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ) == 0;
  close(out[1]);
  if (spawned) {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
      if (run.firstLineSeconds < 0 && std::memchr(buf, '\n', static_cast<size_t>(n)))
        run.firstLineSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    waitpid(pid, &run.status, 0);
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(out[0]);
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
  double exitSeconds = 0;
  for (auto _ : state) {
    ProcessRun run =
        runHostTimingFirstLine({"--headless", "--renderer", "gl", "--frames", "1", "--dump", "1", "--data-dir", data});
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0 || run.firstLineSeconds < 0) {
      state.SkipWithError("the host did not draw its first frame and exit cleanly");
      break;
    }
    state.SetIterationTime(run.firstLineSeconds);
    exitSeconds += run.seconds;
  }
  state.counters["exit_ms"] = benchmark::Counter(exitSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LaunchToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The renderer's GL backend on an offscreen context that lives for the process; the
// backend, or null when no context can be made.
qe::RenderBackend* setUpEngine() {
  static bool done = false;
  static std::unique_ptr<qe::EglOffscreenContext> gl;
  static qe::RenderBackend* backend = nullptr;
  if (done) return backend;
  done = true;
  setenv("EGL_PLATFORM", "surfaceless", 0);
  gl = qe::EglOffscreenContext::create(640, 960);
  if (!gl) return nullptr;
  qe::setLogMinPriority(qe::LogPriority::Error);
  auto* files = qe::FileUtils::getInstance();
  files->setAssetRoot(QARVO_ASSET_DIR);
  files->setSearchPaths({"res"});
  qe::SettingsStore::getInstance()->setDirectory(scratchDir());
  qe::AudioEngine::getInstance()->setBackend(std::make_unique<qe::NullAudioBackend>());
  std::unique_ptr<qe::GLES2Backend> b = gl->makeBackend();
  backend = b.get();
  qe::Renderer::getInstance()->setBackend(std::move(b));
  qe::SceneManager::getInstance()->setRenderer(qe::Renderer::getInstance());
  qe::SceneManager::getInstance()->runWithScene(qe::Scene::create());
  return backend;
}

void BM_LoadingScreenToBattle(benchmark::State& state) {
  qe::RenderBackend* gl = setUpEngine();
  if (!gl) {
    state.SkipWithError("no offscreen EGL context");
    return;
  }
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
      gl->finish();  // as a window's buffer swap waits for the frame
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

// One run of the host through a whole battle; keeps the run with the highest resident
// peak. False (and the benchmark skipped) when the host failed or the battle had not
// reached its result screen by the last frame, since then the peak is not a battle's.
bool runBattleToItsEnd(benchmark::State& state, const std::vector<std::string>& args,
                       const std::string& lastDump, ProcessRun& peak) {
  ProcessRun run = runHost(args);
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
    state.SkipWithError("the host did not exit cleanly");
    return false;
  }
  std::ifstream in(lastDump);
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (dump.find("\"GameOverLayer\"") == std::string::npos && dump.find("\"GameWin\"") == std::string::npos) {
    state.SkipWithError("the battle had not ended by the last frame");
    return false;
  }
  if (run.peakKiB > peak.peakKiB) peak = run;
  state.SetIterationTime(run.seconds);
  return true;
}

void reportPeak(benchmark::State& state, const ProcessRun& peak) {
  state.counters["peak_MiB"] = static_cast<double>(peak.peakKiB) / 1024.0;
  state.counters["file_MiB"] = static_cast<double>(peak.fileKiB) / 1024.0;
  state.counters["anon_MiB"] = static_cast<double>(peak.anonKiB) / 1024.0;
}

void BM_WholeBattlePeakMemory(benchmark::State& state) {
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string data = scratchDir();
  const std::string lastDump = data + "/last-frame.json";
  ProcessRun peak;
  for (auto _ : state) {
    std::vector<std::string> args = {"--headless", "--autopilot", "--seed", "3", "--start", "MainScen",
                                     "--frames", "12000", "--dump", "12000", "--dump-file", lastDump,
                                     "--data-dir", data};
    args.push_back("--renderer");
    args.push_back(state.range(0) ? "gl" : "null");
    if (state.range(1) == 0) {
      args.push_back("--java-classpath");
      args.push_back("");
    }
    if (!runBattleToItsEnd(state, args, lastDump, peak)) break;
  }
  reportPeak(state, peak);
}
BENCHMARK(BM_WholeBattlePeakMemory)
    ->ArgNames({"gl", "java"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// A session as a player has it: from the main menu through the records, the shop (one
// purchase), the craft and level selection and the loading screen into the battle, flown
// by the demo pilot to its result screen. Every screen visited leaves its textures in the
// cache, and the loading screen adds the battle's, so this peaks above a battle started
// directly. 15000 frames leave room for a win.
void BM_MenusToBattlePeakMemory(benchmark::State& state) {
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string data = scratchDir();
  const std::string lastDump = data + "/last-frame.json", script = data + "/menus.txt";
  std::ofstream(script) << "40 press btn_cj\n140 press btn_back\n240 press btn_boss\n340 press up_1\n"
                           "370 press btn_return\n470 press btn_lse\n570 press Button_Right\n"
                           "650 press Button_Enter\n785 press card_0\n";
  ProcessRun peak;
  for (auto _ : state) {
    const std::vector<std::string> args = {"--headless", "--autopilot", "--seed", "3", "--script", script,
                                           "--set", "Ljinbi=5000", "--frames", "15000", "--dump", "15000",
                                           "--dump-file", lastDump, "--data-dir", data, "--java-classpath", "",
                                           "--renderer", state.range(0) ? "gl" : "null"};
    if (!runBattleToItsEnd(state, args, lastDump, peak)) break;
  }
  reportPeak(state, peak);
}
BENCHMARK(BM_MenusToBattlePeakMemory)->ArgName("gl")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// What the host takes before the game shows anything much: its own diagnostic screen for
// a second, on GL and on the null renderer. The difference is the GL driver's share of
// the figures above (with Mesa's software rasteriser it lives inside the process).
void BM_HostBaselinePeakMemory(benchmark::State& state) {
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string data = scratchDir();
  ProcessRun peak;
  for (auto _ : state) {
    ProcessRun run = runHost({"--headless", "--renderer", state.range(0) ? "gl" : "null", "--start", "_diag",
                              "--frames", "60", "--java-classpath", "", "--data-dir", data});
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError("the host did not exit cleanly");
      break;
    }
    if (run.peakKiB > peak.peakKiB) peak = run;
    state.SetIterationTime(run.seconds);
  }
  reportPeak(state, peak);
}
BENCHMARK(BM_HostBaselinePeakMemory)->ArgName("gl")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
