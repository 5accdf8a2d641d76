#include "pc/sdl/sdl_machine.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string_view>

#include "pc/sdl/sdl_keys.h"
#include "pc/sdl/sdl_library.h"
#include "pc/sdl/x_shared_image.h"
#include "text/messages.h"

namespace pc {
namespace {

// The largest whole factor at which the window, with room for its frame, fits the desktop.
int StartScale() {
  SDL_Rect usable;
  if (Sdl().GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int by_width = usable.w * 9 / 10 / kDisplayWidth;
  const int by_height = usable.h * 9 / 10 / kDisplayHeight;
  return std::max(1, std::min(by_width, by_height));
}
}  // namespace

SdlMachine::SdlMachine(Options options)
    : program_path_(std::move(options.program_path)),
      title_(options.title),
      start_(std::chrono::steady_clock::now()),
      dots_(kDisplayDots, 0),
      keys_([this](std::uint8_t byte) { DeliverScanByte(byte); }),
      speaker_(start_) {
  Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Keys are read by physical key and no text is ever composed, yet Xlib's input method
  // would parse the locale's compose table (thousands of lines, half of SDL's start-up
  // under X11) when SDL opens it. An empty table is all the window needs.
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  if (Sdl().Init(SDL_INIT_VIDEO) != 0) {
    const std::string reason = Sdl().GetError();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      throw NoDisplay("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    throw std::runtime_error(text::Tr("cannot start SDL video: %s", {reason}));
  }
  // Without a display SDL falls back to drivers that draw into memory: the program would
  // run where nobody can see or end it.
  const std::string driver = Sdl().GetCurrentVideoDriver();
  if (!options.allow_headless && (driver == "offscreen" || driver == "dummy")) {
    Sdl().Quit();
    throw NoDisplay("no display found (SDL video driver \"" + driver + "\")");
  }
  // SIGINT and SIGTERM (a session that ends, kill) close the window as its close button does.
  signals_ = std::make_unique<SignalPipe>(std::initializer_list<int>{SIGINT, SIGTERM});
  // The window surface is written dot by dot and copied to the screen as it is. X11 has a
  // surface of its own; letting SDL put a 3D renderer behind it would cost start-up time and
  // tens of megabytes for nothing. Other video drivers may have no surface but the renderer.
  if (driver == "x11") Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const int scale = StartScale();
  window_ = Sdl().CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kDisplayWidth * scale, kDisplayHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!window_) {
    const std::string reason = Sdl().GetError();
    signals_.reset();
    Sdl().Quit();
    throw std::runtime_error(text::Tr("cannot open the window: %s", {reason}));
  }
  Sdl().SetWindowMinimumSize(window_, kDisplayWidth, kDisplayHeight);
  // Only keys and the window's own events matter; the rest would wake the wait for nothing.
  Sdl().StopTextInput();
  for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                            SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_FINGERDOWN, SDL_FINGERUP,
                            SDL_FINGERMOTION, SDL_KEYMAPCHANGED})
    Sdl().EventState(type, SDL_IGNORE);
  x_ = XWindow::Of(window_);
}

SdlMachine::~SdlMachine() {
  speaker_.Close();
  Sdl().FreeSurface(staging_);
  x_.reset();
  Sdl().DestroyWindow(window_);
  signals_.reset();
  Sdl().Quit();
}

void SdlMachine::SetTitle(const std::string& title) {
  Sdl().SetWindowTitle(window_, title.c_str());
  if (x_) x_->SetTitle(title);
}

void SdlMachine::SendToWindow(SDL_Surface* surface, const SDL_Rect* rects, int count) {
  if (!x_ || !x_->Send(surface, rects, count)) Sdl().UpdateWindowSurfaceRects(window_, rects, count);
}

