#include "Host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Autopilot.h"
#include "Locations.h"
#include "MenuPilot.h"
#include "Platform.h"
#include "craft/Player.h"
#include "engine/base/FileUtils.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/base/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/Jni.h"
#include "engine/platform/ScreenRegistry.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StateRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace fs = std::filesystem;

namespace qarvo_host {

namespace {

// Touch ids: scripts and the pilot use one finger, `press` its own so it never
// interrupts a drag in progress.
constexpr int kPressTouchId = 9;

// Shared by the log sink, which writes to it, and shutdown, which closes it; null means no copy is
// kept.
FILE* g_logCopy = nullptr;

// Two names "a" and "b" give "a, b"; an empty list gives a phrase that can stand in an error
// message.
std::string joinNames(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "(none registered)" : s;
}

// A node shows only if it and all its ancestors are visible, so one hidden parent is enough for
// false.
bool isVisibleChain(const qe::Node* n) {
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

// Walks depth first, a node before its children, and overwrites found at each match, so the last
// match in child order wins. A hidden node ends the walk for its whole subtree. The caller passes
// a non-null root and sets found to null.
void findLast(qe::Node* n, const std::string& name, bool isTag, int tag, qe::Node*& found) {
  if (!n->isVisible()) return;
  if (n->getName() == name || (isTag && n->getTag() == tag)) found = n;
  for (qe::Node* c : n->getChildren()) findLast(c, name, isTag, tag, found);
}

}  // namespace

const char* const kDiagScreenName = "_diag";

Host::Host(Options options) : opts_(std::move(options)) {}

// Covers runs that ended by an exception before the driver's own shutdown. The one-run directory
// goes last, and its errors are dropped, since a destructor must not throw.
Host::~Host() {
  shutdown();
  if (!oneRunDataDir_.empty()) {
    std::error_code ec;
    fs::remove_all(oneRunDataDir_, ec);
  }
}

// Wraps the present sink instead of replacing it, so messages still reach their usual place as
// well as the file.
void Host::setUpLogCopy() {
  if (opts_.logFile.empty()) return;
  g_logCopy = std::fopen(opts_.logFile.c_str(), "w");
  if (!g_logCopy)
    throw HostError{kExitEnvironment, "--log-file " + opts_.logFile + ": cannot write the file"};
  qe::LogSink previous = qe::getLogSink();
  qe::setLogSink([previous](qe::LogPriority p, std::string_view tag, std::string_view msg) {
    if (previous) previous(p, tag, msg);
    if (g_logCopy) {
      // A string_view need not end in a null byte, so the lengths are passed along with the
      // pointers.
      std::fprintf(g_logCopy, "%c/%.*s: %.*s\n", qe::logPriorityLetter(p),
                   static_cast<int>(tag.size()), tag.data(), static_cast<int>(msg.size()),
                   msg.data());
      // Flushed at each message, so the file holds the last lines even if the process dies right
      // after.
      std::fflush(g_logCopy);
    }
  });
}

// Assets packed with the app are used unless --assets names a directory; next comes that
// directory, then the first place found. With packed assets found_ stays empty, so prepare has no
// jar path from it either.
void Host::setUpAssets() {
  if (assetsInPackage() && opts_.assets.empty()) {
    qe::FileUtils::getInstance()->setAssetRoot("");
    return;
  }
  std::error_code ec;
  // Searched even when --assets is given, because prepare takes its default jar from the same
  // result.
  found_ = findDataLocations(executableDir());
  std::string dir = opts_.assets;
  if (dir.empty()) {
    if (found_.assets.empty()) {
      std::string where;
      for (const auto& d : found_.triedAssets) where += (where.empty() ? "" : ", ") + d;
      throw HostError{kExitEnvironment, "the game's assets were not found (looked in " +
                                            (where.empty() ? std::string("no folder: the binary's own path is unknown") : where) +
                                            "): install the game, build them (cmake --build <build> --target assets) or give --assets DIR"};
    }
    dir = found_.assets;
  } else if (!fs::is_directory(dir, ec)) {
    throw HostError{kExitUsage, "--assets " + dir + ": no such directory"};
  }
  // An absolute root keeps pointing at the same folder if the working directory changes later.
  qe::FileUtils::getInstance()->setAssetRoot(fs::absolute(dir, ec).string());
}

namespace {
// Tries the directory by creating and removing a small file. The error from create_directories is
// not looked at, since is_directory settles whether there is one to use. Only a false return sets
// why.
bool writableDirectory(const std::string& dir, std::string& why) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    why = "cannot create the directory";
    return false;
  }
  std::string probe = (fs::path(dir) / ".qarvo-write-test").string();
  FILE* f = std::fopen(probe.c_str(), "w");
  if (!f) {
    why = "the directory is not writable";
    return false;
  }
  std::fclose(f);
  fs::remove(probe, ec);
  return true;
}
}  // namespace

