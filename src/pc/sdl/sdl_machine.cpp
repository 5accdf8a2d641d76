#include "pc/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <span>
#include <stdexcept>
#include <string_view>

#include "pc/sdl/sdl_keys.h"

namespace pc {
namespace {

static_assert(SDL_NUM_SCANCODES <= 512, "keys_down_ holds one bit an SDL scancode");

// The VGA draws 70 frames a second; drawing more often would show nothing new.
constexpr std::uint64_t kFrameMs = 1000 / 70;
constexpr int kAudioRate = 44100;
constexpr int kAudioBufferSamples = 512;
constexpr std::int16_t kAudioAmplitude = 6000;
constexpr std::uint64_t kAudioCloseAfterSilenceMs = 5000;

// How the display's 720 x 400 dots sit in a surface: a whole factor, centred.
struct Placement {
  int scale, x0, y0;
};
Placement PlacementIn(const SDL_Surface* surface) {
  const int scale = std::max(1, std::min(surface->w / kDisplayWidth, surface->h / kDisplayHeight));
  return {scale, (surface->w - kDisplayWidth * scale) / 2, (surface->h - kDisplayHeight * scale) / 2};
}

// The largest whole factor at which the window, with room for its frame, fits the desktop.
int StartScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int by_width = usable.w * 9 / 10 / kDisplayWidth;
  const int by_height = usable.h * 9 / 10 / kDisplayHeight;
  return std::max(1, std::min(by_width, by_height));
}

}  // namespace

SdlMachine::SdlMachine(Options options)
    : program_path_(std::move(options.program_path)),
      start_(std::chrono::steady_clock::now()),
      dots_(kDisplayDots, 0) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
  // The window surface is written dot by dot and copied to the screen as it is. X11 has a
  // surface of its own; letting SDL put a 3D renderer behind it would cost start-up time and
  // tens of megabytes for nothing. Other video drivers may have no surface but the renderer.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const int scale = StartScale();
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kDisplayWidth * scale, kDisplayHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!window_) {
    const std::string reason = SDL_GetError();
    SDL_Quit();
    throw std::runtime_error("cannot open the window: " + reason);
  }
  SDL_SetWindowMinimumSize(window_, kDisplayWidth, kDisplayHeight);
  // Only keys and the window's own events matter; the rest would wake the wait for nothing.
  SDL_StopTextInput();
  for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                            SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_FINGERDOWN, SDL_FINGERUP,
                            SDL_FINGERMOTION, SDL_KEYMAPCHANGED})
    SDL_EventState(type, SDL_IGNORE);
}

SdlMachine::~SdlMachine() {
  if (audio_ == Audio::kOpen) SDL_CloseAudioDevice(audio_device_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

std::uint64_t SdlMachine::ClockMs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
          .count());
}

bool SdlMachine::SendKey(int scancode, bool release) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return false;
  // A break only follows a make the program has seen (keys held when the window opened, or
  // already released when focus went, send nothing).
  if (release && !keys_down_[scancode]) return false;
  std::uint8_t bytes[2];
  const int count = ScanBytesOf(static_cast<SDL_Scancode>(scancode), release, bytes);
  if (count == 0) return false;
  keys_down_[scancode] = !release;
  for (int i = 0; i < count; ++i) DeliverScanByte(bytes[i]);
  return true;
}

bool SdlMachine::ReleaseAllKeys() {
  // Keys let go while another window has the focus never report their release here; the
  // PC's keyboard would have sent it, so send it now rather than leave a Shift held.
  bool sent = false;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
    if (keys_down_[scancode]) sent = SendKey(scancode, true) || sent;
  return sent;
}

void SdlMachine::ToggleFullScreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  surface_stale_ = true;
}

bool SdlMachine::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      close_requested_ = true;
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
          close_requested_ = true;
          return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return ReleaseAllKeys();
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
  SDL_Event event;
  while (SDL_PollEvent(&event)) delivered = HandleEvent(event) || delivered;
  Present(true);
  if (close_requested_ && !close_delivered_) {
    close_delivered_ = true;
    RequestClose();
  }
  return delivered;
}

void SdlMachine::Sleep(std::uint64_t deadline_ms) {
  for (;;) {
    Present(false);
    const std::uint64_t now = ClockMs();
    if (now >= deadline_ms) return;
    CloseAudioWhenSilent(now);
    // Wake for the next blink too, to draw it; NextBlinkChangeMs is always after now.
    const std::uint64_t wake = std::min(deadline_ms, NextBlinkChangeMs(now));
    const int timeout_ms = static_cast<int>(std::min<std::uint64_t>(wake - now, INT_MAX));
    if (SDL_WaitEventTimeout(nullptr, timeout_ms)) return;
  }
}

