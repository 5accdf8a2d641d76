// The Machine in an SDL2 window: video memory shown as a VGA shows text mode (pc/render.h),
// as large as the window (or the full screen) allows with square dots, on black
// (pc::PictureScaler); the keyboard read by physical key and turned into set-1 bytes
// (pc/sdl/sdl_keys.h); the speaker as a square wave through SDL audio
// (silent, and otherwise the same, when no audio device opens). F11 switches full screen and
// is never seen by the program; closing the window is a close request (Machine).
//
// Only what has changed is drawn and sent to the screen: the cells whose character,
// attribute, glyph, cursor underline or blink phase changed (pc::ShownScreen). While the
// program waits, the window sleeps until the deadline, the next input or the next blink,
// whichever comes first: under X11 in a poll of the X connection (SDL's event pump runs only
// when something came), elsewhere in SDL's event wait. SIGINT and SIGTERM are close requests.
#pragma once

#include <SDL_scancode.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/close_request.h"
#include "pc/host/held_keys.h"
#include "pc/host/posix/signal_pipe.h"
#include "pc/host/present_policy.h"
#include "pc/host/speaker/speaker.h"
#include "pc/machine.h"
#include "pc/render.h"
#include "pc/sdl/x_window.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace pc {

class SdlMachine : public Machine {
 public:
  struct Options {
    std::string program_path;  // what ProgramPath answers
    std::string title = "Tastopisarz";
    // SDL's off-screen and dummy video drivers show nothing to anyone: the machine refuses
    // them (NoDisplay) unless this is set (tests of the machine itself).
    bool allow_headless = false;
  };
  // No display to open a window on.
  struct NoDisplay : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  // Opens the window; throws NoDisplay without a display, std::runtime_error with SDL's
  // reason when the window cannot be opened.
  explicit SdlMachine(Options options);
  // Closes the window and the audio device and gives SDL back.
  ~SdlMachine() override;

  std::uint64_t NowMs() override { return ClockMs(); }
  std::string ProgramPath() override { return program_path_; }

 protected:
  bool PumpInput() override;
  void Sleep(std::uint64_t deadline_ms) override;
  void OnSpeaker(unsigned hz) override;
  // Writes the message to standard error, says in the title that the program has ended, and
  // keeps the last screen up until a key or the close button.
  void OnFailure(std::string_view message) override;

 private:
  std::uint64_t ClockMs() const;
  // Returns whether a byte went to interrupt 9.
  bool HandleEvent(const SDL_Event& event);
  bool SendKey(SDL_Scancode scancode, bool release);
  void ToggleFullScreen();
  void SetTitle(const std::string& title);
  // Brings the window up to date; with throttled, not more often than the VGA's frame rate
  // (Sleep draws whatever a throttled call left).
  void Present(bool throttled);
  // Present's drawing into the window's segment shared with the X server; false (and SDL's
  // surface from then on) when there is none of the window's size.
  bool PresentShared(BlinkPhase phase, std::uint64_t now);
  // Draws the cells that changed into pixels (the whole picture when the surface is stale)
  // and gives the rectangles to send on; returns how many.
  int DrawChanged(std::span<const CellRect> cells, std::uint32_t* pixels, int stride, SDL_Rect* rects);
  // Sends the rectangles of the surface to the window.
  void SendToWindow(SDL_Surface* surface, const SDL_Rect* rects, int count);
  // Is there input to take: events in SDL's or Xlib's queue, bytes on the X connection, a
  // termination signal? Waits up to timeout_ms for some (0: only looks, -1: no limit).
  bool InputReady(int timeout_ms);

  std::string program_path_;
  std::string title_;
  std::chrono::steady_clock::time_point start_;
  SDL_Window* window_ = nullptr;
  std::vector<std::uint8_t> dots_;
  ShownScreen shown_;  // what the dots and the window show
  std::unique_ptr<PictureScaler> scaler_;  // for the window surface's size
  SDL_Surface* staging_ = nullptr;  // for surfaces of another pixel format
  PresentPolicy policy_;
  bool surface_stale_ = true;  // the window's surface is new or lost its content
  HeldKeys keys_;
  std::unique_ptr<SignalPipe> signals_;  // from the start of SDL's video to its end
  CloseRequest close_;
  std::unique_ptr<XWindow> x_;  // under X11
  Speaker speaker_;
};

}  // namespace pc