void Host::setUpSettings() {
  std::string dir = opts_.dataDir;
  if (dir.empty()) dir = platformDataDirectory();
  std::string why;
  if (dir.empty()) {
    why = "no home folder (HOME is unset or not an absolute path, and the password database has none for user " +
          std::to_string(getuid()) + ")";
  }
  if (!why.empty() || !writableDirectory(dir, why)) {
    if (!opts_.dataDir.empty())
      throw HostError{kExitEnvironment, "--data-dir " + dir + ": " + why};
    // The default place is not ours to fix (read-only home): play, but remember nothing.
    std::string tmp = (fs::temp_directory_path() / ("qarvo-" + std::to_string(getpid()))).string();
    if (dir.empty())
      std::fprintf(stderr, "qarvo: %s; saving to %s for this run only\n", why.c_str(), tmp.c_str());
    else
      std::fprintf(stderr, "qarvo: the save directory %s: %s; saving to %s for this run only\n", dir.c_str(),
                   why.c_str(), tmp.c_str());
    if (!writableDirectory(tmp, why)) throw HostError{kExitEnvironment, tmp + ": " + why};
    dir = tmp;
    oneRunDataDir_ = tmp;
  }
  dataDir_ = dir;
  qe::log(qe::LogPriority::Info, "host", "saves in %s", dir.c_str());
  qe::SettingsStore* store = qe::SettingsStore::getInstance();
  store->setDirectory(dir);
  for (const auto& [key, value] : opts_.sets) {
    SettingValue sv;
    std::string error;
    if (!parseSetting(key, value, sv, error)) throw HostError{kExitUsage, error};
    if (sv.isBool)
      store->setBoolForKey(sv.key, sv.boolValue);
    else
      store->setIntegerForKey(sv.key, sv.intValue);
    if (!store->lastWriteSucceeded())
      throw HostError{kExitEnvironment, "--set " + key + ": the settings store could not be written in " + dir};
  }
}

namespace {
// Whether two paths name one file (through links too); false when either does not exist.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string describeStart(const std::string& start) {
  return start.empty() ? std::string("at the main menu (no --start)") : "at " + start;
}

// Two --set values that say the same ("07" and "7", "1" and "true" differ in type).
bool sameSetting(const std::string& key, const std::string& a, const std::string& b) {
  SettingValue va, vb;
  std::string ignored;
  if (!parseSetting(key, a, va, ignored) || !parseSetting(key, b, vb, ignored)) return a == b;
  return va.isBool == vb.isBool && (va.isBool ? va.boolValue == vb.boolValue : va.intValue == vb.intValue);
}
}  // namespace

