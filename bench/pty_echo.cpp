// pty_echo: the least a terminal program can do for a key, for bench/terminal_bench.py's floor
// of "key to last byte". It puts its terminal in raw mode and answers every read with one write
// of 150 bytes (about a lesson key's answer), after sleeping DELAY_US microseconds (1000: the
// click a lesson key plays before its answer is complete); "q" ends it.
//
//   tasto-bench-pty-echo [DELAY_US]
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
  const long delay_us = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  }
  const std::string answer(150, 'x');
  char input[256];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, input, sizeof input);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || input[0] == 'q') return 0;
    if (delay_us > 0) {
      timespec wait{delay_us / 1000000, delay_us % 1000000 * 1000};
      while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
      }
    }
    if (write(STDOUT_FILENO, answer.data(), answer.size()) < 0) return 1;
  }
}
