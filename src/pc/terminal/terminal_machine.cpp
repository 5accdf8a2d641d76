#include "pc/terminal/terminal_machine.h"

#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iostream>

#include "text/messages.h"

namespace pc {
namespace {

// The flags pushed: disambiguate (1), event types (2), alternate keys (4), all keys as
// escape codes (8).
constexpr int kProtocolFlags = 1 | 2 | 4 | 8;
constexpr int kFocusReportsMode = 1004;
constexpr int kBracketedPasteMode = 2004;
constexpr int kCursorShownMode = 25;
// How long a refused terminal's late answers are waited for, beyond the answer timeout.
constexpr std::uint64_t kLateAnswerMs = 800;
// A wait up to this long (the click's 1 ms after a key) draws nothing itself: what the
// program drew before it goes out with what it draws after it, in one write, as long as
// nothing has waited a frame to be drawn.
constexpr std::uint64_t kShortWaitMs = 2;
// How long before the end of a wait that an answer waits for the machine stops sleeping and
// watches the clock.
constexpr std::chrono::microseconds kWatchedEnd{150};
// How long before that end the answer is worked out once beforehand (and forgotten), so that
// the frame after the wait is worked out on code and data still in the caches; not with less
// than the least left (it must never make the wait end late).
constexpr std::chrono::microseconds kRehearsedEnd{400}, kLeastLeftToRehearse{250};

std::string ModeQuery(int mode) { return "\x1b[?" + std::to_string(mode) + "$p"; }
std::string ModeSet(int mode, bool set) { return "\x1b[?" + std::to_string(mode) + (set ? "h" : "l"); }

}  // namespace

const char* const TerminalMachine::kNoProtocolMessage =
    "this terminal does not speak the kitty keyboard protocol (no answer to CSI ? u), so key "
    "releases and the left and right Shift and Alt cannot be told apart here; use kitty, foot, "
    "WezTerm, Ghostty, Alacritty 0.13+ or a recent Konsole";

TerminalMachine::TerminalMachine(Options options)
    : options_(WithTerminalOutput(std::move(options))),
      start_(std::chrono::steady_clock::now()),
      // SIGPIPE is ignored: a write to a reader that has gone fails (and is handled) instead
      // of ending the program with the terminal still taken.
      signals_({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGTSTP, SIGCONT, SIGWINCH}, {SIGPIPE}),
      terminal_(options_.input_fd, options_.output_fd),
      keys_([this](std::uint8_t byte) { DeliverScanByte(byte); }),
      speaker_(start_) {
#ifdef __linux__
  // Waits end when they are due, not up to the default 50 µs later: the click's 1 ms
  // between a key and the rest of its answer is one of them.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
  Query();
  TakeOver();
}

// Every way out gives the terminal back: the members do it in their destructors, the
// terminal first (its bytes, then its settings), then standard error, then the signals.
TerminalMachine::~TerminalMachine() = default;

TerminalMachine::Options TerminalMachine::WithTerminalOutput(Options options) {
  if (!isatty(options.input_fd)) throw TerminalRefused(text::Tr("standard input is not a terminal"));
  // Standard output sent elsewhere (a file): the screen still goes to the terminal.
  if (!isatty(options.output_fd)) options.output_fd = options.input_fd;
  return options;
}

std::uint64_t TerminalMachine::ElapsedMs(std::chrono::steady_clock::time_point at) const {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(at - start_).count());
}

std::uint64_t TerminalMachine::NowMs() { return ElapsedMs() - stopped_ms_; }

void TerminalMachine::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !output_dead_) {
    const ssize_t n = write(options_.output_fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{options_.output_fd, POLLOUT, 0};
      poll(&out, 1, 100);
    } else if (n < 0 && errno != EINTR) {
      output_dead_ = true;  // the terminal has gone (hang-up): nothing more to show
    }
  }
}

bool TerminalMachine::WaitReady(int timeout_ms) {
  if (timeout_ms < 0) return WaitReady(nullptr);
  const timespec timeout{timeout_ms / 1000, timeout_ms % 1000 * 1000000L};
  return WaitReady(&timeout);
}