// A replay of a recording begins as the recorded session did: the header's seed, start
// screen, sets and test aids are taken, and a command line that says otherwise is refused,
// since it would play another battle without a word.
void Host::takeRecordingHeader(const RecordingHeader& h) {
  if (!h.present) return;
  const std::string& file = opts_.script;
  auto contradicts = [&](const std::string& given, const std::string& recorded) {
    return HostError{kExitUsage, given + " contradicts the recording " + file + ", which " + recorded +
                                     " (leave it out, and the replay takes the recording's)"};
  };
  if (h.seedSet) {
    if (opts_.seedSet && opts_.seed != h.seed)
      throw contradicts("--seed " + std::to_string(opts_.seed), "was played with seed " + std::to_string(h.seed));
    opts_.seedSet = true;
    opts_.seed = h.seed;
  }
  if (!opts_.start.empty() && opts_.start != h.start)
    throw contradicts("--start " + opts_.start, "began " + describeStart(h.start));
  opts_.start = h.start;
  for (const auto& [key, value] : opts_.sets) {
    auto it = std::find_if(h.sets.begin(), h.sets.end(), [&key = key](const auto& s) { return s.first == key; });
    if (it == h.sets.end())
      throw contradicts("--set " + key + "=" + value, "was played without a --set of " + key);
    if (!sameSetting(key, value, it->second))
      throw contradicts("--set " + key + "=" + value, "was played with --set " + key + "=" + it->second);
  }
  opts_.sets = h.sets;
  if (opts_.invulnerable && !h.invulnerable) throw contradicts("--invulnerable", "was played without it");
  opts_.invulnerable = h.invulnerable;
  std::string said = "seed " + std::to_string(opts_.seed) + ", starting " + describeStart(opts_.start);
  for (const auto& [key, value] : opts_.sets) said += ", --set " + key + "=" + value;
  if (opts_.invulnerable) said += ", --invulnerable";
  qe::log(qe::LogPriority::Info, "host", "replaying the recording %s as it was recorded: %s", file.c_str(),
          said.c_str());
}

void Host::setUpScript() {
  if (opts_.script.empty()) return;
  // The recording would be cut to nothing before a line of the script was read.
  if (!opts_.record.empty() && sameFile(opts_.record, opts_.script))
    throw HostError{kExitUsage, "--record " + opts_.record + " and --script " + opts_.script +
                                    " are the same file: recording there would destroy the script; record to another file"};
  std::string error;
  if (!script_.open(opts_.script, error)) throw HostError{kExitUsage, error};
  havePending_ = script_.next(pending_, error);
  if (!error.empty()) throw HostError{kExitUsage, error};
  scriptOpen_ = true;
  takeRecordingHeader(script_.header());
}

void Host::record(const std::string& what) {
  if (!recorder_ || inPress_) return;
  recorder_->event(nextFrame_, what);
  if (!recorder_->good() && !recordFailed_) {
    recordFailed_ = true;
    fail(kExitEnvironment, recorder_->error());
  }
}

