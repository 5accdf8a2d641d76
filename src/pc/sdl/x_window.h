// The window's own way to the X server under SDL's X11 driver: the Xlib calls that SDL's
// driver has loaded, looked up (not linked, so that the program needs no X library where SDL
// uses another video driver), on SDL's connection and window.
// - Small updates (a key's cells, the cursor's blink) go as pixels in the request, which
//   needs no wait for the server; SDL's shared-memory update waits for the server's answer
//   each time, so that a blink would wake the program twice.
// - The wait for input polls the connection (SDL's event pump runs only when something came).
// - The title goes into both properties a window manager may show.
// - Where the server can share memory with the program, the window's pixels live in a
//   segment shared with it (x_shared_image.h) and SDL's surface is not used.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>

namespace pc {

class XSharedImage;

class XWindow {
 public:
  // The X side of an SDL window, or nullptr when it has none (another video driver, or the
  // calls are not there).
  static std::unique_ptr<XWindow> Of(SDL_Window* window);
  ~XWindow();
  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  // Sends the rectangles of the window's surface; false when they are better sent through SDL
  // (a large update, a surface of another form).
  bool Send(SDL_Surface* surface, const SDL_Rect* rects, int count);
  // _NET_WM_NAME the UTF-8 title, WM_NAME its plain form (PlainTitle). SDL's X11 driver
  // writes WM_NAME as the locale's bytes (UTF-8 typed STRING, which a window manager shows
  // garbled) and may leave _NET_WM_NAME as it was.
  void SetTitle(const std::string& utf8);
  // Are events waiting in Xlib's queue (read along with a reply)?
  bool EventsQueued() const;
  // Sends the requests SDL left in Xlib's buffer (a flush reads the socket too: only when
  // there are some).
  void FlushPending();
  // The connection's socket, for a poll.
  int Socket() const;
  // The window's pixels shared with the server, or null (none could be shared).
  XSharedImage* Shared() { return shared_.get(); }
  // No more sharing: the window's pixels go through SDL's surface from now on.
  void DropShared();

  struct Calls;

 private:
  XWindow() = default;
  void Flush();

  std::unique_ptr<Calls> x_;
  std::unique_ptr<XSharedImage> shared_;
};

// A title as a plain STRING property can hold it: the Polish letters without their marks, a
// dash as '-', anything else beyond ASCII as '?'.
std::string PlainTitle(std::string_view utf8);

}  // namespace pc