void SdlMachine::Blit(SDL_Surface* surface, int x, int y, int width, int height) {
  const Placement at = PlacementIn(surface);
  Uint32 colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = SDL_MapRGB(surface->format, kTextColours[i].r, kTextColours[i].g, kTextColours[i].b);
  // Dots that fall outside a surface smaller than the display are cut off.
  const int right = std::min(x + width, (surface->w - at.x0 + at.scale - 1) / at.scale);
  const int bottom = std::min(y + height, (surface->h - at.y0 + at.scale - 1) / at.scale);
  if (surface->format->BytesPerPixel == 4) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    for (int dy = y; dy < bottom; ++dy) {
      const std::uint8_t* dot_row = dots_.data() + dy * kDisplayWidth;
      for (int sy = 0; sy < at.scale; ++sy) {
        const int py = at.y0 + dy * at.scale + sy;
        if (py < 0 || py >= surface->h) continue;
        auto* line = reinterpret_cast<Uint32*>(pixels + py * surface->pitch);
        for (int dx = x; dx < right; ++dx) {
          const Uint32 colour = colours[dot_row[dx]];
          const int px = at.x0 + dx * at.scale;
          for (int sx = 0; sx < at.scale; ++sx)
            if (px + sx >= 0 && px + sx < surface->w) line[px + sx] = colour;
        }
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return;
  }
  // Other pixel formats are rare; let SDL write them, a dot at a time.
  for (int dy = y; dy < bottom; ++dy)
    for (int dx = x; dx < right; ++dx) {
      SDL_Rect rect{at.x0 + dx * at.scale, at.y0 + dy * at.scale, at.scale, at.scale};
      SDL_FillRect(surface, &rect, colours[dots_[dy * kDisplayWidth + dx]]);
    }
}

void SdlMachine::Present(bool throttled) {
  const TextScreen& screen = Screen();
  const Font& font = CharacterGenerator();
  const std::uint64_t now = ClockMs();
  const BlinkPhase phase = BlinkPhaseAt(now);
  if (!surface_stale_ && !shown_.MayHaveChanged(screen, font, phase)) return;
  if (throttled && presented_once_ && now - last_present_ms_ < kFrameMs) return;

  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  if (surface_stale_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    shown_.Invalidate();
  }
  const std::span<const CellRect> cells = shown_.Update(screen, font, phase, dots_);
  last_present_ms_ = now;
  presented_once_ = true;
  // Only the cells that changed go to the surface and on to the screen.
  const Placement at = PlacementIn(surface);
  SDL_Rect rects[ShownScreen::kMaxRects];
  int count = 0;
  for (const CellRect& r : cells) {
    const int x = (r.column - 1) * kCellWidth, y = (r.row - 1) * kCellHeight;
    const int width = r.columns * kCellWidth, height = r.rows * kCellHeight;
    Blit(surface, x, y, width, height);
    rects[count++] = {at.x0 + x * at.scale, at.y0 + y * at.scale, width * at.scale, height * at.scale};
  }
  if (surface_stale_)
    SDL_UpdateWindowSurface(window_);
  else if (count > 0)
    SDL_UpdateWindowSurfaceRects(window_, rects, count);
  surface_stale_ = false;
  // The sound device opens only once the first picture is up, so that it never holds up
  // the window.
  if (audio_ == Audio::kNotYetOpened) OpenAudio();
}

void SdlMachine::OpenAudio() {
  if (audio_ == Audio::kNotYetOpened && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audio_ = Audio::kUnavailable;  // no sound: the program runs silent
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = &SdlMachine::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    audio_ = Audio::kUnavailable;
    return;
  }
  wave_ = std::make_unique<SpeakerWave>(have.freq, kAudioAmplitude);
  // A tone asked for before the device opened plays from now on.
  if (SpeakerHz() != 0) wave_->Change(ClockMs(), SpeakerHz());
  audio_device_ = device;
  audio_ = Audio::kOpen;
  SDL_PauseAudioDevice(device, 0);
}

void SdlMachine::CloseAudioWhenSilent(std::uint64_t now_ms) {
  if (audio_ != Audio::kOpen || SpeakerHz() != 0 || now_ms - last_speaker_change_ms_ < kAudioCloseAfterSilenceMs)
    return;
  SDL_CloseAudioDevice(audio_device_);
  wave_.reset();
  audio_ = Audio::kClosedWhileSilent;
}

void SdlMachine::AudioCallback(void* self, std::uint8_t* stream, int length) {
  auto* machine = static_cast<SdlMachine*>(self);
  machine->wave_->Fill(std::span(reinterpret_cast<std::int16_t*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(std::int16_t)),
                       machine->ClockMs());
}

void SdlMachine::OnSpeaker(unsigned hz) {
  last_speaker_change_ms_ = ClockMs();
  if (audio_ == Audio::kNotYetOpened || audio_ == Audio::kClosedWhileSilent) OpenAudio();
  if (audio_ != Audio::kOpen) return;
  SDL_LockAudioDevice(audio_device_);
  wave_->Change(last_speaker_change_ms_, hz);
  SDL_UnlockAudioDevice(audio_device_);
}

}  // namespace pc