void Host::prepare(bool windowed) {
  setUpLogCopy();
  setUpAssets();
  // Before the settings and the seed: a recording being replayed says what they were.
  setUpScript();
  setUpSettings();
  Player::setInvulnerable(opts_.invulnerable);
  if (opts_.invulnerable) qe::log(qe::LogPriority::Info, "host", "--invulnerable: the player's craft takes no damage");

  uint64_t seed = opts_.seed;
  if (!opts_.seedSet) {
    // Headless runs repeat by default; a window plays a new game each time.
    seed = windowed ? static_cast<uint64_t>(
                          std::chrono::steady_clock::now().time_since_epoch().count())
                    : 1;
  }
  qe::Random::seed(seed);
  // A window's seed comes from the clock: the log says which, so a session can be replayed.
  qe::log(qe::LogPriority::Info, "host", "seed %llu", static_cast<unsigned long long>(seed));
  if (!opts_.record.empty()) {
    recorder_ = std::make_unique<Recorder>();
    std::string error;
    if (!recorder_->open(opts_.record, error)) throw HostError{kExitEnvironment, error};
    recorder_->header(seed, opts_);
    // The frames the loads completed on follow as `loaded` lines, for the replay to keep.
    recorder_->event(1, "loads recorded");
    if (!recorder_->good()) throw HostError{kExitEnvironment, recorder_->error()};
  }
  // The host, not the decoder's pace, says on which frame each load completes.
  qe::TextureCache::getInstance()->setDelivery(qe::TextureCache::Delivery::Held);
  loads_ = windowed ? LoadRule::AsFinished : LoadRule::NextFrame;

  // Without a jar of its own the Java side is missing, and the game goes on without it.
  if (opts_.javaClassPathSet)
    qe::Jni::setClassPath(opts_.javaClassPath);
  else
    qe::Jni::setClassPath(found_.jar);
  attachJavaSide();

  if (!opts_.dumpFile.empty()) {
    dumpOut_ = std::fopen(opts_.dumpFile.c_str(), "w");
    if (!dumpOut_)
      throw HostError{kExitEnvironment, "--dump-file " + opts_.dumpFile + ": cannot write the file"};
    ownDumpOut_ = true;
  } else {
    dumpOut_ = stdout;
  }

  // What the engine itself can say about the frame loop, next to the game's state.
  qe::StateRegistry::getInstance().registerProvider("engine", [](nlohmann::json& out) {
    qe::SceneManager* sm = qe::SceneManager::getInstance();
    out = {{"animating", sm->isAnimating()},
           {"paused", sm->isPaused()},
           {"frames", sm->getFrameCount()}};
  });
}

// The start-up hook has to run first, as it is what makes the application. The GL attributes are
// set here so that they are known before launch creates any view.
void Host::createApplication() {
  qarvoNativeInit();
  qe::Application* app = qe::Application::getInstance();
  if (!app) throw HostError{kExitEnvironment, "the game's start-up hook made no application"};
  app->initGLContextAttrs();
}

void Host::finishLaunching() {
  qe::Application* app = qe::Application::getInstance();
  // The first error of the launch is what a player needs to hear if no screen comes of it.
  std::string firstError;
  qe::LogSink previous = qe::getLogSink();
  // This sink refers to a local string, so it may stay in place only while the launch runs. It
  // keeps the first message of priority Error or above and passes everything on.
  qe::setLogSink([&firstError, previous](qe::LogPriority p, std::string_view tag, std::string_view msg) {
    if (previous) previous(p, tag, msg);
    if (p >= qe::LogPriority::Error && firstError.empty()) firstError = std::string(tag) + ": " + std::string(msg);
  });
  const bool launched = app->applicationDidFinishLaunching();
  qe::setLogSink(previous);
  if (!launched) throw HostError{kExitEnvironment, "the game did not finish launching"};
  qe::SceneManager* sm = qe::SceneManager::getInstance();
  // A scene that is only queued counts as well, since no frame has run yet to make it the running
  // one. With --start the check is left out, because the block below supplies the scene.
  if (opts_.start.empty() && !sm->getRunningScene() && !sm->getNextScene())
    throw HostError{kExitEnvironment, "the main menu could not be built, so there is nothing to show" +
                                          (firstError.empty() ? std::string() : " (" + firstError + ")")};

  if (!opts_.start.empty()) {
    qe::Scene* scene = nullptr;
    auto& reg = qe::ScreenRegistry::getInstance();
    if (opts_.start == kDiagScreenName) {
      scene = createDiagScene();
    } else {
      // Checked apart from create, so that an unknown name is a usage error listing the known
      // screens, while a known screen that fails to build is an environment error.
      if (!reg.has(opts_.start))
        throw HostError{kExitUsage, "--start " + opts_.start + ": unknown screen; known: " +
                                        joinNames(reg.names())};
      scene = reg.create(opts_.start);
    }
    if (!scene) throw HostError{kExitEnvironment, "--start " + opts_.start + ": the screen could not be built"};
    qe::SceneManager::getInstance()->replaceScene(scene);
  }
  if (opts_.autopilot) pilot_ = std::make_unique<Autopilot>(*this);
  if (opts_.demoLoop) tour_ = std::make_unique<MenuPilot>(*this);
}