bool SdlMachine::InputReady(int timeout_ms) {
  if (!x_) {
    // Other video drivers: SDL's own wait, then a look at the signal pipe (so the wait
    // ends now and then to look).
    constexpr int kSignalLookMs = 250;
    const bool event =
        timeout_ms == 0 ||
        Sdl().WaitEventTimeout(nullptr, timeout_ms < 0 ? kSignalLookMs : std::min(timeout_ms, kSignalLookMs));
    pollfd signal{signals_->ReadEnd(), POLLIN, 0};
    return event || poll(&signal, 1, 0) > 0;
  }
  // Under X11 the wait is a poll of the connection: SDL's event pump reads the socket a
  // dozen times each call, mostly to find it empty, so it runs only when input has come.
  // Events may already wait in SDL's queue (pushed, or made by a window call) or in Xlib's
  // (read along with a reply).
  if (Sdl().HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x_->EventsQueued()) return true;
  // Requests SDL left in Xlib's buffer go out before the wait.
  x_->FlushPending();
  pollfd ready[2] = {{x_->Socket(), POLLIN, 0}, {signals_->ReadEnd(), POLLIN, 0}};
  return poll(ready, 2, timeout_ms) != 0;  // an interrupted wait too
}

std::uint64_t SdlMachine::ClockMs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
          .count());
}

bool SdlMachine::SendKey(SDL_Scancode scancode, bool release) {
  const std::optional<KeyName> key = PcKeyOf(scancode);
  if (!key) return false;
  if (release) return keys_.Release(*key);
  keys_.Press(*key);
  return true;
}

void SdlMachine::ToggleFullScreen() {
  const bool full = Sdl().GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  Sdl().SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  surface_stale_ = true;
}

bool SdlMachine::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      close_.Ask();
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode scancode = event.key.keysym.scancode;
      if (scancode == SDL_SCANCODE_F11) {
        if (event.type == SDL_KEYDOWN && !event.key.repeat) ToggleFullScreen();
        return false;
      }
      // A typematic repeat is the make code again, as the PC keyboard sends it.
      return SendKey(scancode, event.type == SDL_KEYUP);
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          close_.Ask();
          return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return keys_.ReleaseAll();
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          surface_stale_ = true;
          return false;
        default:
          return false;
      }
    default:
      return false;
  }
}

bool SdlMachine::PumpInput() {
  bool delivered = false;
  if (InputReady(0)) {
    Sdl().PumpEvents();
    SDL_Event event;
    while (Sdl().PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
      delivered = HandleEvent(event) || delivered;
    if (!signals_->Take().empty()) close_.Ask();
  }
  Present(true);
  if (close_.TakeForDelivery()) RequestClose();
  return delivered;
}

void SdlMachine::Sleep(std::uint64_t deadline_ms) {
  for (;;) {
    Present(false);
    std::uint64_t now = ClockMs();
    if (now >= deadline_ms) return;
    // The picture is up and the program waits: the sound device may open or close now (the
    // program may look again once it has gone: it may wait for that).
    if (speaker_.CloseWhenDue()) return;
    speaker_.InWait(deadline_ms == kNoDeadline ? kNoDeadline : deadline_ms - now);
    now = ClockMs();
    if (now >= deadline_ms) return;
    const bool blinks = shown_.BlinkShows(Screen(), CharacterGenerator());
    if (InputReady(PollTimeoutMs(now, WakeMs(now, deadline_ms, blinks, speaker_.MsUntilDue())))) return;
    if (speaker_.CloseWhenDue()) return;
  }
}

void SdlMachine::Present(bool throttled) {
  const TextScreen& screen = Screen();
  const Font& font = CharacterGenerator();
  const std::uint64_t now = ClockMs();
  const BlinkPhase phase = BlinkPhaseAt(now);
  if (!surface_stale_ && !shown_.MayHaveChanged(screen, font, phase)) return;
  if (!policy_.Due(now, throttled)) return;
  if (x_ && x_->Shared() && PresentShared(phase, now)) return;

  SDL_Surface* surface = Sdl().GetWindowSurface(window_);
  if (!surface) return;
  // The pixels are written as 32-bit words with 8-bit channels: straight into the surface
  // when it has that form (X11 surfaces do), else into a copy of that form blitted over.
  const SDL_PixelFormat& format = *surface->format;
  const bool direct = format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0;
  if (!scaler_ || scaler_->AreaWidth() != surface->w || scaler_->AreaHeight() != surface->h) {
    scaler_ = std::make_unique<PictureScaler>(
        surface->w, surface->h,
        direct ? PictureScaler::Format{format.Rshift, format.Gshift, format.Bshift} : PictureScaler::Format{16, 8, 0});
    surface_stale_ = true;
  }
  SDL_Surface* target = surface;
  if (!direct) {
    if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
      Sdl().FreeSurface(staging_);
      staging_ = Sdl().CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (!staging_) return;
    }
    target = staging_;
  }
  if (surface_stale_) shown_.Invalidate();
  const std::span<const CellRect> cells = shown_.Update(screen, font, phase, dots_);
  policy_.Presented(now);

  // Only the pixels of the cells that changed go to the surface and on to the screen.
  SDL_Rect rects[ShownScreen::kMaxRects];
  if (SDL_MUSTLOCK(target) && Sdl().LockSurface(target) != 0) return;
  const int count = DrawChanged(cells, static_cast<std::uint32_t*>(target->pixels), target->pitch / 4, rects);
  if (SDL_MUSTLOCK(target)) Sdl().UnlockSurface(target);
  if (!direct) {
    for (int i = 0; i < count; ++i) Sdl().UpperBlit(staging_, &rects[i], surface, &rects[i]);
  }
  if (surface_stale_)
    Sdl().UpdateWindowSurface(window_);
  else if (count > 0)
    SendToWindow(surface, rects, count);
  surface_stale_ = false;
}

