// x_probe: what an X client sees of another program's window, timed by the X server's own
// reports (XDamage), for bench/peer_bench.sh.
//
//   x_probe start PROGRAM [ARG...]   starts PROGRAM and prints the milliseconds from its exec
//                                    to the first drawing in a window of the started process
//                                    (or its children) that shows two colours or more, then
//                                    the process id; "timeout" after 20 s
//   x_probe keys PID PAUSE KEYCODE...  gives the process's window the focus and presses each
//                                    key (X keycode; "+N" holds Shift with N) with XTest,
//                                    holds it until the server reports drawing in the window,
//                                    lets it go, then waits PAUSE milliseconds; prints
//                                    one line a key: milliseconds from the press to the drawing
//                                    ("-" when nothing was drawn within 1 s)
//   x_probe serve PID                as keys, one key a line of standard input (its keycode),
//                                    printing for each "PRESSED DRAWN": the moments of the
//                                    press and of the drawing on the monotonic clock, in ms
//                                    (DRAWN -1 when nothing was drawn within 1 s), so that a
//                                    caller can set them beside what it timed itself
//   x_probe window PID               prints the largest viewable top-level window of the
//                                    process (decimal id), or nothing
//   x_probe evict FILE...            drops the files' pages from the page cache (a cold start)
//
// The drawing is reported once the server has executed it, so the figure is what a user
// could see at the earliest; a window that draws the caret blinking also reports that, which
// the medians of many keys leave out.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

long WindowPid(Display* display, Window window) {
  static const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) == Success && data) {
    if (items == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// The process and its descendants, from /proc.
std::set<long> ProcessTree(long root) {
  std::set<long> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (long pid : std::set<long>(tree)) {
      std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
      for (long child; children >> child;) grew = tree.insert(child).second || grew;
    }
  }
  return tree;
}

// The largest viewable top-level window of the process (a program may map a small helper
// window too).
Window FindWindow(Display* display, long owner) {
  const std::set<long> tree = ProcessTree(owner);
  Window root_return, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  long best_area = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!tree.count(WindowPid(display, children[i])) || !XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    const long area = static_cast<long>(attributes.width) * attributes.height;
    if (area > best_area) best_area = area, found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// Two colours or more, on a grid over the window; read in bands from the top, so that a
// window with something in its top rows (the usual case) costs the probe little.
bool ShowsSomething(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  constexpr int kBand = 32;
  bool have_first = false;
  unsigned long first = 0;
  for (int top = 0; top < attributes.height; top += kBand) {
    const int rows = std::min(kBand, attributes.height - top);
    XImage* image = XGetImage(display, window, 0, top, attributes.width, rows, AllPlanes, ZPixmap);
    if (!image) return false;
    bool two = false;
    for (int y = 0; y < rows && !two; y += 2)
      for (int x = 0; x < attributes.width && !two; x += 2) {
        const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
        if (!have_first) have_first = true, first = pixel;
        two = pixel != first;
      }
    XDestroyImage(image);
    if (two) return true;
  }
  return false;
}

// Waits up to timeout_ms for a damage report on the window; returns the time it came, or a
// negative number.
double WaitForDamage(Display* display, int damage_event, double timeout_ms) {
  const double deadline = NowMs() + timeout_ms;
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_event + XDamageNotify) {
        const double at = NowMs();
        return at;
      }
    }
    const double left = deadline - NowMs();
    if (left <= 0) return -1;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left) + 1);
  }
}

// Takes every damage report until none has come for quiet_ms (or max_ms have passed).
void WaitUntilQuiet(Display* display, int damage_event, double quiet_ms, double max_ms) {
  const double end = NowMs() + max_ms;
  while (NowMs() < end && WaitForDamage(display, damage_event, quiet_ms) >= 0) {
  }
}

int Start(Display* display, char** argv) {
  const double start = NowMs();
  const pid_t child = fork();
  if (child == 0) {
    // Its output goes to a log (X_PROBE_LOG, else nowhere), not into this program's.
    const char* log = std::getenv("X_PROBE_LOG");
    const int out = open(log ? log : "/dev/null", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execvp(argv[0], argv);
    _exit(127);
  }
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "x_probe: the X server has no DAMAGE extension\n");
    return 2;
  }
  Window window = 0;
  while (NowMs() - start < 20000) {
    if (!window) {
      window = FindWindow(display, child);
      if (!window) {
        usleep(250);
        continue;
      }
      XDamageCreate(display, window, XDamageReportRawRectangles);
      XSync(display, False);
    }
    if (ShowsSomething(display, window)) {
      std::printf("%.1f\n%d\n", NowMs() - start, static_cast<int>(child));
      return 0;
    }
    // The next drawing, or another look in a while (a window may be replaced).
    if (WaitForDamage(display, damage_event, 50) >= 0) {
      const Window now = FindWindow(display, child);
      if (now && now != window) window = 0;
    }
  }
  std::printf("timeout\n%d\n", static_cast<int>(child));
  return 1;
}