// A recording keeps touches as a script has them, on one finger: the mouse, the pilots and
// a single finger of a touch screen replay exactly, fingers held together do not.
void Host::touchBegan(int id, qe::Vec2 p) {
  // Recorded before the dispatch, so that whatever the handlers set off through the host is
  // written after its cause. The finger's id is left out of the line.
  record("touch-begin " + Recorder::number(p.x) + " " + Recorder::number(p.y));
  qe::SceneManager::getInstance()->getEventDispatcher()->dispatchTouchBegan(id, p);
}
void Host::touchMoved(int id, qe::Vec2 p) {
  record("touch-move " + Recorder::number(p.x) + " " + Recorder::number(p.y));
  qe::SceneManager::getInstance()->getEventDispatcher()->dispatchTouchMoved(id, p);
}
void Host::touchEnded(int id, qe::Vec2 p) {
  record("touch-end " + Recorder::number(p.x) + " " + Recorder::number(p.y));
  qe::SceneManager::getInstance()->getEventDispatcher()->dispatchTouchEnded(id, p);
}
// Connections are not recorded: in a replay the first key or axis event connects the device by
// itself.
void Host::controllerConnected(int device, const std::string& name) {
  qe::SceneManager::getInstance()->getEventDispatcher()->dispatchControllerConnected(device, name);
}
void Host::controllerDisconnected(int device) {
  qe::SceneManager::getInstance()->getEventDispatcher()->dispatchControllerDisconnected(device);
}
// The recorded line leaves out the device, and a replay sends it to device 0. A release is written
// without its value; the script delivers it as 0.
void Host::controllerKey(int device, int code, bool down, float value) {
  record(down ? "key-down " + std::to_string(code) + " " + Recorder::number(value) : "key-up " + std::to_string(code));
  auto* d = qe::SceneManager::getInstance()->getEventDispatcher();
  // A key may be the first sign of a device, so an unknown one is connected before its key is
  // passed on.
  if (!d->getController(device)) d->dispatchControllerConnected(device, "host");
  d->dispatchControllerKey(device, code, down, value);
}
void Host::controllerAxis(int device, int code, float value) {
  record("axis " + std::to_string(code) + " " + Recorder::number(value));
  auto* d = qe::SceneManager::getInstance()->getEventDispatcher();
  if (!d->getController(device)) d->dispatchControllerConnected(device, "host");
  d->dispatchControllerAxis(device, code, value);
}

void Host::appEvent(AppEvent e) {
  record(std::string("app ") + appEventName(e));
  const LifecycleSteps s = lifecycle_.onEvent(e);
  qe::Application* app = qe::Application::getInstance();
  if (s.background) {
    qe::log(qe::LogPriority::Info, "host", "%s: the game goes to the background", appEventName(e));
    if (app) app->applicationDidEnterBackground();
  }
  if (s.foreground) {
    qe::log(qe::LogPriority::Info, "host", "%s: the game comes back to the foreground", appEventName(e));
    if (app) app->applicationWillEnterForeground();
  }
  if (s.flushStore) {
    bool ok = qe::SettingsStore::getInstance()->flush();
    qe::log(ok ? qe::LogPriority::Info : qe::LogPriority::Error, "host", "%s: settings store %s", appEventName(e),
            ok ? "flushed" : "could not be written");
  }
  if (s.trimMemory) {
    size_t n = qe::TextureCache::getInstance()->removeUnusedTextures();
    releaseFreedMemory();  // what the textures held, back to the system rather than kept
    // What is left after it, where the allocator tells: a long session's growth shows here.
    const long long heap = heapInUse();
    if (heap >= 0)
      qe::log(qe::LogPriority::Info, "host", "%s: %zu unused textures let go; heap in use %lld kB", appEventName(e), n,
              heap / 1024);
    else
      qe::log(qe::LogPriority::Info, "host", "%s: %zu unused textures let go", appEventName(e), n);
  }
  if (s.remakeGl) {
    qe::log(qe::LogPriority::Info, "host", "%s: making the GL objects again", appEventName(e));
    if (remakeGl_) remakeGl_();
    releaseAfterDraw_ = true;
  }
  if (s.quit) quitRequested_ = true;
}

