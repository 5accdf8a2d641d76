// The Machine in a web page (built with emscripten): video memory drawn as a VGA shows text
// mode (pc/render.h) into the page's canvas: in the canvas's device pixels as large as fits,
// through the window's PictureScaler (sharp at any scale), or at 720 x 400 dots where the
// page has fewer pixels, which the browser shrinks; the keyboard read by physical key (pc/web/web_keys.h);
// the speaker as a square wave (pc/speaker_wave.h) that the page's audio output pulls.
//
// The program's blocking flow stays as it is: a wait gives the browser its turn (the module
// is suspended by the browser, JSPI: page.js) until the deadline, the next key or the next
// blink, so a waiting program costs nothing.
// The page (web/page.js) provides Module.tasto: present, wait, sound. The program's files
// are the file layer's (files/browser_store.h keeps them in the browser).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/present_policy.h"
#include "pc/machine.h"
#include "pc/render.h"
#include "pc/speaker_wave.h"
#include "pc/web/web_keys.h"

namespace pc {

class WebMachine : public Machine {
 public:
  struct Options {
    std::string program_path;  // what ProgramPath answers
  };
  explicit WebMachine(Options options);
  ~WebMachine() override;

  std::uint64_t NowMs() override;
  std::string ProgramPath() override { return options_.program_path; }

  // Shows what video memory holds now.
  void Flush();

  // Called by the page's event handlers (through the exported functions).
  bool KeyEvent(const char* code, bool down, bool repeat, double time_ms);
  void FocusLost();
  // The canvas has width x height device pixels from now on (0 x 0: the page shows the
  // 720 x 400 dots as they are); shows the screen anew at that size.
  void Resize(int width, int height);
  // The page's audio output runs at sample_rate from now on.
  void StartAudio(int sample_rate);
  // The next samples of the speaker at the page's sample rate, as floats in -1..1.
  const float* AudioSamples(int count, int sample_rate);

  // The last set-1 bytes delivered to interrupt 9 (at most kScanLogBytes), oldest first.
  static constexpr std::size_t kScanLogBytes = 4096;
  const std::deque<std::uint8_t>& ScanLog() const { return scan_log_; }

  // The machine that the page's events go to (the one made last), or nullptr.
  static WebMachine* Current();
  // The page's audio output has started: every machine from now on records the speaker's
  // changes for it at this rate.
  static void AudioOutputStarted(int sample_rate);
  // The page's canvas has this size: every machine from now on draws for it.
  static void CanvasResized(int width, int height);

 protected:
  bool PumpInput() override;
  void Sleep(std::uint64_t deadline_ms) override;
  void OnSpeaker(unsigned hz) override;

 private:
  // Draws what changed; throttled (from PumpInput) at most once a frame.
  void Present(bool throttled);
  // Hands the page the canvas's pixels that show a rectangle of dots; last: the frame's last
  // rectangle (the page counts a frame as shown when it has it).
  void Show(int x, int y, int width, int height, bool last);
  // Makes the band for a canvas of area_width_ x area_height_ pixels.
  void MakeBand();

  Options options_;
  double start_ms_;
  WebKeyboard keyboard_;
  std::vector<std::uint8_t> dots_;         // what the canvas shows
  std::unique_ptr<PictureScaler> scaler_;  // when the canvas has room for the picture
  // The canvas's pixels: area_width_ x area_height_ (the dots as they are without a scaler).
  int area_width_ = kDisplayWidth, area_height_ = kDisplayHeight;
  // The pixels on their way to the canvas, band_rows_ of its rows at a time (RGBA bytes): a
  // buffer of the whole canvas would be megabytes that the first frame writes for the first
  // time, which costs the browser more than drawing them.
  int band_rows_ = 0;
  std::unique_ptr<std::uint32_t[]> band_;
  ShownScreen shown_;  // what dots_ and the canvas show
  PresentPolicy policy_;
  std::unique_ptr<SpeakerWave> wave_;
  std::vector<std::int16_t> samples_;
  std::vector<float> float_samples_;
  std::deque<std::uint8_t> scan_log_;
};

}  // namespace pc
