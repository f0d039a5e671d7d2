#pragma once
// Programmer errors. QE_ASSERT checks in every build type (the checks are cheap and the
// game is small); the handler is replaceable so tests can observe a failed check instead
// of aborting. The default handler writes an error line under the tag "assert" and aborts.
#include <functional>

namespace qe {

using AssertHandler = std::function<void(const char* expr, const char* msg, const char* file, int line)>;

// Empty function restores the default (log + abort).
void setAssertHandler(AssertHandler handler);
// Called by QE_ASSERT; returns only if the handler returns.
void assertFailed(const char* expr, const char* msg, const char* file, int line);

}  // namespace qe

#define QE_ASSERT(cond, msg) \
  do { if (!(cond)) ::qe::assertFailed(#cond, (msg), __FILE__, __LINE__); } while (0)
