// The window's pixels under X11 in a memory segment shared with the X server (the MIT-SHM
// extension): the program draws into the segment and the server copies the rectangles that
// changed from there, instead of reading them off the socket, and without SDL's copy of the
// window (SDL's own surface is never made then). Xlib and its extension library are looked
// up where SDL loaded them, not linked.
#pragma once

#include <SDL_syswm.h>

#include <cstdint>
#include <memory>

namespace pc {

class XSharedImage {
 public:
  // Pixels of 32 bits in the window's format (depth 24, 8 bits a colour). Nothing when the
  // server cannot share memory with this program (a display on another machine, no MIT-SHM)
  // or the window's pixels have another form.
  static std::unique_ptr<XSharedImage> Open(Display* display, Window window, GC gc,
                                            const XWindowAttributes& window_attributes);
  ~XSharedImage();
  XSharedImage(const XSharedImage&) = delete;
  XSharedImage& operator=(const XSharedImage&) = delete;

  // Where each colour's 8 bits stand in a pixel.
  int RedShift() const { return red_shift_; }
  int GreenShift() const { return green_shift_; }
  int BlueShift() const { return blue_shift_; }

  // The pixels of a window of this size, rows width words apart, kept from the last call
  // while the size is the same; ready to be written (the server has read what it was asked
  // to). Null when no segment of that size could be made.
  std::uint32_t* Frame(int width, int height);
  // Asks the server to draw these rectangles of the frame into the window at the same
  // places; the requests are left for the caller to flush.
  void Put(const SDL_Rect* rects, int count);

 private:
  struct Calls;
  struct Segment;
  XSharedImage(Display* display, Window window, GC gc, const XWindowAttributes& window_attributes,
               std::unique_ptr<Calls> calls);
  void Release();

  Display* display_;
  Window window_;
  GC gc_;
  int depth_;
  unsigned long red_mask_, green_mask_, blue_mask_;
  int red_shift_ = 0, green_shift_ = 0, blue_shift_ = 0;
  std::unique_ptr<Calls> calls_;
  std::unique_ptr<Segment> segment_;
  unsigned long last_put_ = 0;  // the request number of the last put
};

}  // namespace pc
