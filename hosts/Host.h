#pragma once
// What the window and the headless driver share: set-up from the options, the launch of
// the game, and the frame: script and pilot input before it, dumps and screenshots after.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <functional>

#include "Lifecycle.h"
#include "Locations.h"
#include "Options.h"
#include "Record.h"
#include "Script.h"
#include "engine/base/Types.h"

namespace qe {
class Node;
class Scene;
}

namespace qarvo_host {

class Autopilot;
class MenuPilot;

// Exit codes: 0 done, 2 bad command line or script, 3 the environment cannot run the game.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitEnvironment = 3;

// A failure that ends the run with a message and an exit code.
struct HostError {
  int code;
  std::string message;
};

class Host {
 public:
  explicit Host(Options options);
  ~Host();

  const Options& options() const { return opts_; }
  // Where the settings store lives this run (known after prepare()).
  const std::string& dataDir() const { return dataDir_; }

  // Log copy, assets, settings, seed, Java class path, script. Throws HostError.
  void prepare(bool windowed);
  // The start-up hook and the application's frame-buffer wishes (before any GL context).
  void createApplication();
  // The application's launch, then the --start screen. Throws HostError.
  void finishLaunching();
  // One frame numbered `frame` (from 1), drawn unless `draw` is false (a window that runs
  // several logic frames for one display frame draws the last). False once the game asked
  // to end.
  bool runFrame(uint64_t frame, double dt, bool draw = true);
  // Whether a screenshot of `frame` is asked for (that frame must be drawn).
  bool wantsScreenshot(uint64_t frame) const;
  // Writes the dump and screenshots of `frame`; call after the frame is drawn. False when
  // the run must stop because a dump could not be written.
  bool afterFrame(uint64_t frame);
  // The last frame screenshots or dumps were asked for (0 when none).
  uint64_t lastRequestedFrame() const;

  // Input as a player gives it, in design coordinates; script, window and pilot use these.
  void touchBegan(int id, qe::Vec2 p);
  void touchMoved(int id, qe::Vec2 p);
  void touchEnded(int id, qe::Vec2 p);
  void controllerKey(int device, int code, bool down, float value);
  void controllerAxis(int device, int code, float value);
  void controllerConnected(int device, const std::string& name);
  void controllerDisconnected(int device);
  void enterBackground() { appEvent(AppEvent::Hidden); }
  void enterForeground() { appEvent(AppEvent::Shown); }
  bool inBackground() const { return lifecycle_.inBackground(); }
  // A life-cycle event from the platform (or a script): the game hears of each move to the
  // background and back once, the store is flushed where the app may be killed, and so on
  // (Lifecycle.h).
  void appEvent(AppEvent e);
  // Where a script's app events go first: a window pushes them into its real event queue,
  // so they come back through the platform's path. Unset, they are handled at once.
  void setScriptAppEventRoute(std::function<void(AppEvent)> route) { scriptAppRoute_ = std::move(route); }
  // Makes the GL context anew when a context-lost event says to (the host owning it).
  void setGlRemaker(std::function<void()> remake) { remakeGl_ = std::move(remake); }

  // The centre (world space) of the top-most visible node named or tagged `name`.
  static bool findPressTarget(qe::Node* root, const std::string& name, qe::Vec2& centre);
  // A touch down and up on that centre in the running scene; false when nothing shows.
  bool press(const std::string& name, qe::Vec2* at = nullptr);

  // The run's exit code so far: 0, or that of the first failure (a screenshot or a dump
  // that could not be written; each says so on standard error when it happens).
  int exitCode() const { return exitCode_; }

  // Tear down in a safe order (scene, renderer, audio) before the GL context goes.
  void shutdown();

 private:
  bool deliverScript(uint64_t frame);
  // The background loads this frame completes, by the run's rule (loads_), each recorded.
  void deliverLoads();
  // A script's `loaded` line: the oldest load to come completes now, waited for if late.
  void deliverRecordedLoad(const ScriptEvent& e, uint64_t frame);
  // A loaded file's name as a recording writes it: relative to the assets.
  static std::string loadName(const std::string& file);
  // With --record: the event, at the frame it comes before. A recording that cannot be
  // written fails the run (exit 3) once; the session itself plays on.
  void record(const std::string& what);
  bool readScript();
  bool writeDump(uint64_t frame);
  void fail(int code, const std::string& message);
  void setUpLogCopy();
  void setUpAssets();
  void setUpSettings();
  void setUpScript();
  void takeRecordingHeader(const RecordingHeader& h);

  Options opts_;
  ScriptReader script_;
  bool scriptOpen_ = false;
  bool havePending_ = false;  // pending_ holds the script's next event
  ScriptEvent pending_;
  FILE* dumpOut_ = nullptr;
  bool ownDumpOut_ = false;
  std::unique_ptr<Recorder> recorder_;
  // When background loads complete. NextFrame: at the start of the frame after they were
  // asked for, however fast the machine decodes (headless: runs of one seed repeat).
  // AsFinished: once the decode has finished, one load a frame (a window: no frame waits for
  // the decoder). AsRecorded: on the frames a recording's `loaded` lines name.
  enum class LoadRule { NextFrame, AsFinished, AsRecorded };
  LoadRule loads_ = LoadRule::NextFrame;
  uint64_t nextFrame_ = 1;  // the frame input arriving now comes before
  bool inPress_ = false;    // a press is recorded as itself, not as its two touches
  bool recordFailed_ = false;
  std::unique_ptr<Autopilot> pilot_;
  std::unique_ptr<MenuPilot> tour_;
  Lifecycle lifecycle_;
  std::function<void(AppEvent)> scriptAppRoute_;
  std::function<void()> remakeGl_;
  bool releaseAfterDraw_ = false;  // a new GL context: hand freed memory back after its first draw
  bool quitRequested_ = false;
  bool shutDown_ = false;
  int exitCode_ = kExitOk;
  DataLocations found_;   // where the assets and the jar were found, without options
  std::string dataDir_;
  std::string oneRunDataDir_;  // the stand-in save directory, removed when the run ends
};

// Name of the host's own diagnostic screen (not the game's): a drag square and a button.
extern const char* const kDiagScreenName;
qe::Scene* createDiagScene();

}  // namespace qarvo_host