int Keys(Display* display, long pid, double pause_ms, int count, char** keys) {
  int damage_event = 0, damage_error = 0, opcode = 0, event = 0, error = 0, major = 0, minor = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error) ||
      !XQueryExtension(display, "XTEST", &opcode, &event, &error) || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "x_probe: the X server lacks DAMAGE or XTEST\n");
    return 2;
  }
  const Window window = FindWindow(display, pid);
  if (!window) {
    std::fprintf(stderr, "x_probe: no window of process %ld\n", pid);
    return 2;
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  WaitUntilQuiet(display, damage_event, 150, 2000);
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  for (int i = 0; i < count; ++i) {
    const bool shifted = keys[i][0] == '+';
    const auto code = static_cast<KeyCode>(std::atoi(keys[i] + (shifted ? 1 : 0)));
    if (shifted) {
      XTestFakeKeyEvent(display, shift, True, CurrentTime);
      XFlush(display);
      WaitUntilQuiet(display, damage_event, 40, 500);
    }
    // The damage reports left over from before (a blink) do not count.
    while (XPending(display)) {
      XEvent stale;
      XNextEvent(display, &stale);
    }
    const double pressed = NowMs();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    const double drawn = WaitForDamage(display, damage_event, 1000);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XFlush(display);
    if (drawn >= 0)
      std::printf("%.3f\n", drawn - pressed);
    else
      std::printf("-\n");
    std::fflush(stdout);
    // What the key and its release started (a click's end, a flash) is over before the next.
    const double next = NowMs() + pause_ms;
    while (NowMs() < next) WaitForDamage(display, damage_event, next - NowMs());
  }
  return 0;
}

int Serve(Display* display, long pid) {
  int damage_event = 0, damage_error = 0, event = 0, error = 0, major = 0, minor = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error) ||
      !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "x_probe: the X server lacks DAMAGE or XTEST\n");
    return 2;
  }
  const Window window = FindWindow(display, pid);
  if (!window) {
    std::fprintf(stderr, "x_probe: no window of process %ld\n", pid);
    return 2;
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  WaitUntilQuiet(display, damage_event, 150, 2000);
  std::printf("ready\n");
  std::fflush(stdout);
  char line[32];
  while (std::fgets(line, sizeof line, stdin)) {
    const auto code = static_cast<KeyCode>(std::atoi(line));
    while (XPending(display)) {
      XEvent stale;
      XNextEvent(display, &stale);
    }
    const double pressed = NowMs();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    const double drawn = WaitForDamage(display, damage_event, 1000);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    std::printf("%.3f %.3f\n", pressed, drawn);
    std::fflush(stdout);
  }
  return 0;
}

int Evict(int count, char** files) {
  for (int i = 0; i < count; ++i) {
    const int fd = open(files[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "evict") == 0) return Evict(argc - 2, argv + 2);
  const bool start = argc >= 3 && std::strcmp(argv[1], "start") == 0;
  const bool keys = argc >= 5 && std::strcmp(argv[1], "keys") == 0;
  const bool window = argc == 3 && std::strcmp(argv[1], "window") == 0;
  const bool serve = argc == 3 && std::strcmp(argv[1], "serve") == 0;
  if (!start && !keys && !window && !serve) {
    std::fprintf(stderr, "usage: x_probe start PROGRAM [ARG...] | keys PID PAUSE_MS KEYCODE... | serve PID | window PID | evict FILE...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x_probe: no X display\n");
    return 2;
  }
  XSetErrorHandler(&IgnoreErrors);  // windows may go away between two calls
  if (start) return Start(display, argv + 2);
  if (serve) return Serve(display, std::atol(argv[2]));
  if (window) {
    if (const Window found = FindWindow(display, std::atol(argv[2]))) std::printf("%lu\n", found);
    return 0;
  }
  return Keys(display, std::atol(argv[2]), std::atof(argv[3]), argc - 4, argv + 4);
}
