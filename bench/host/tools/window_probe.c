/* Loaded with LD_PRELOAD into an SDL program for measuring it.

   Times each SDL_RenderPresent (or, for a window drawn through its own
   surface, each update of it) and, at exit, writes one line per present to
   $ZQ_PRESENT_LOG: the moment it began and how long it took, in
   microseconds of the monotonic clock. The same probe in zq and in the
   reference program measures both alike.

   With $ZQ_KEY_LOG set, writes there at exit the moment (as above) at
   which each key press reached the program from SDL, one a line.

   With $ZQ_PACE_AUDIO_US set, paces SDL's disk audio driver: its thread's
   sleeps end on a fixed schedule of that many microseconds a buffer, so the
   file's clock runs with real time instead of a few per cent fast. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { most = 1 << 20 };
static long long begins[most];
static long long lengths[most];
static int count;

static long long nowUs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static long long keyTimes[most];
static int keyCount;

static void writeLog(void) {
  const char* name = getenv("ZQ_PRESENT_LOG");
  FILE* f = name != NULL ? fopen(name, "w") : NULL;
  if (f != NULL) {
    for (int i = 0; i < count; ++i) fprintf(f, "%lld %lld\n", begins[i], lengths[i]);
    fclose(f);
  }
  name = getenv("ZQ_KEY_LOG");
  f = name != NULL ? fopen(name, "w") : NULL;
  if (f != NULL) {
    for (int i = 0; i < keyCount; ++i) fprintf(f, "%lld\n", keyTimes[i]);
    fclose(f);
  }
}

static void registerLog(void) {
  static int registered = 0;
  if (!registered) {
    registered = 1;
    atexit(writeLog);
  }
}

/* An SDL_Event begins with its type; a key press is SDL_KEYDOWN. */
enum { sdlKeyDown = 0x300 };

static void noteEvent(int got, const void* event) {
  registerLog();
  if (got == 1 && event != NULL && *(const unsigned*)event == sdlKeyDown && keyCount < most) {
    keyTimes[keyCount++] = nowUs();
  }
}

int SDL_PollEvent(void* event) {
  static int (*real)(void*) = NULL;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_PollEvent");
  int got = real(event);
  noteEvent(got, event);
  return got;
}

int SDL_WaitEventTimeout(void* event, int timeout) {
  static int (*real)(void*, int) = NULL;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_WaitEventTimeout");
  int got = real(event, timeout);
  noteEvent(got, event);
  return got;
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*) = NULL;
  if (real == NULL) {
    *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    registerLog();
  }
  long long start = nowUs();
  real(renderer);
  if (count < most) {
    begins[count] = start;
    lengths[count] = nowUs() - start;
    ++count;
  }
}

/* A window drawn through its own surface: a present runs from the program
   taking the surface to its update reaching the display. */
static long long surfaceTaken;

void* SDL_GetWindowSurface(void* window) {
  static void* (*real)(void*) = NULL;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GetWindowSurface");
  surfaceTaken = nowUs();
  return real(window);
}

static void noteSurfacePresent(void) {
  registerLog();
  if (count < most) {
    begins[count] = surfaceTaken;
    lengths[count] = nowUs() - surfaceTaken;
    ++count;
  }
}

int SDL_UpdateWindowSurface(void* window) {
  static int (*real)(void*) = NULL;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  int result = real(window);
  noteSurfacePresent();
  return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int n) {
  static int (*real)(void*, const void*, int) = NULL;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  int result = real(window, rects, n);
  noteSurfacePresent();
  return result;
}

int nanosleep(const struct timespec* wanted, struct timespec* left) {
  static int (*real)(const struct timespec*, struct timespec*) = NULL;
  static __thread double nextNs = 0;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "nanosleep");
  const char* pace = getenv("ZQ_PACE_AUDIO_US");
  char name[16] = "";
  if (pace == NULL || pthread_getname_np(pthread_self(), name, sizeof name) != 0 ||
      strncmp(name, "SDLAudio", 8) != 0) {
    return real(wanted, left);
  }
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (nextNs == 0) nextNs = (double)now.tv_sec * 1e9 + (double)now.tv_nsec;
  nextNs += atof(pace) * 1000;
  struct timespec until = {(time_t)(nextNs / 1e9),
                           (long)(nextNs - (double)(time_t)(nextNs / 1e9) * 1e9)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL);
  return 0;
}
