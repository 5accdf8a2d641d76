// How fast the window answers a key during a lesson, and what a lesson costs while it waits.
//
// Runs a keyboard-only exercise in the real window (under any X server, e.g. Xvfb) while a
// second thread plays the learner: it puts each key press into SDL's event queue and waits
// for the first frame presented that shows the next key lit. Reported: the latency from the
// key event to that frame (median, 90th percentile, worst), and the CPU time the process
// used while the exercise waited for a key for a few seconds, as a share of one core.
//
//   SDL_AUDIODRIVER=dummy xvfb-run -a build/tasto-bench-lesson-keys [KEYS]   (2..250, 200 unless given)
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "input/keyboard_hook.h"
#include "keyboard/key_picture.h"
#include "lessons/exercise.h"
#include "pc/sdl/sdl_machine.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

struct HomeKey {
  char character;
  SDL_Scancode scancode;
  int label_column;  // a cell of the key's label, on row 7
};
constexpr HomeKey kHomeKeys[] = {
    {'a', SDL_SCANCODE_A, 9},  {'s', SDL_SCANCODE_S, 15}, {'d', SDL_SCANCODE_D, 21},
    {'f', SDL_SCANCODE_F, 27}, {'j', SDL_SCANCODE_J, 45}, {'k', SDL_SCANCODE_K, 51},
    {'l', SDL_SCANCODE_L, 57}, {';', SDL_SCANCODE_SEMICOLON, 63},
};
constexpr int kLabelRow = 7;

// Shared between the program's thread (which presents) and the learner's thread.
std::mutex mutex;
std::condition_variable presented;
std::atomic<int> awaited_key{-1};  // index into kHomeKeys of the key that must show lit
Clock::time_point lit_frame_at;
bool lit_frame_seen = false;

// Called on the program's thread after each update went to the window.
void OnPresent() {
  const int key = awaited_key.load();
  if (key < 0) return;
  const pc::Cell& cell = tasto::TheMachine().Screen().At(kHomeKeys[key].label_column, kLabelRow);
  if (cell.attr != tasto::TheRun().settings[tasto::ScreenElement::KolorKlawiszaKtoryNalezyNacisnac].Attribute()) return;
  std::lock_guard lock(mutex);
  lit_frame_at = Clock::now();
  lit_frame_seen = true;
  presented.notify_all();
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The learner's own X connection, which wakes the window's wait (it polls its X
// connection, not SDL's queue) with an event of no meaning after each key it pushes.
Display* learner_display = nullptr;
Window program_window = 0;

void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
  if (!learner_display) return;
  XEvent wake{};
  wake.xclient.type = ClientMessage;
  wake.xclient.window = program_window;
  wake.xclient.message_type = XInternAtom(learner_display, "TASTO_BENCH_WAKE", False);
  wake.xclient.format = 32;
  XSendEvent(learner_display, program_window, False, NoEventMask, &wake);
  XFlush(learner_display);
}

}  // namespace

// The window's updates (the whole frame, or the rectangles that changed), observed on their
// way to SDL or to Xlib.
extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  using Update = int (*)(SDL_Window*);
  static const Update real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
  const int result = real(window);
  OnPresent();
  return result;
}
// Small updates go to the X server as images, without SDL.
extern "C" int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int src_x, int src_y, int dest_x,
                         int dest_y, unsigned width, unsigned height) {
  using Put = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
  static const Put real = reinterpret_cast<Put>(dlsym(RTLD_NEXT, "XPutImage"));
  const int result = real(display, drawable, gc, image, src_x, src_y, dest_x, dest_y, width, height);
  OnPresent();
  return result;
}
// And through a shared memory segment where the server can take them from there.
extern "C" Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int src_x, int src_y,
                             int dest_x, int dest_y, unsigned width, unsigned height, Bool send_event) {
  using Put = Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
  static const Put real = reinterpret_cast<Put>(dlsym(RTLD_NEXT, "XShmPutImage"));
  const Bool result =
      real(display, drawable, gc, image, src_x, src_y, dest_x, dest_y, width, height, send_event);
  OnPresent();
  return result;
}
extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  using Update = int (*)(SDL_Window*, const SDL_Rect*, int);
  static const Update real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  const int result = real(window, rects, count);
  OnPresent();
  return result;
}

int main(int argc, char** argv) {
  // An exercise takes at most 250 characters.
  const int keys = argc > 1 ? std::clamp(std::atoi(argv[1]), 2, 250) : 200;
  std::string text;
  std::vector<int> order;
  for (int i = 0; i < keys; ++i) {
    // a s d f j k l ; over and over: never the same key twice in a row.
    order.push_back(i % 8);
    text += kHomeKeys[i % 8].character;
  }

  pc::SdlMachine machine({.program_path = "/tmp/tastopisarz-bench", .title = "tasto-bench"});
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(SDL_GetWindowFromID(1), &info) && info.subsystem == SDL_SYSWM_X11) {
    learner_display = XOpenDisplay(nullptr);
    program_window = info.info.x11.window;
  }
  tasto::RunScope run(machine);
  tasto::PrepareFrame();
  tasto::InstallKeyboardHook();
  tasto::DrawFrame(true);
  tasto::DrawKeyboard();
  // The key that started the run has been let go.
  run.State().modifierState.LastScanCode = 57 + 128;

  std::vector<double> latencies_ms;
  double idle_cpu_share = 0;
  std::thread learner([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpu_before = CpuSeconds();
    const auto wall_before = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    idle_cpu_share = (CpuSeconds() - cpu_before) /
                     std::chrono::duration<double>(Clock::now() - wall_before).count();
    for (int i = 0; i < keys; ++i) {
      const bool measured = i + 1 < keys;
      {
        std::lock_guard lock(mutex);
        lit_frame_seen = false;
      }
      awaited_key = measured ? order[i + 1] : -1;
      const auto pushed_at = Clock::now();
      PushKey(kHomeKeys[order[i]].scancode, true);
      if (measured) {
        std::unique_lock lock(mutex);
        if (presented.wait_for(lock, std::chrono::seconds(2), [] { return lit_frame_seen; }))
          latencies_ms.push_back(std::chrono::duration<double, std::milli>(lit_frame_at - pushed_at).count());
      }
      awaited_key = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      PushKey(kHomeKeys[order[i]].scancode, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  });

  std::uint16_t errors = 0;
  bool aborted = false;
  tasto::RunExercise(text, tasto::ExerciseMode::KeyboardOnly, errors, aborted);
  learner.join();

  std::sort(latencies_ms.begin(), latencies_ms.end());
  if (latencies_ms.empty()) {
    std::fprintf(stderr, "no frame showed the next key lit\n");
    return 1;
  }
  const auto at = [&](double q) { return latencies_ms[static_cast<std::size_t>(q * (latencies_ms.size() - 1))]; };
  std::printf("keys typed: %d, errors: %u, frames measured: %zu\n", keys, errors, latencies_ms.size());
  std::printf("key event to frame with the next key lit: median %.2f ms, 90%% %.2f ms, worst %.2f ms\n", at(0.5),
              at(0.9), latencies_ms.back());
  std::printf("CPU while the lesson waits for a key: %.2f %% of one core\n", idle_cpu_share * 100);
  return errors == 0 && latencies_ms.size() + 1 == static_cast<std::size_t>(keys) ? 0 : 1;
}