// Finds a node by name or, if the text is a whole number, by tag as well: "12" can match tag 12,
// while "12a" is only a name because strtol stops at the "a". The empty string is kept from
// passing as tag 0. On false, centre is unchanged.
bool Host::findPressTarget(qe::Node* root, const std::string& name, qe::Vec2& centre) {
  if (!root) return false;
  char* end = nullptr;
  long tag = std::strtol(name.c_str(), &end, 10);
  bool isTag = !name.empty() && *end == '\0';
  qe::Node* found = nullptr;
  findLast(root, name, isTag, static_cast<int>(tag), found);
  if (!found || !isVisibleChain(found)) return false;
  const qe::Size& s = found->getContentSize();
  // The middle is worked out in the node's own space and then converted, so the parents' positions
  // count: a node of 160 by 80 gives (80, 40) before conversion.
  centre = found->convertToWorldSpace(qe::Vec2(s.width / 2, s.height / 2));
  return true;
}

// Taps the middle of the node, down and up within the same frame. Without a target nothing is
// recorded or sent. The optional at is written only on success.
bool Host::press(const std::string& name, qe::Vec2* at) {
  qe::Vec2 c;
  if (!findPressTarget(qe::SceneManager::getInstance()->getRunningScene(), name, c)) return false;
  record("press " + name);
  // The recording holds the press by name; the flag marks the two touches below as part of it.
  inPress_ = true;
  touchBegan(kPressTouchId, c);
  touchEnded(kPressTouchId, c);
  inPress_ = false;
  if (at) *at = c;
  return true;
}

// Loads the next event into pending_. The end of the script is not a failure: havePending_ turns
// false and the result is still true. Only an error text gives false, which stops the run.
bool Host::readScript() {
  std::string error;
  havePending_ = scriptOpen_ && script_.next(pending_, error);
  if (!error.empty()) {
    // Only a pipe's lines (or a file changed while it plays) are first read here.
    fail(kExitUsage, error);
    return false;
  }
  return true;
}

bool Host::deliverScript(uint64_t frame) {
  // Lines for frames already past (a script starting at frame 0 cannot exist) are skipped.
  while (havePending_ && pending_.frame < frame)
    if (!readScript()) return false;
  for (; havePending_ && pending_.frame == frame;) {
    const ScriptEvent e = std::move(pending_);
    if (!readScript()) return false;
    using K = ScriptEvent::Kind;
    switch (e.kind) {
      case K::TouchBegin: touchBegan(0, {e.x, e.y}); break;
      case K::TouchMove: touchMoved(0, {e.x, e.y}); break;
      case K::TouchEnd: touchEnded(0, {e.x, e.y}); break;
      case K::KeyDown: controllerKey(0, e.code, true, e.value); break;
      case K::KeyUp: controllerKey(0, e.code, false, 0); break;
      case K::Axis: controllerAxis(0, e.code, e.value); break;
      case K::Background: enterBackground(); break;
      case K::Foreground: enterForeground(); break;
      case K::App: {
        AppEvent a;
        if (!appEventFromName(e.name, a)) break;  // the parser let only known names through
        if (scriptAppRoute_) scriptAppRoute_(a);
        else appEvent(a);
        break;
      }
      case K::LoadsRecorded: loads_ = LoadRule::AsRecorded; break;
      case K::Loaded: deliverRecordedLoad(e, frame); break;
      case K::Press: {
        qe::Vec2 c;
        if (press(e.name, &c)) {
          qe::log(qe::LogPriority::Info, "host", "script line %d: press %s at (%.1f, %.1f)", e.line,
                  e.name.c_str(), c.x, c.y);
        } else {
          qe::log(qe::LogPriority::Error, "host",
                  "script line %d: press %s: no visible node of that name or tag on frame %llu",
                  e.line, e.name.c_str(), static_cast<unsigned long long>(frame));
        }
        break;
      }
    }
  }
  return true;
}

