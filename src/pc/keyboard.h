// The keyboard side of the emulated PC: the controller's data port 60h, the interrupt 9
// vector, and the BIOS keyboard handler with its shift states and 16-entry buffer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

// An interrupt vector: a handler and the data it works on (the far address of the PC).
struct InterruptVector {
  void (*handler)(void* context) = nullptr;
  void* context = nullptr;
  bool operator==(const InterruptVector&) const = default;
};

// One BIOS buffer entry: the character (0 for an extended key) and the scan code.
struct BiosKey {
  std::uint8_t ch;
  std::uint8_t scan;
};

class Keyboard {
 public:
  Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Port 60h: reading gives the byte the keyboard sent last. A write goes to the keyboard
  // itself and does not change what is read; writes are recorded for inspection.
  std::uint8_t ReadPort60() const { return port60_; }
  void WritePort60(std::uint8_t byte) { port_writes_.push_back(byte); }
  const std::vector<std::uint8_t>& PortWrites() const { return port_writes_; }

  InterruptVector GetVector() const { return vector_; }
  void SetVector(InterruptVector vector) { vector_ = vector; }
  // The vector of the BIOS handler, which the machine installs at power-on.
  InterruptVector BiosVector() { return {&Keyboard::BiosHandler, this}; }

  // A byte from the keyboard: latched into port 60h, then interrupt 9 is raised.
  void Interrupt(std::uint8_t byte);

  // The BIOS buffer as DOS reads it: a waiting key, and its bytes one at a time (an extended
  // key gives 0, then its scan code on the next read). ReadByte must only be called when
  // ByteWaiting() is true.
  bool ByteWaiting() const { return pending_scan_ != 0 || count_ > 0; }
  std::uint8_t ReadByte();
  void ClearBuffer();

 private:
  static void BiosHandler(void* context);
  void HandleScanByte(std::uint8_t byte);
  void Store(std::uint8_t ch, std::uint8_t scan);

  std::uint8_t port60_ = 0;
  std::vector<std::uint8_t> port_writes_;
  InterruptVector vector_;

  // BIOS state.
  bool e0_ = false;
  bool shift_left_ = false, shift_right_ = false, ctrl_ = false, alt_ = false;
  bool caps_lock_ = false;
  std::array<BiosKey, 16> buffer_{};
  int head_ = 0;
  int count_ = 0;
  std::uint8_t pending_scan_ = 0;
};

}  // namespace pc
