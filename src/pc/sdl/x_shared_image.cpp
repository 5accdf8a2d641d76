#include "pc/sdl/x_shared_image.h"

#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <type_traits>

#include "pc/sdl/x_calls.h"

namespace pc {

struct XSharedImage::Calls {
  decltype(&XSync) sync = nullptr;
  decltype(&XSetErrorHandler) set_error_handler = nullptr;
  decltype(&XInitImage) init_image = nullptr;
  decltype(&XShmQueryExtension) query = nullptr;
  decltype(&XShmAttach) attach = nullptr;
  decltype(&XShmDetach) detach = nullptr;
  decltype(&XShmPutImage) put = nullptr;
};

struct XSharedImage::Segment {
  XShmSegmentInfo info{};
  XImage image{};
};

namespace {

// Set by the error handler while a segment is being attached.
bool attach_failed = false;
int OnAttachError(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

// The place of a colour's 8 bits, or -1 when the mask is not 8 bits in a row.
int ShiftOf(unsigned long mask) {
  if (mask == 0) return -1;
  const int shift = std::countr_zero(mask);
  return mask >> shift == 0xFF && shift <= 24 ? shift : -1;
}

}  // namespace

std::unique_ptr<XSharedImage> XSharedImage::Open(Display* display, Window window, GC gc,
                                                 const XWindowAttributes& window_attributes) {
  const Visual* visual = window_attributes.visual;
  if (!display || !gc || !visual || window_attributes.depth != 24 || ShiftOf(visual->red_mask) < 0 ||
      ShiftOf(visual->green_mask) < 0 || ShiftOf(visual->blue_mask) < 0)
    return nullptr;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  void* xext = dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xext) xext = dlopen("libXext.so.6", RTLD_LAZY);
  auto calls = std::make_unique<Calls>();
  const auto find = [](void* library, auto& call, const char* name) { return FindXCall(library, call, name); };
  const bool found = xlib && xext && find(xlib, calls->sync, "XSync") &&
                     find(xlib, calls->set_error_handler, "XSetErrorHandler") &&
                     find(xlib, calls->init_image, "XInitImage") &&
                     find(xext, calls->query, "XShmQueryExtension") &&
                     find(xext, calls->attach, "XShmAttach") && find(xext, calls->detach, "XShmDetach") &&
                     find(xext, calls->put, "XShmPutImage");
  // The libraries stay loaded: SDL holds them, or the calls found in them are kept.
  if (!found || !calls->query(display)) return nullptr;
  return std::unique_ptr<XSharedImage>(
      new XSharedImage(display, window, gc, window_attributes, std::move(calls)));
}

XSharedImage::XSharedImage(Display* display, Window window, GC gc, const XWindowAttributes& window_attributes,
                           std::unique_ptr<Calls> calls)
    : display_(display),
      window_(window),
      gc_(gc),
      depth_(window_attributes.depth),
      red_mask_(window_attributes.visual->red_mask),
      green_mask_(window_attributes.visual->green_mask),
      blue_mask_(window_attributes.visual->blue_mask),
      red_shift_(ShiftOf(red_mask_)),
      green_shift_(ShiftOf(green_mask_)),
      blue_shift_(ShiftOf(blue_mask_)),
      calls_(std::move(calls)) {}

XSharedImage::~XSharedImage() { Release(); }

void XSharedImage::Release() {
  if (!segment_) return;
  calls_->detach(display_, &segment_->info);
  // The server lets go of the segment before it goes from this side.
  calls_->sync(display_, False);
  shmdt(segment_->info.shmaddr);
  segment_.reset();
}

std::uint32_t* XSharedImage::Frame(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (segment_ && segment_->image.width == width && segment_->image.height == height) {
    // The server has read what the last put asked for once it has answered a later request
    // (as a rule it has, when the key that leads to this drawing came in); else wait for it.
    if (last_put_ != 0 && LastKnownRequestProcessed(display_) < last_put_) calls_->sync(display_, False);
    return reinterpret_cast<std::uint32_t*>(segment_->info.shmaddr);
  }
  Release();
  auto segment = std::make_unique<Segment>();
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->info.shmid < 0) return nullptr;
  segment->info.shmaddr = static_cast<char*>(shmat(segment->info.shmid, nullptr, 0));
  if (segment->info.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  segment->info.readOnly = True;
  // A server on another machine refuses the segment; that comes back as an error.
  attach_failed = false;
  const auto previous = calls_->set_error_handler(OnAttachError);
  const bool attached = calls_->attach(display_, &segment->info);
  calls_->sync(display_, False);
  calls_->set_error_handler(previous);
  // Gone once both sides have let go of it, however the program ends.
  shmctl(segment->info.shmid, IPC_RMID, nullptr);
  XImage& image = segment->image;
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  image.data = segment->info.shmaddr;
  image.byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = depth_;
  image.bytes_per_line = width * 4;
  image.bits_per_pixel = 32;
  image.red_mask = red_mask_;
  image.green_mask = green_mask_;
  image.blue_mask = blue_mask_;
  image.obdata = reinterpret_cast<char*>(&segment->info);
  if (!attached || attach_failed || !calls_->init_image(&image)) {
    if (attached && !attach_failed) {
      calls_->detach(display_, &segment->info);
      calls_->sync(display_, False);
    }
    shmdt(segment->info.shmaddr);
    return nullptr;
  }
  segment_ = std::move(segment);
  last_put_ = 0;
  return reinterpret_cast<std::uint32_t*>(segment_->info.shmaddr);
}

void XSharedImage::Put(const SDL_Rect* rects, int count) {
  if (!segment_ || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    calls_->put(display_, window_, gc_, &segment_->image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                static_cast<unsigned>(r.h), False);
  }
  last_put_ = NextRequest(display_) - 1;
}

}  // namespace pc
