#pragma once

// Message and input boxes that wait for a person, and a way to close them
// all from the program: a program told to stop (a stop signal) must not wait
// for an answer that may never come. A box waits inside the thread's message
// loop, so what closes it runs from there too (a timer, a posted callback).

namespace ui {

// Held by a box for as long as it waits for a person.
class BoxWait {
  public:
    BoxWait();
    ~BoxWait();
    BoxWait(const BoxWait&) = delete;
    BoxWait& operator=(const BoxWait&) = delete;

    // Whether CloseWaitingBoxes was called on this thread since the box
    // opened: the box is then answered as its close box would answer it (a
    // message box returns, an input box answers as cancelled).
    bool Closed() const;

  private:
    unsigned closingsAtOpen_;
};

// Closes every box of the calling thread that waits now; a box opened later
// waits again. Returns whether a box was waiting.
bool CloseWaitingBoxes();

}  // namespace ui
