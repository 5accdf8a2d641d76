/*
 * Draws and titles an X11 window over the connection SDL opened, with Xlib functions found at run
 * time. Of collects the display, window, depth and function pointers in Calls, which the other
 * methods read, and tries to set up a shared-memory image beside them. Send puts changed
 * rectangles of an ordinary SDL surface on the window, or answers false so that the caller goes
 * through SDL. The display and window are borrowed, so this object has to go before SDL's window
 * does.
 */
#include "pc/sdl/x_window.h"

#include <X11/Xatom.h>
#include <dlfcn.h>

#include <optional>
#include <type_traits>

#include "pc/sdl/sdl_library.h"
#include "pc/sdl/x_calls.h"
#include "pc/sdl/x_shared_image.h"
#include "text/code_page.h"

namespace pc {

struct XWindow::Calls {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int depth = 0;
  unsigned long flushed_up_to = 0;  // NextRequest after the last flush
  decltype(&XFlush) flush = nullptr;
  decltype(&XPutImage) put_image = nullptr;
  decltype(&XInitImage) init_image = nullptr;
  decltype(&XFreeGC) free_gc = nullptr;
  decltype(&XInternAtom) intern_atom = nullptr;
  decltype(&XChangeProperty) change_property = nullptr;
};

std::unique_ptr<XWindow> XWindow::Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version from the struct to know its layout, so it is filled in before the query.
  SDL_VERSION(&info.version);
  if (!Sdl().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so no Xlib is loaded
  // here.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return nullptr;
  const auto find = [&](auto& call, const char* name) { return FindXCall(xlib, call, name); };
  auto calls = std::make_unique<Calls>();
  decltype(&XCreateGC) create_gc = nullptr;
  decltype(&XGetWindowAttributes) get_attributes = nullptr;
  const bool found = find(calls->flush, "XFlush") && find(calls->put_image, "XPutImage") &&
                     find(calls->init_image, "XInitImage") && find(calls->free_gc, "XFreeGC") &&
                     find(create_gc, "XCreateGC") && find(get_attributes, "XGetWindowAttributes") &&
                     find(calls->intern_atom, "XInternAtom") && find(calls->change_property, "XChangeProperty");
  dlclose(xlib);  // SDL keeps it loaded
  if (!found) return nullptr;
  calls->display = info.info.x11.display;
  calls->window = info.info.x11.window;
  XWindowAttributes attributes{};
  // A failed query leaves depth at 0: no shared image is tried, and Send answers false.
  if (get_attributes(calls->display, calls->window, &attributes)) calls->depth = attributes.depth;
  calls->gc = create_gc(calls->display, calls->window, 0, nullptr);
  std::unique_ptr<XWindow> x(new XWindow);
  if (calls->depth) x->shared_ = XSharedImage::Open(calls->display, calls->window, calls->gc, attributes);
  x->x_ = std::move(calls);
  return x;
}

XWindow::~XWindow() {
  // The shared image was given this GC, so it is released before the GC is freed.
  shared_.reset();
  if (x_->gc) x_->free_gc(x_->display, x_->gc);
}

bool XWindow::Send(SDL_Surface* surface, const SDL_Rect* rects, int count) {
  // A 640x400 update is 256000 pixels, under the limit of 262144, and is sent here; 1280x800 is
  // 1024000 and is left to the caller.
  constexpr long kSmallUpdatePixels = 256 * 1024;
  long pixels = 0;
  for (int i = 0; i < count; ++i) pixels += static_cast<long>(rects[i].w) * rects[i].h;
  const SDL_PixelFormat& format = *surface->format;
  if (!x_->gc || x_->depth != 24 || format.BytesPerPixel != 4 || pixels > kSmallUpdatePixels) return false;
  XImage image{};
  image.width = surface->w;
  image.height = surface->h;
  image.format = ZPixmap;
  // The image only borrows the surface's pixels and lives on the stack, so it must not go to
  // XDestroyImage, which would free them.
  image.data = static_cast<char*>(surface->pixels);
  image.byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = x_->depth;
  image.bytes_per_line = surface->pitch;
  image.bits_per_pixel = 32;
  image.red_mask = format.Rmask;
  image.green_mask = format.Gmask;
  image.blue_mask = format.Bmask;
  if (!x_->init_image(&image)) return false;
  for (int i = 0; i < count; ++i)
    x_->put_image(x_->display, x_->window, x_->gc, &image, rects[i].x, rects[i].y, rects[i].x, rects[i].y,
                  static_cast<unsigned>(rects[i].w), static_cast<unsigned>(rects[i].h));
  Flush();
  return true;
}

void XWindow::SetTitle(const std::string& utf8) {
  const auto set = [&](const char* property, Atom type, const std::string& text) {
    const Atom name = x_->intern_atom(x_->display, property, False);
    x_->change_property(x_->display, x_->window, name, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  };
  set("_NET_WM_NAME", x_->intern_atom(x_->display, "UTF8_STRING", False), utf8);
  set("WM_NAME", XA_STRING, PlainTitle(utf8));
  Flush();
}

void XWindow::DropShared() { shared_.reset(); }

// QLength counts events Xlib has already read and does not touch the socket, so a poll of the
// socket alone would miss them.
bool XWindow::EventsQueued() const { return QLength(x_->display) > 0; }

void XWindow::FlushPending() {
  // If a flush recorded 120 and one request followed, NextRequest is 121 and the buffer goes out;
  // still at 120, nothing was issued since.
  if (NextRequest(x_->display) != x_->flushed_up_to) Flush();
}

int XWindow::Socket() const { return ConnectionNumber(x_->display); }

void XWindow::Flush() {
  x_->flush(x_->display);
  x_->flushed_up_to = NextRequest(x_->display);
}

std::string PlainTitle(std::string_view utf8) {
  // The two tables pair up by index and must keep the same length and order: ł at 3 becomes l, and
  // both dashes become a hyphen.
  static constexpr std::u32string_view kMarked = U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ–—";
  static constexpr std::string_view kPlain = "acelnoszzACELNOSZZ--";
  std::string plain;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> c = text::DecodeUtf8(utf8, i);
    if (!c) {
      ++i;  // a broken byte
      plain += '?';
      continue;
    }
    const std::size_t at = kMarked.find(*c);
    if (*c < 0x80) plain += static_cast<char>(*c);
    else plain += at != std::u32string_view::npos ? kPlain[at] : '?';
  }
  return plain;
}

}  // namespace pc