bool Host::runFrame(uint64_t frame, double dt, bool draw) {
  nextFrame_ = frame;
  if (!deliverScript(frame)) return false;
  if (pilot_) pilot_->beforeFrame(frame, dt);
  if (tour_) tour_->beforeFrame(frame, dt);
  qe::SceneManager* sm = qe::SceneManager::getInstance();
  if (quitRequested_) return false;
  deliverLoads();
  sm->step(static_cast<float>(dt), draw);
  if (draw && releaseAfterDraw_) {
    // The new context compiles its shaders on its first draw: what that and the old
    // context's end freed goes back now, else each lost context leaves the process larger.
    releaseFreedMemory();
    releaseAfterDraw_ = false;
  }
  nextFrame_ = frame + 1;
  return !sm->isEndRequested() && !quitRequested_;
}

std::string Host::loadName(const std::string& file) {
  const std::string& root = qe::FileUtils::getInstance()->getAssetRoot();
  if (!root.empty() && file.size() > root.size() && file.compare(0, root.size(), root) == 0 &&
      file[root.size()] == '/')
    return file.substr(root.size() + 1);
  return file;
}

void Host::deliverLoads() {
  // The completions posted here run in this frame's step (or in the next step that runs, when
  // the loop is stopped), after the frame's input: a replay posts them on the same frame.
  std::vector<std::string> done;
  auto* cache = qe::TextureCache::getInstance();
  switch (loads_) {
    case LoadRule::NextFrame: done = cache->deliverLoads(SIZE_MAX, true); break;
    // One a frame: each completion uploads its picture on this thread, and the decoder is
    // often quicker than that (the loading screen's 16 pictures decode within the frame that
    // builds it), so a frame holds at most one upload and the progress shown moves by steps.
    case LoadRule::AsFinished: done = cache->deliverLoads(1, false); break;
    case LoadRule::AsRecorded: return;  // the script's lines deliver them
  }
  for (const auto& file : done) record("loaded " + loadName(file));
}

void Host::deliverRecordedLoad(const ScriptEvent& e, uint64_t frame) {
  std::vector<std::string> done = qe::TextureCache::getInstance()->deliverLoads(1, true);
  if (done.empty()) {
    qe::log(qe::LogPriority::Error, "host", "script line %d: loaded %s: no background load is waiting on frame %llu",
            e.line, e.name.c_str(), static_cast<unsigned long long>(frame));
    return;
  }
  const std::string name = loadName(done.front());
  if (name != e.name)
    qe::log(qe::LogPriority::Error, "host", "script line %d: loaded %s: the load waiting on frame %llu is %s",
            e.line, e.name.c_str(), static_cast<unsigned long long>(frame), name.c_str());
  record("loaded " + name);
}

bool Host::wantsScreenshot(uint64_t frame) const {
  for (const auto& s : opts_.screenshots)
    if (s.frame == frame) return true;
  return false;
}

