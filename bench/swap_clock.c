// Preloaded into the window host by bench/window_fps.sh: stamps every buffer swap, so the
// frame rate is what reached the display, and opens the window at the size asked for.
//   SWAP_CLOCK_OUT=path     one line a swap: CLOCK_REALTIME in nanoseconds
//   SWAP_CLOCK_SIZE=WxH     the window's size, whatever the game asks for
//   SWAP_CLOCK_UNLIMITED=1  no frame limiter: swap interval 0 and no sleeping in SDL_Delay
//   SWAP_CLOCK_LIT=N        the first N swaps also say how much of the picture is lit: a second
//                           column, the per mille of pixels brighter than black (read back
//                           before the swap; the stamp leaves out the read-back's own time)
//   SWAP_CLOCK_WATCH=path   a third column: the size of that file at the swap (a dump file
//                           written before each swap tells which frame the swap showed)
//   SWAP_CLOCK_MAPPED=1     a line "map NS" when the window is shown (made visible, or shown later)
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

static FILE* out;
static int width, height, unlimited = -1, litSwaps;
static const char* watch;

static long long nowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Per mille of the back buffer's pixels that are not black (any channel above 8).
static int litPerMille(SDL_Window* window) {
  typedef void (*ReadPixels)(int, int, int, int, unsigned, unsigned, void*);
  static ReadPixels readPixels;
  if (!readPixels) readPixels = (ReadPixels)SDL_GL_GetProcAddress("glReadPixels");
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  if (!readPixels || w <= 0 || h <= 0) return -1;
  unsigned char* px = malloc((size_t)w * h * 4);
  if (!px) return -1;
  readPixels(0, 0, w, h, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, px);
  long lit = 0;
  for (long i = 0; i < (long)w * h; ++i)
    if (px[i * 4] > 8 || px[i * 4 + 1] > 8 || px[i * 4 + 2] > 8) ++lit;
  free(px);
  return (int)(lit * 1000 / ((long)w * h));
}

static void settings(void) {
  if (unlimited >= 0) return;
  const char* u = getenv("SWAP_CLOCK_UNLIMITED");
  unlimited = u && atoi(u) != 0;
  const char* s = getenv("SWAP_CLOCK_SIZE");
  if (!s || sscanf(s, "%dx%d", &width, &height) != 2) width = height = 0;
  const char* path = getenv("SWAP_CLOCK_OUT");
  if (path) out = fopen(path, "w");
  const char* lit = getenv("SWAP_CLOCK_LIT");
  litSwaps = lit ? atoi(lit) : 0;
  watch = getenv("SWAP_CLOCK_WATCH");
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  settings();
  int lit = -1;
  long long readBack = 0;  // the read-back's own time, taken off the stamp
  if (litSwaps > 0) {
    --litSwaps;
    readBack = nowNs();
    lit = litPerMille(window);
    readBack = nowNs() - readBack;
  }
  real(window);
  if (out) {
    fprintf(out, "%lld", nowNs() - readBack);
    if (lit >= 0 || watch) fprintf(out, " %d", lit);
    if (watch) {
      struct stat st;
      fprintf(out, " %lld", stat(watch, &st) == 0 ? (long long)st.st_size : -1LL);
    }
    fputc('\n', out);
    fflush(out);
  }
}

void SDL_ShowWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_ShowWindow");
  settings();
  real(window);
  if (out && getenv("SWAP_CLOCK_MAPPED")) {
    fprintf(out, "map %lld\n", nowNs());
    fflush(out);
  }
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  static SDL_Window* (*real)(const char*, int, int, int, int, Uint32);
  if (!real) real = (SDL_Window * (*)(const char*, int, int, int, int, Uint32)) dlsym(RTLD_NEXT, "SDL_CreateWindow");
  settings();
  if (width > 0) w = width, h = height;
  SDL_Window* window = real(title, x, y, w, h, flags);
  if (window && out && !(flags & SDL_WINDOW_HIDDEN) && getenv("SWAP_CLOCK_MAPPED")) {
    fprintf(out, "map %lld\n", nowNs());  // shown as it is made
    fflush(out);
  }
  return window;
}

void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
  static void (*real)(SDL_Window*, int, int);
  if (!real) real = (void (*)(SDL_Window*, int, int))dlsym(RTLD_NEXT, "SDL_SetWindowSize");
  settings();
  if (width > 0) w = width, h = height;
  real(window, w, h);
}

int SDL_GL_SetSwapInterval(int interval) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "SDL_GL_SetSwapInterval");
  settings();
  return real(unlimited ? 0 : interval);
}

void SDL_Delay(Uint32 ms) {
  static void (*real)(Uint32);
  if (!real) real = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
  settings();
  if (!unlimited) real(ms);
}
