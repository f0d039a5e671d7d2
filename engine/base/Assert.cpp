/*
 * Passes a failed check to the installed handler, or logs it and aborts when none is set.
 */
#include "engine/base/Assert.h"

#include <cstdlib>

#include "engine/base/Log.h"

namespace qe {
namespace {
// Built on first use, so a handler can be set even during static initialisation.
AssertHandler& handler() {
  static AssertHandler h;
  return h;
}
}  // namespace

void setAssertHandler(AssertHandler h) { handler() = std::move(h); }

void assertFailed(const char* expr, const char* msg, const char* file, int line) {
  if (handler()) {
    handler()(expr, msg ? msg : "", file, line);
    return;
  }
  log(LogPriority::Error, "assert", "%s:%d: %s (%s)", file, line, msg ? msg : "", expr);
  std::abort();
}

}  // namespace qe
