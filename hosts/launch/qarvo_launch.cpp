// What SDL's Java activity does with the game on the phone, on the desktop: open the
// library, find SDL_main in it and call it with the arguments. Builds of the phone's layout
// run through this, so a library that would not load, or has no entry, fails here first.
// Usage: qarvo_launch LIBRARY [qarvo options...]
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qarvo_launch LIBRARY [options...]\n");
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    std::fprintf(stderr, "qarvo_launch: cannot load %s: %s\n", argv[1], dlerror());
    return 3;
  }
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(dlsym(lib, "SDL_main"));
  if (!entry) {
    std::fprintf(stderr, "qarvo_launch: %s has no SDL_main\n", argv[1]);
    return 3;
  }
  argv[1] = argv[0];  // the library's main sees the program name, then the options
  return entry(argc - 1, argv + 1);
}
