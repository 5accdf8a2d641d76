// A request to close the display (the window's close button, a signal that ends the program),
// handed to the program once: the back end notes it where it sees it, and delivers it at its
// next point where interrupts may come in (Machine::RequestClose); later requests are the same
// one.
#pragma once

namespace pc {

class CloseRequest {
 public:
  void Ask() { asked_ = true; }
  bool Asked() const { return asked_; }
  // True the first time it is called after Ask, never again.
  bool TakeForDelivery() {
    if (!asked_ || delivered_) return false;
    delivered_ = true;
    return true;
  }

 private:
  bool asked_ = false, delivered_ = false;
};

}  // namespace pc
