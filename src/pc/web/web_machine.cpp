#include "pc/web/web_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <optional>

namespace pc {
namespace {

constexpr std::uint64_t kLongestWaitMs = 3600 * 1000;

WebMachine* current_machine = nullptr;
int audio_sample_rate = 0;  // 0 until the page's audio output has started
int canvas_width = 0, canvas_height = 0;  // 0 until the page has room for a scaled picture
// Nothing has been drawn on the page's canvas yet: it is black (the page draws nothing on it).
bool canvas_blank = true;

// RGBA bytes in memory order as little-endian words, always opaque.
constexpr PictureScaler::Format kCanvasFormat{0, 8, 16, 0xFF000000u};
// About the size of the band of canvas rows that the pixels go to the page through.
constexpr int kBandBytes = 256 * 1024;

// Hands the page a rectangle of its canvas's pixels (area_width x area_height pixels): rgba
// holds rows rows of the canvas (4 bytes a pixel), the first of them the canvas's row top;
// the rectangle lies within them. last: the rectangle ends what the program shows now (its
// last band of a frame).
EM_JS(void, tasto_web_present,
      (const void* rgba, int x, int y, int width, int height, int top, int rows, int area_width,
       int area_height, int last),
      { Module.tasto.present(rgba, x, y, width, height, top, rows, area_width, area_height, last); });
// Resolves after ms milliseconds, or earlier (with 1) when the page has input for the program.
EM_ASYNC_JS(int, tasto_web_wait, (double ms), {
  return await Module.tasto.wait(ms);
});
EM_JS(void, tasto_web_sound, (unsigned hz), { Module.tasto.sound(hz); });
// Where the picture lies in the canvas (for the page's tests).
EM_JS(void, tasto_web_picture_at, (int x, int y, int width, int height),
      { Module.tasto.pictureAt(x, y, width, height); });

}  // namespace

WebMachine::WebMachine(Options options)
    : options_(std::move(options)), start_ms_(emscripten_get_now()), dots_(kDisplayDots, 0) {
  current_machine = this;
  // The first picture on a black canvas leaves out what is black anyway: most of a text
  // screen, and most of the work of a first frame.
  if (canvas_blank) shown_.AssumeBlank(CharacterGenerator());
  if (audio_sample_rate != 0) StartAudio(audio_sample_rate);
  if (canvas_width != 0)
    Resize(canvas_width, canvas_height);
  else
    MakeBand();
}

WebMachine::~WebMachine() {
  if (current_machine == this) current_machine = nullptr;
  if (SpeakerHz() != 0) tasto_web_sound(0);
}

WebMachine* WebMachine::Current() { return current_machine; }

void WebMachine::CanvasResized(int width, int height) {
  const bool room = width >= kDisplayWidth && height >= kDisplayHeight;
  canvas_width = room ? width : 0;
  canvas_height = room ? height : 0;
  if (current_machine) current_machine->Resize(canvas_width, canvas_height);
}

void WebMachine::Resize(int width, int height) {
  if (width == 0) {
    scaler_.reset();
    area_width_ = kDisplayWidth;
    area_height_ = kDisplayHeight;
    tasto_web_picture_at(0, 0, kDisplayWidth, kDisplayHeight);
  } else {
    // The canvas's margins are never drawn: the page's canvas is black where nothing is.
    scaler_ = std::make_unique<PictureScaler>(width, height, kCanvasFormat);
    area_width_ = width;
    area_height_ = height;
    const PixelRect picture = scaler_->Picture();
    tasto_web_picture_at(picture.x, picture.y, picture.width, picture.height);
  }
  MakeBand();
  // What was shown is shown again at the new size, before the screen's next change.
  if (shown_.Valid() && !canvas_blank) Show(0, 0, kDisplayWidth, kDisplayHeight, true);
}

void WebMachine::MakeBand() {
  const int row_bytes = area_width_ * 4;
  band_rows_ = std::clamp(kBandBytes / row_bytes, 1, area_height_);
  band_.reset(new std::uint32_t[static_cast<std::size_t>(band_rows_) * area_width_]);
}

void WebMachine::AudioOutputStarted(int sample_rate) {
  audio_sample_rate = sample_rate;
  if (current_machine) current_machine->StartAudio(sample_rate);
}

std::uint64_t WebMachine::NowMs() {
  return static_cast<std::uint64_t>(std::max(0.0, emscripten_get_now() - start_ms_));
}

bool WebMachine::KeyEvent(const char* code, bool down, bool repeat, double time_ms) {
  return keyboard_.Event(code, down, repeat, time_ms);
}

void WebMachine::FocusLost() { keyboard_.ReleaseAll(); }

bool WebMachine::PumpInput() {
  keyboard_.Settle(emscripten_get_now());
  std::deque<std::uint8_t>& bytes = keyboard_.Bytes();
  const bool delivered = !bytes.empty();
  while (!bytes.empty()) {
    const std::uint8_t byte = bytes.front();
    bytes.pop_front();
    scan_log_.push_back(byte);
    if (scan_log_.size() > kScanLogBytes) scan_log_.pop_front();
    DeliverScanByte(byte);
  }
  Present(true);
  return delivered;
}

void WebMachine::Sleep(std::uint64_t deadline_ms) {
  for (;;) {
    Present(false);
    const std::uint64_t now = NowMs();
    if (now >= deadline_ms) return;
    // Wake for the next blink too, when it shows, and for a held-back left Ctrl press.
    std::uint64_t wake = WakeMs(now, deadline_ms, shown_.BlinkShows(Screen(), CharacterGenerator()), kNoDeadline);
    if (const std::optional<double> due = keyboard_.SettleDueMs()) {
      const double due_ms = std::max(0.0, *due - start_ms_);
      wake = std::min<std::uint64_t>(wake, static_cast<std::uint64_t>(due_ms) + 1);
    }
    if (wake <= now) return;
    // A wait without a deadline wakes hourly: the browser's timers take no longer delays.
    if (tasto_web_wait(static_cast<double>(std::min<std::uint64_t>(wake - now, kLongestWaitMs)))) return;
    if (keyboard_.SettleDueMs()) return;
  }
}

void WebMachine::Flush() { Present(false); }

void WebMachine::Show(int x, int y, int width, int height, bool last) {
  const PixelRect pixels = scaler_ ? scaler_->PixelsOf(x, y, width, height) : PixelRect{x, y, width, height};
  if (pixels.width <= 0) return;
  const int bottom = pixels.y + pixels.height;
  for (int top = pixels.y; top < bottom; top += band_rows_) {
    const int rows = std::min(band_rows_, bottom - top);
    if (scaler_) {
      scaler_->Draw(dots_, {pixels.x, top, pixels.width, rows}, band_.get(), area_width_, top);
    } else {
      static const std::array<std::uint32_t, 16> words = [] {
        std::array<std::uint32_t, 16> out{};
        for (std::size_t i = 0; i < out.size(); ++i)
          out[i] = std::uint32_t{kTextColours[i].r} | std::uint32_t{kTextColours[i].g} << 8 |
                   std::uint32_t{kTextColours[i].b} << 16 | kCanvasFormat.opaque_bits;
        return out;
      }();
      for (int dy = top; dy < top + rows; ++dy) {
        const std::uint8_t* dot = dots_.data() + dy * kDisplayWidth + pixels.x;
        std::uint32_t* out = band_.get() + static_cast<std::size_t>(dy - top) * area_width_ + pixels.x;
        for (int dx = 0; dx < pixels.width; ++dx) out[dx] = words[dot[dx]];
      }
    }
    canvas_blank = false;
    tasto_web_present(band_.get(), pixels.x, top, pixels.width, rows, top, band_rows_, area_width_,
                      area_height_, last && top + rows >= bottom ? 1 : 0);
  }
}

void WebMachine::Present(bool throttled) {
  const std::uint64_t now = NowMs();
  const BlinkPhase phase = BlinkPhaseAt(now);
  if (!shown_.MayHaveChanged(Screen(), CharacterGenerator(), phase) || !policy_.Due(now, throttled)) return;
  // Only the rectangles of the cells that changed go to the canvas.
  const std::span<const CellRect> rects = shown_.Update(Screen(), CharacterGenerator(), phase, dots_);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const CellRect& r = rects[i];
    Show((r.column - 1) * kCellWidth, (r.row - 1) * kCellHeight, r.columns * kCellWidth, r.rows * kCellHeight,
         i + 1 == rects.size());
  }
  policy_.Presented(now);
}

