// The emulated PC as the program sees it: everything that the hardware, the BIOS and DOS
// would provide. A back end (a window, the scripted test machine) is a Machine; the program
// never knows which one it runs on.
//
// One thread. Keyboard bytes arrive as interrupt 9 only inside the calls marked "interrupts
// may come in" (DelayMs, KeyPressed, ReadKey, Idle, Halt), so the program's keyboard hook
// runs between two statements of the main flow, as on the PC.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pc/font.h"
#include "pc/keyboard.h"
#include "pc/text_screen.h"

namespace pc {

// Thrown by Machine::Exit; only main() and test harnesses catch it.
struct ProgramExit {
  int code;
};

struct TimeOfDay {
  int hours, minutes, seconds, hundredths;
};

inline constexpr std::uint64_t kNoDeadline = std::numeric_limits<std::uint64_t>::max();

class Machine {
 public:
  explicit Machine(DisplayCard card = DisplayCard::kVga);
  virtual ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Text screen: video memory with its cursor and teletype output. Writing never fails.
  TextScreen& Screen() { return screen_; }
  const TextScreen& Screen() const { return screen_; }
  // The character generator that the display shows video memory with.
  const Font& CharacterGenerator() const { return font_; }
  // Port 60h, the interrupt 9 vector, the BIOS buffer.
  Keyboard& Keys() { return keyboard_; }

  // Is a byte waiting in the BIOS buffer? Interrupts may come in first.
  bool KeyPressed();
  // One byte of the BIOS buffer, waiting (halted, not spinning) until there is one; an
  // extended key reads as 0, then its scan code. Interrupts may come in.
  std::uint8_t ReadKey();
  // A point where pending interrupts come in; returns at once.
  void Idle();
  // Like the CPU's HLT: sleeps until an interrupt has come in or the deadline (NowMs) has
  // passed, whichever is first. Interrupts may come in.
  void Halt(std::uint64_t deadline_ms);

  // The millisecond clock, counting from the machine's start.
  virtual std::uint64_t NowMs() = 0;
  // Waits ms milliseconds; interrupts come in meanwhile. Deadlines are absolute: a delay that
  // starts right where the previous delay ended continues from its deadline, so a series of
  // short delays adds up to exactly their sum. Any other wait in between (for a key, Halt)
  // ends the series: the next delay lasts its full length from when it starts.
  void DelayMs(std::uint32_t ms);
  // Waits until done() is true (tested after each interrupt) or the deadline has passed;
  // returns done().
  template <class Done>
  bool WaitUntil(std::uint64_t deadline_ms, Done done) {
    delay_deadline_ms_ = kNoDeadline;
    return Wait(deadline_ms, done);
  }
  // Time of day as DOS gives it: it moves in steps of one clock tick (about 55 ms).
  TimeOfDay GetTime();

  // Speaker: a square wave at hz, or silence.
  void Sound(unsigned hz);
  void NoSound() { Sound(0); }
  unsigned SpeakerHz() const { return speaker_hz_; }

  // Video BIOS. Mode 3: 80 x 25 text, clears the screen (attribute 7), puts the card's own
  // font back.
  void SetTextMode3();
  // Loads glyphs over the codes first .., with the character each one shows. On a card
  // other than a VGA (a Hercules card) it does nothing.
  void LoadUserFont(int first, std::span<const Glyph> patterns, std::span<const char16_t> unicode);
  // The VGA presence test (the alternate-select call answers 12h on a VGA BIOS).
  bool HasVga() const { return font_.Card() == DisplayCard::kVga; }

  // DOS: the full path of the program's own file.
  virtual std::string ProgramPath() = 0;
  // Ends the program with an exit code; never returns (throws ProgramExit).
  [[noreturn]] void Exit(int code);
  // Ends the program on a failure that the user has to see (a missing or broken file, a
  // run-time error): message is what the screen says of it (UTF-8, one line). The back end
  // reports the message and keeps the last screen in view until the user has seen it
  // (OnFailure); then the program ends as through Exit(code).
  [[noreturn]] void Fail(int code, std::string_view message);
  // The message of the failure the program ended with; empty after any other end.
  const std::string& FailureMessage() const { return failure_message_; }

  // The user asks the display to close (the window's close button). The back end calls
  // the handler once, inside a call where interrupts may come in, as if the user had chosen
  // to end the program there; the handler is expected to end the program (through Exit).
  // Without a handler, a close request is Exit(0).
  void SetCloseRequestHandler(std::function<void()> handler) { close_handler_ = std::move(handler); }

 protected:
  // Moves the input that has arrived at the back end into interrupt 9, byte by byte, with
  // DeliverScanByte; returns whether any byte came.
  virtual bool PumpInput() = 0;
  // Sleeps until input may have arrived or the deadline has passed.
  virtual void Sleep(std::uint64_t deadline_ms) = 0;
  // Called on every change of the speaker (0 = off).
  virtual void OnSpeaker(unsigned hz) { (void)hz; }
  // Called when the program ends, before the exit unwinds.
  virtual void OnExit(int code) { (void)code; }
  // Called by Fail before the exit: a back end with a display shows the failure and waits
  // until the user has seen it. Nothing by default.
  virtual void OnFailure(std::string_view message) { (void)message; }
  // Start time of day, in milliseconds since midnight.
  void SetStartTimeOfDay(std::uint64_t ms) { start_time_of_day_ms_ = ms; }

  void DeliverScanByte(std::uint8_t byte) { keyboard_.Interrupt(byte); }
  // Runs the close request handler (see SetCloseRequestHandler).
  void RequestClose();
  Font& MutableFont() { return font_; }

 private:
  template <class Done>
  bool Wait(std::uint64_t deadline_ms, Done done);

  TextScreen screen_;
  Font font_;
  Keyboard keyboard_;
  std::function<void()> close_handler_;
  std::string failure_message_;
  unsigned speaker_hz_ = 0;
  // The deadline of the last delay, while the delays follow each other (kNoDeadline after
  // any other wait).
  std::uint64_t delay_deadline_ms_ = kNoDeadline;
  std::uint64_t start_time_of_day_ms_ = 12ull * 3600 * 1000;
};

template <class Done>
bool Machine::Wait(std::uint64_t deadline_ms, Done done) {
  for (;;) {
    PumpInput();
    if (done()) return true;
    if (NowMs() >= deadline_ms) return false;
    Sleep(deadline_ms);
  }
}

}  // namespace pc