bool TerminalMachine::WaitReady(std::chrono::steady_clock::time_point end, bool exactly) {
  for (;;) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    // The answer waiting for the wait's end worked out once, shortly before it.
    if (exactly && rehearse_ && left <= kRehearsedEnd) {
      rehearse_ = false;
      if (left < kLeastLeftToRehearse) continue;
      const TextScreen& screen = Screen();
      painter_.Rehearse(screen, CharacterGenerator(), CursorShown(screen, CharacterGenerator()));
      continue;
    }
    // A timer wakes a little late (tens of microseconds, more from a deep idle state): when
    // an answer waits for the wait's end, it sleeps until just before it and then watches
    // the clock.
    const bool watch = exactly && left <= kWatchedEnd;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 watch     ? left.zero()
                                 : exactly ? left - (rehearse_ ? kRehearsedEnd : kWatchedEnd)
                                           : left)
                                 .count();
    const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                           static_cast<long>(nanoseconds % 1000000000)};
    if (WaitReady(&timeout)) return true;
    if (!exactly) return false;
  }
}

bool TerminalMachine::WaitReady(const timespec* timeout) {
  pollfd fds[2] = {{options_.input_fd, POLLIN, 0}, {signals_.ReadEnd(), POLLIN, 0}};
  const int n = ppoll(fds, 2, timeout, nullptr);
  if (n <= 0) return false;
  // A terminal that hung up stays readable (end of file) for ever: the hang-up signal
  // ends the program; until then wait on the signals alone.
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    output_dead_ = true;
    if (!(fds[1].revents & POLLIN)) {
      close_.Ask();
      return true;
    }
  }
  return true;
}

void TerminalMachine::Query() {
  // The modes the machine changes, the terminal's name (XTVERSION: kitty's answer says it is
  // kitty; a terminal that does not know the query says nothing), the protocol's flags, then
  // the primary device attributes, which every terminal answers: an answer to that one
  // before the flags means the terminal has no protocol, and need not be waited for.
  Write(ModeQuery(kFocusReportsMode) + ModeQuery(kBracketedPasteMode) + ModeQuery(kCursorShownMode) +
        "\x1b[>q\x1b[?u\x1b[c");
  bool answered = false, finished = false;
  const auto read_answers = [&](std::uint64_t deadline) {
    std::uint8_t buffer[512];
    while (!finished) {
      const std::uint64_t now = ElapsedMs();
      if (now >= deadline) break;
      pollfd in{options_.input_fd, POLLIN, 0};
      if (poll(&in, 1, static_cast<int>(deadline - now)) <= 0) continue;
      const ssize_t n = read(options_.input_fd, buffer, sizeof buffer);
      if (n <= 0) {
        if (n == 0 || errno != EINTR) break;
        continue;
      }
      events_.clear();
      parser_.Feed({buffer, static_cast<std::size_t>(n)}, events_);
      for (const TerminalEvent& event : events_) {
        if (event.kind == TerminalEvent::Kind::kProtocolFlags) answered = finished = true;
        if (event.kind == TerminalEvent::Kind::kDeviceAttributes) finished = true;
        if (event.kind == TerminalEvent::Kind::kTerminalName) kitty_ = event.value == 1;
        if (event.kind == TerminalEvent::Kind::kModeReport) {
          if (event.value == kFocusReportsMode) found_focus_reports_ = event.state == 1 || event.state == 3;
          if (event.value == kBracketedPasteMode) found_bracketed_paste_ = event.state == 1 || event.state == 3;
          // (Shown unless the terminal says it is hidden.)
          if (event.value == kCursorShownMode) found_cursor_shown_ = event.state != 2 && event.state != 4;
        }
      }
    }
  };
  read_answers(ElapsedMs() + options_.answer_timeout_ms);
  if (answered) {
    painter_.SetKitty(kitty_);
    return;
  }
  // Refused. Answers still on their way would reach the shell once the terminal is given
  // back (echoed, then read as typed): they are read here, up to the answer that every
  // terminal gives last, for a while longer; the settings then go back with TCSAFLUSH.
  if (!finished) read_answers(ElapsedMs() + kLateAnswerMs);
  throw TerminalRefused(kNoProtocolMessage);
}

void TerminalMachine::TakeOver() {
  // The alternate screen first: the flags go on its own stack, and are popped from it.
  // In kitty the painter recolours rectangles: their extent is the rectangle's, not the
  // stream's from the first cell to the last.
  Write("\x1b[?1049h\x1b[>" + std::to_string(kProtocolFlags) + "u" + ModeSet(kFocusReportsMode, true) +
        ModeSet(kBracketedPasteMode, true) + (kitty_ ? "\x1b[2*x" : ""));
  // The screen's line drawing set (G1) and the cursor, which the drawing hides where the
  // program's shows nothing, are given back too.
  terminal_.SetGiveBackBytes("\x1b[<u" + ModeSet(kFocusReportsMode, found_focus_reports_) +
                             ModeSet(kBracketedPasteMode, found_bracketed_paste_) +
                             ModeSet(kCursorShownMode, found_cursor_shown_) + (kitty_ ? "\x1b[*x" : "") +
                             "\x1b[0m\x1b(B\x1b)B\x0f\x1b[?1049l");
  held_stderr_.Hold();
  parser_.Reset();
  CheckSize();
  Redraw();
}