bool SdlMachine::PresentShared(BlinkPhase phase, std::uint64_t now) {
  int width = 0, height = 0;
  Sdl().GetWindowSize(window_, &width, &height);
  XSharedImage& shared = *x_->Shared();
  std::uint32_t* pixels = shared.Frame(width, height);
  if (!pixels) {
    // No segment of this size: SDL's surface from now on, drawn whole.
    x_->DropShared();
    scaler_.reset();
    surface_stale_ = true;
    return false;
  }
  if (!scaler_ || scaler_->AreaWidth() != width || scaler_->AreaHeight() != height) {
    scaler_ = std::make_unique<PictureScaler>(
        width, height, PictureScaler::Format{shared.RedShift(), shared.GreenShift(), shared.BlueShift()});
    surface_stale_ = true;
  }
  if (surface_stale_) shown_.Invalidate();
  const std::span<const CellRect> cells = shown_.Update(Screen(), CharacterGenerator(), phase, dots_);
  policy_.Presented(now);
  SDL_Rect rects[ShownScreen::kMaxRects];
  shared.Put(rects, DrawChanged(cells, pixels, width, rects));
  x_->FlushPending();
  surface_stale_ = false;
  return true;
}

int SdlMachine::DrawChanged(std::span<const CellRect> cells, std::uint32_t* pixels, int stride, SDL_Rect* rects) {
  if (surface_stale_) {
    scaler_->DrawArea(dots_, pixels, stride);
    rects[0] = {0, 0, scaler_->AreaWidth(), scaler_->AreaHeight()};
    return 1;
  }
  int count = 0;
  for (const CellRect& r : cells) {
    const PixelRect p = scaler_->PixelsOf((r.column - 1) * kCellWidth, (r.row - 1) * kCellHeight,
                                          r.columns * kCellWidth, r.rows * kCellHeight);
    scaler_->Draw(dots_, p, pixels, stride);
    rects[count++] = {p.x, p.y, p.width, p.height};
  }
  return count;
}

void SdlMachine::OnSpeaker(unsigned hz) { speaker_.Change(hz); }

void SdlMachine::OnFailure(std::string_view message) {
  std::cerr << "tastopisarz: " << message << std::endl;
  Sound(0);
  SetTitle(title_ + " – program zakończył działanie");
  // Keys already on their way were meant for the program, not as the answer to this screen.
  Sdl().PumpEvents();
  Sdl().FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
  while (!close_.Asked()) {
    Present(false);
    speaker_.InWait(kNoDeadline);
    const std::uint64_t now = ClockMs();
    const bool ready = InputReady(PollTimeoutMs(now, WakeMs(now, kNoDeadline, true, speaker_.MsUntilDue())));
    speaker_.CloseWhenDue();
    if (!ready) continue;
    Sdl().PumpEvents();
    SDL_Event event;
    while (Sdl().PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        if (event.key.keysym.scancode != SDL_SCANCODE_F11) return;
        ToggleFullScreen();
      } else if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        HandleEvent(event);  // the close button, a lost surface
      }
    }
    if (!signals_->Take().empty()) close_.Ask();
  }
}

}  // namespace pc