bool Host::writeDump(uint64_t frame) {
  qe::SceneManager* sm = qe::SceneManager::getInstance();
  qe::JsonWriter w;
  w.beginObject();
  w.field("frame", static_cast<uint64_t>(frame));
  w.field("time", sm->getTotalTime());
  w.key("scene");
  if (qe::Scene* s = sm->getRunningScene())
    s->dump(w);
  else
    w.value(nullptr);
  w.key("settings").beginObject();
  for (const auto& [key, e] : qe::SettingsStore::getInstance()->entries()) {
    w.key(key);
    switch (e.type) {
      case 'i': w.value(static_cast<int64_t>(std::strtoll(e.text.c_str(), nullptr, 10))); break;
      case 'b': w.value(e.text == "true" || e.text == "1"); break;
      case 'f': {
        double v = 0;
        qe::scanNumber(e.text, v);
        w.value(v);
        break;
      }
      default: w.value(e.text); break;
    }
  }
  w.endObject();
  w.key("state").raw(qe::StateRegistry::getInstance().collect().dump());
  w.endObject();
  // A full disk or a closed pipe must not pass for a run that recorded what it was asked.
  errno = 0;
  if (std::fputs(w.str().c_str(), dumpOut_) < 0 || std::fputc('\n', dumpOut_) == EOF || std::fflush(dumpOut_) != 0) {
    const std::string why = errno ? std::strerror(errno) : "write error";
    fail(kExitEnvironment, (ownDumpOut_ ? "--dump-file " + opts_.dumpFile : std::string("standard output")) +
                               ": cannot write the dump of frame " + std::to_string(frame) + ": " + why);
    return false;
  }
  return true;
}

// The first failure decides the exit code and later ones keep it, but every message is printed.
void Host::fail(int code, const std::string& message) {
  if (exitCode_ == kExitOk) exitCode_ = code;
  std::fprintf(stderr, "qarvo: %s\n", qe::printable(message).c_str());
}

// A dump that fails ends the run, while a failed screenshot only sets the exit code and lets the
// frames go on. Several screenshots may ask for the same frame, so the loop does not stop at the
// first.
bool Host::afterFrame(uint64_t frame) {
  if (opts_.wantsDump(frame) && !writeDump(frame)) return false;
  for (const auto& s : opts_.screenshots) {
    if (s.frame != frame) continue;
    if (qe::Renderer::getInstance()->saveScreenshot(s.path))
      qe::log(qe::LogPriority::Info, "host", "screenshot of frame %llu: %s",
              static_cast<unsigned long long>(frame), s.path.c_str());
    else {
      if (exitCode_ == kExitOk) exitCode_ = kExitEnvironment;
      qe::log(qe::LogPriority::Error, "host", "screenshot of frame %llu to %s failed",
              static_cast<unsigned long long>(frame), s.path.c_str());
    }
  }
  return true;
}

// With screenshots at 300 and 900 and dumps up to 450 the result is 900; with nothing asked for it
// is 0. The last entry of dumpFrames is taken as its greatest.
uint64_t Host::lastRequestedFrame() const {
  uint64_t last = 0;
  for (const auto& s : opts_.screenshots) last = std::max(last, s.frame);
  if (!opts_.dumpFrames.empty()) last = std::max(last, *opts_.dumpFrames.rbegin());
  return last;
}

void Host::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // The saves' last chance: what a failed write kept in memory (a full disk) is written once
  // more, and a run whose progress is lost fails and says so.
  if (!dataDir_.empty() && !qe::SettingsStore::getInstance()->flush())
    fail(kExitEnvironment, "the saves could not be written to " + dataDir_ +
                               " (see the error above): the coins, upgrades and levels of this run are lost");
  pilot_.reset();
  tour_.reset();
  qe::StateRegistry::getInstance().unregisterProvider("engine");
  if (ownDumpOut_ && dumpOut_ && std::fclose(dumpOut_) != 0)
    fail(kExitEnvironment, "--dump-file " + opts_.dumpFile + ": cannot finish the file: " + std::strerror(errno));
  dumpOut_ = nullptr;
  if (g_logCopy) {
    qe::setLogSink(nullptr);
    std::fclose(g_logCopy);
    g_logCopy = nullptr;
  }
}

}  // namespace qarvo_host