void TerminalMachine::GiveBack() {
  // Whatever the terminal sent meanwhile (the releases of the last keys) is the machine's.
  terminal_.GiveBack();
  held_stderr_.Release();
}

void TerminalMachine::CheckSize() {
  winsize size{};
  if (ioctl(options_.output_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    // A terminal that does not say its size is taken to be big enough.
    size.ws_col = TextScreen::kColumns;
    size.ws_row = TextScreen::kRows;
  }
  const bool changed = size.ws_col != columns_ || size.ws_row != rows_;
  columns_ = size.ws_col;
  rows_ = size.ws_row;
  too_small_ = columns_ < TextScreen::kColumns || rows_ < TextScreen::kRows;
  if (changed) Redraw();
}

void TerminalMachine::Redraw() {
  painter_.Invalidate((columns_ - TextScreen::kColumns) / 2 + 1, (rows_ - TextScreen::kRows) / 2 + 1);
  shown_.Invalidate();
  policy_.Forget();
}

void TerminalMachine::ShowEnlargeRequest() {
  const std::string message = "Okno terminala ma " + std::to_string(columns_) + " × " +
                              std::to_string(rows_) +
                              " znaków, a program potrzebuje co najmniej 80 × 25. Powiększ je, "
                              "a program ruszy dalej.";
  Write(PlainPage(message, columns_, rows_));
}

bool TerminalMachine::WaitForSize() {
  if (!too_small_) return false;
  const bool released = keys_.ReleaseAll();
  const std::uint64_t stood_from = ElapsedMs();
  speaker_.Change(0);
  ShowEnlargeRequest();
  while (too_small_ && !close_.Asked()) {
    speaker_.InWait(kNoDeadline);
    WaitReady(PollTimeoutMs(0, speaker_.MsUntilDue()));
    speaker_.CloseWhenDue();
    ReadInput(false);
    const int columns = columns_, rows = rows_;
    HandleSignals();
    if (too_small_ && (columns != columns_ || rows != rows_)) ShowEnlargeRequest();
  }
  stopped_ms_ += ElapsedMs() - stood_from;
  speaker_.Change(SpeakerHz());
  return released;
}

bool TerminalMachine::HandleKey(const TerminalEvent& event, bool deliver) {
  if (event.action == KeyAction::kPress) pressed_ = true;
  if (!deliver) return false;
  if (event.action == KeyAction::kRelease) return keys_.Release(event.key);
  keys_.Press(event.key);
  return true;
}

bool TerminalMachine::ReadInput(bool deliver) {
  bool delivered = false;
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = read(options_.input_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    events_.clear();
    parser_.Feed({buffer, static_cast<std::size_t>(n)}, events_);
    for (const TerminalEvent& event : events_) {
      if (event.kind == TerminalEvent::Kind::kKey) delivered = HandleKey(event, deliver) || delivered;
      else if (event.kind == TerminalEvent::Kind::kFocusOut) delivered = keys_.ReleaseAll() || delivered;
    }
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  return delivered;
}

bool TerminalMachine::Suspend() {
  const bool released = keys_.ReleaseAll();
  const std::uint64_t stood_from = ElapsedMs();
  speaker_.Change(0);
  GiveBack();
  // Stop as the shell expects, by the default action; the program goes on here after fg.
  signals_.RaiseWithDefaultAction(SIGTSTP);
  // The shell may have changed the terminal meanwhile: what it is now is what is given back.
  terminal_.TakeAgain();
  TakeOver();
  stopped_ms_ += ElapsedMs() - stood_from;
  speaker_.Change(SpeakerHz());
  return released;
}

bool TerminalMachine::HandleSignals() {
  bool delivered = false;
  for (const int signal_number : signals_.Take()) {
    switch (signal_number) {
      case SIGWINCH: CheckSize(); break;
      case SIGTSTP: delivered = Suspend() || delivered; break;
      case SIGCONT:
        // Continued after a stop the machine did not see coming (SIGSTOP): its settings
        // may be gone; set them again and draw everything anew.
        if (terminal_.TakenOver()) {
          terminal_.Reenter();
          CheckSize();
          Redraw();
        }
        break;
      default:
        // SIGINT, SIGTERM, and the others that would end the program (SIGHUP, SIGQUIT,
        // SIGUSR1, SIGALRM): a close request, so that the terminal is given back. After a
        // hang-up the terminal may still be there: its bytes are tried all the same.
        close_.Ask();
        break;
    }
  }
  return delivered;
}

bool TerminalMachine::PumpInput() {
  bool delivered = HandleSignals();
  if (too_small_ && !close_.Asked()) delivered = WaitForSize() || delivered;
  delivered = ReadInput(true) || delivered;
  Present(true, true);
  if (close_.TakeForDelivery()) RequestClose();
  return delivered;
}

void TerminalMachine::Sleep(std::uint64_t deadline_ms) {
  // The clock read once: the wait's end below is reckoned from the same moment as now.
  const auto called = std::chrono::steady_clock::now();
  const std::uint64_t now = ElapsedMs(called) - stopped_ms_;
  Present(false, deadline_ms > now && deadline_ms - now <= kShortWaitMs);
  if (now >= deadline_ms) return;
  // The terminal blinks the cursor and the blinking cells itself: no wake for the blinks.
  speaker_.InWait(deadline_ms == kNoDeadline ? kNoDeadline : deadline_ms - now);
  const std::uint64_t wake_ms = WakeMs(now, deadline_ms, false, speaker_.MsUntilDue());
  if (wake_ms == kNoDeadline) {
    WaitReady(nullptr);
  } else {
    // A wait lasts its whole milliseconds from when it began (the click's 1 ms from the
    // tone's start, however far into the clock's millisecond that was), to the microsecond
    // rather than to the next millisecond a timeout in milliseconds would give; the same
    // wait woken by input keeps its end.
    if (wake_ms != wait_wake_ms_ || called >= wait_end_) {
      wait_wake_ms_ = wake_ms;
      wait_end_ = called + std::chrono::milliseconds(wake_ms - now);
      rehearse_ = holding_;
    }
    WaitReady(wait_end_, holding_);
  }
  speaker_.CloseWhenDue();
}

bool TerminalMachine::CursorShown(const TextScreen& screen, const Font& font) {
  const int column = screen.Column(), row = screen.Row();
  return UnderlineShows(screen, font, {true, true}, column, row) ||
         UnderlineShows(screen, font, {true, false}, column, row);
}

void TerminalMachine::Present(bool throttled, bool may_hold) {
  if (too_small_ || output_dead_) return;
  const TextScreen& screen = Screen();
  const Font& font = CharacterGenerator();
  // The terminal's own cursor and blinking stand for the VGA's.
  constexpr BlinkPhase kSteady{.cursor_on = false, .characters_on = true};
  if (!shown_.MayHaveChanged(screen, font, kSteady)) return;
  const std::uint64_t now = ElapsedMs();
  if (!holding_) held_from_ms_ = now;
  holding_ = true;
  // (What is held is drawn whole when it goes: the painter orders the regions of the whole
  // answer, the arrow drawn after the click beside the one erased before it.)
  if (may_hold && now - held_from_ms_ < PresentPolicy::kFrameMs) return;
  if (!policy_.Due(now, throttled)) return;
  holding_ = false;
  shown_.Changes(screen, font, kSteady);
  frame_.clear();
  // The VGA's cursor shows nothing over a cell of its own colour (the program parks it on a
  // full block): the terminal's is hidden there.
  const bool cursor_shown = CursorShown(screen, font);
  painter_.Paint(screen, font, shown_.ChangedCells(), frame_, cursor_shown);
  Write(frame_);
  policy_.Presented(now);
}

void TerminalMachine::OnSpeaker(unsigned hz) { speaker_.Change(hz); }

void TerminalMachine::OnFailure(std::string_view message) {
  std::cerr << "tastopisarz: " << message << std::endl;
  Sound(0);
  // Keys already on their way were meant for the program, not as the answer to this screen.
  ReadInput(false);
  pressed_ = false;
  while (!close_.Asked() && !pressed_) {
    if (too_small_) WaitForSize();
    Present(false, false);
    speaker_.InWait(kNoDeadline);
    const bool ready = WaitReady(PollTimeoutMs(0, speaker_.MsUntilDue()));
    speaker_.CloseWhenDue();
    if (!ready) continue;
    HandleSignals();
    ReadInput(false);
  }
}

}  // namespace pc