void WebMachine::OnSpeaker(unsigned hz) {
  if (wave_) wave_->Change(NowMs(), hz);
  tasto_web_sound(hz);
}

void WebMachine::StartAudio(int sample_rate) {
  if (wave_) return;
  wave_ = std::make_unique<SpeakerWave>(sample_rate, kSpeakerAmplitude);
  // A tone asked for before the audio started plays from now on.
  if (SpeakerHz() != 0) wave_->Change(NowMs(), SpeakerHz());
}

const float* WebMachine::AudioSamples(int count, int sample_rate) {
  StartAudio(sample_rate);
  samples_.resize(static_cast<std::size_t>(count));
  float_samples_.resize(static_cast<std::size_t>(count));
  wave_->Fill(samples_, NowMs());
  for (int i = 0; i < count; ++i) float_samples_[i] = samples_[i] / 32768.0f;
  return float_samples_.data();
}

}  // namespace pc

// The page's way in: its key, focus and audio handlers call these.
extern "C" {

EMSCRIPTEN_KEEPALIVE int tasto_web_key(const char* code, int down, int repeat, double time_ms) {
  pc::WebMachine* machine = pc::WebMachine::Current();
  if (machine) return machine->KeyEvent(code, down != 0, repeat != 0, time_ms) ? 1 : 0;
  return pc::PcKeyOfCode(code) ? 1 : 0;
}

// The canvas has width x height device pixels (fewer than the picture's: 0 x 0).
EMSCRIPTEN_KEEPALIVE void tasto_web_resize(int width, int height) {
  pc::WebMachine::CanvasResized(width, height);
}

EMSCRIPTEN_KEEPALIVE void tasto_web_blur() {
  if (pc::WebMachine* machine = pc::WebMachine::Current()) machine->FocusLost();
}

// The 25 rows of the screen as UTF-8 text, as the glyphs on it read (for the page's tests).
EMSCRIPTEN_KEEPALIVE const char* tasto_web_screen_text() {
  static std::string text;
  pc::WebMachine* machine = pc::WebMachine::Current();
  if (!machine) return "";
  const pc::Font& font = machine->CharacterGenerator();
  text = machine->Screen().Dump([&font](std::uint8_t code) { return font.UnicodeOf(code); });
  return text.c_str();
}

// The set-1 bytes the program was sent lately, two hex digits each, blank-separated (for
// the page's tests).
EMSCRIPTEN_KEEPALIVE const char* tasto_web_scan_log() {
  static std::string text;
  text.clear();
  pc::WebMachine* machine = pc::WebMachine::Current();
  if (!machine) return "";
  static constexpr char kHex[] = "0123456789abcdef";
  for (const std::uint8_t byte : machine->ScanLog()) {
    if (!text.empty()) text += ' ';
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text.c_str();
}

// The 25 rows of attributes, two hex digits a cell (for the page's tests).
EMSCRIPTEN_KEEPALIVE const char* tasto_web_screen_attributes() {
  static std::string text;
  pc::WebMachine* machine = pc::WebMachine::Current();
  text = machine ? machine->Screen().DumpAttributes() : std::string();
  return text.c_str();
}

// The page's audio output has started (on a key, before the key reaches the program):
// from now on every machine records the speaker's changes for it.
EMSCRIPTEN_KEEPALIVE void tasto_web_audio_start(int sample_rate) {
  pc::WebMachine::AudioOutputStarted(sample_rate);
}

EMSCRIPTEN_KEEPALIVE const float* tasto_web_audio(int count, int sample_rate) {
  pc::WebMachine* machine = pc::WebMachine::Current();
  return machine ? machine->AudioSamples(count, sample_rate) : nullptr;
}

}  // extern "C"
