// first_frame PROGRAM [ARG...]: starts PROGRAM and prints the milliseconds from its exec to
// the first moment its window (a top-level window named "Tastopisarz" that the started
// process owns) shows a dot that is not black, which is the first picture the program presents. Polls the X server every
// half millisecond; prints "timeout" after 10 s. The program is left running; its process
// id goes to the second line of output.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// The process that owns a window, as the toolkit tells the window manager.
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

Window FindWindow(Display* display, pid_t owner) {
  Window root_return, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      XWindowAttributes attributes;
      if (std::strcmp(name, "Tastopisarz") == 0 && WindowPid(display, children[i]) == owner &&
          XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

bool ShowsSomething(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  // The top rows hold the first text row, which the program writes before anything else.
  const int rows = attributes.height < 64 ? attributes.height : 64;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, rows, AllPlanes, ZPixmap);
  if (!image) return false;
  bool lit = false;
  for (int y = 0; y < rows && !lit; ++y)
    for (int x = 0; x < attributes.width && !lit; ++x) lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(image);
  return lit;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

int Colour(Display* display, pid_t owner, int x, int y) {
  const Window window = FindWindow(display, owner);
  if (!window) {
    std::fprintf(stderr, "window_probe: no window of process %d\n", static_cast<int>(owner));
    return 1;
  }
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 1;
  std::printf("%06lx\n", XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool start_command = argc >= 3 && std::strcmp(argv[1], "start") == 0;
  const bool colour_command = argc == 5 && std::strcmp(argv[1], "colour") == 0;
  if (!start_command && !colour_command) {
    std::fprintf(stderr, "usage: window_probe start PROGRAM [ARG...] | window_probe colour PID X Y\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_probe: no X display\n");
    return 2;
  }
  XSetErrorHandler(&IgnoreErrors);  // the window may go away between two calls
  if (colour_command) return Colour(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  const double start = NowMs();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  Window window = 0;
  while (NowMs() - start < 10000) {
    if (!window) window = FindWindow(display, child);
    if (window && ShowsSomething(display, window)) {
      std::printf("%.1f\n%d\n", NowMs() - start, static_cast<int>(child));
      return 0;
    }
    usleep(500);
  }
  std::printf("timeout\n%d\n", static_cast<int>(child));
  return 1;
}
