#pragma once
// Fixture for engine-core tests: a fresh scene manager and notification centre per test,
// a running scene to put nodes on, fixed 60 fps frames, and a log capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/NotificationCentre.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    sm = qe::SceneManager::getInstance();
  }
  void TearDown() override { reset(); }

  static void reset() {
    qe::SceneManager::destroyInstance();
    qe::NotificationCentre::destroyInstance();
    qe::AutoreleasePool::current().drain();
  }

  // A scene that is running now (no frame stepped yet).
  qe::Scene* stage() {
    qe::Scene* s = qe::Scene::create();
    sm->runWithScene(s);
    sm->applyPendingScene();
    return s;
  }
  void step(int frames = 1, float dt = 1.0f / 60) {
    for (int i = 0; i < frames; ++i) sm->step(dt);
  }

  qe::SceneManager* sm = nullptr;
};
