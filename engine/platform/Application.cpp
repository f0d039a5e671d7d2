/*
 * Keeps one process-wide pointer, set by the constructor and cleared by the destructor, which
 * getInstance returns, null included.
 */
#include "engine/platform/Application.h"

#include "engine/base/Assert.h"

namespace qe {
namespace {
Application* gApp = nullptr;
}

Application::Application() {
  QE_ASSERT(gApp == nullptr, "only one application instance");
  gApp = this;
}

Application::~Application() {
  if (gApp == this) gApp = nullptr;
}

Application* Application::getInstance() { return gApp; }

}  // namespace qe
