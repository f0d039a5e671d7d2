#pragma once
// What differs between the desktop and the phone, asked of SDL so that one path serves
// both: where the save lives, where the assets are, how the Java side is reached, how the
// window is made.
#include <SDL.h>

#include <string>

namespace qarvo_host {

// The app's place for its files: $XDG_DATA_HOME/qarvo (or ~/.local/share/qarvo, the home
// from HOME or the password database) here, SDL's choice of internal storage on the phone.
// "" when there is none.
std::string platformDataDirectory();

// True where the asset set travels inside the package (the phone): names stay relative and
// SDL reads them from the package's assets.
bool assetsInPackage();

// On the phone, hands the bridge SDL's JVM and activity, whose class loader finds the app's
// classes. Nothing to do on desktop, where the bridge starts its own JVM.
void attachJavaSide();

// True where the app always has a screen (the phone): no display variables to look for.
bool platformHasScreen();

// Window flags and hints: on the phone the window is the whole screen, portrait.
Uint32 platformWindowFlags();
void setPlatformHints();

// Hands the memory the process has freed back to the system, where the allocator would
// keep it (after a lost GL context, whose driver state is all freed and made again).
void releaseFreedMemory();
// The bytes the process's allocations hold now (small and large blocks), or -1 where the
// allocator does not tell.
long long heapInUse();

}  // namespace qarvo_host
