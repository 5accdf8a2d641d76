// The Machine in an SDL2 window: video memory shown as a VGA shows text mode (pc/render.h),
// scaled by a whole factor with black margins; the keyboard read by physical key and turned
// into set-1 bytes (pc/sdl/sdl_keys.h); the speaker as a square wave through SDL audio
// (silent, and otherwise the same, when no audio device opens). F11 switches full screen and
// is never seen by the program; closing the window is a close request (Machine).
//
// Only what has changed is drawn and sent to the screen: the cells whose character,
// attribute, glyph, cursor underline or blink phase changed (pc::ShownScreen). While the program waits, the window sleeps in SDL's
// event wait until the deadline, the next input, or the next blink, whichever comes first.
#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/render.h"
#include "pc/speaker_wave.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace pc {

class SdlMachine : public Machine {
 public:
  struct Options {
    std::string program_path;  // what ProgramPath answers
    std::string title = "Tastopisarz";
  };
  // Opens the window; throws std::runtime_error with SDL's reason when it cannot.
  explicit SdlMachine(Options options);
  // Closes the window and the audio device and gives SDL back.
  ~SdlMachine() override;

  std::uint64_t NowMs() override { return ClockMs(); }
  std::string ProgramPath() override { return program_path_; }

 protected:
  bool PumpInput() override;
  void Sleep(std::uint64_t deadline_ms) override;
  void OnSpeaker(unsigned hz) override;

 private:
  std::uint64_t ClockMs() const;
  // Returns whether a byte went to interrupt 9.
  bool HandleEvent(const SDL_Event& event);
  bool SendKey(int scancode, bool release);
  bool ReleaseAllKeys();
  void ToggleFullScreen();
  // Brings the window up to date; with throttled, not more often than the VGA's frame rate
  // (Sleep draws whatever a throttled call left).
  void Present(bool throttled);
  // Copies the dots of the rectangle (in display dots) to the surface, scaled.
  void Blit(SDL_Surface* surface, int x, int y, int width, int height);
  void OpenAudio();
  void CloseAudioWhenSilent(std::uint64_t now_ms);
  static void AudioCallback(void* self, std::uint8_t* stream, int length);

  std::string program_path_;
  std::chrono::steady_clock::time_point start_;
  SDL_Window* window_ = nullptr;
  std::vector<std::uint8_t> dots_;
  ShownScreen shown_;  // what the dots and the window show
  bool presented_once_ = false;
  bool surface_stale_ = true;  // the window's surface is new or lost its content
  std::uint64_t last_present_ms_ = 0;
  std::bitset<512> keys_down_;  // by SDL scancode: makes sent without their break yet
  bool close_requested_ = false;
  bool close_delivered_ = false;
  // The audio device opens after the first picture, closes after a spell of silence (its
  // thread would otherwise wake a hundred times a second for nothing) and opens again for
  // the next tone; if it cannot open, the machine stays silent.
  enum class Audio { kNotYetOpened, kOpen, kClosedWhileSilent, kUnavailable };
  Audio audio_ = Audio::kNotYetOpened;
  std::uint32_t audio_device_ = 0;  // valid while kOpen
  std::uint64_t last_speaker_change_ms_ = 0;
  std::unique_ptr<SpeakerWave> wave_;
};

}  // namespace pc
