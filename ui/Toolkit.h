#pragma once

// The window toolkit of a thread. Without a screen the headless toolkit
// stands in: windows have no view, their models run as they would with one.
// A toolkit with views (ui/qt) is installed by the program when a display is
// there.

namespace ui {

class Form;

class Toolkit {
  public:
    virtual ~Toolkit() = default;
    // A window was shown (modeless or modal): give it a view if it has none.
    virtual void FormShown(Form& form) = 0;
    // Runs until `form` is hidden, processing the thread's messages (the
    // toolkit's events, posted callbacks and timers).
    virtual void RunModal(Form& form) = 0;
    // Processes the toolkit's own pending events, without waiting.
    virtual void ProcessEvents() = 0;
    // Draws `form` on the screen now, without handling a person's input
    // (a window without a view has nothing to draw).
    virtual void Repaint(Form&) {}
    // Whether the windows shown on this thread get views that draw them (the
    // headless toolkit: never). Work done only to keep a window painted can
    // be skipped when it is false.
    virtual bool Draws() { return false; }
};

// No views. A modal window runs the thread's message loop until it is hidden
// or until nothing is left that could hide it (no posted callback and no
// timer), so that a window that no person can close does not hang the
// program.
class HeadlessToolkit : public Toolkit {
  public:
    void FormShown(Form&) override {}
    void RunModal(Form& form) override;
    void ProcessEvents() override {}
};

// The toolkit of the calling thread: the one set by SetCurrentToolkit, else
// the headless one.
Toolkit& CurrentToolkit();
// Makes `toolkit` (not owned; it must outlive its use) the calling thread's
// toolkit; nullptr goes back to the headless one.
void SetCurrentToolkit(Toolkit* toolkit);

// "Process pending window messages": the toolkit's events, then the
// callbacks and timers of the thread's message loop.
void ProcessPendingMessages();

}  // namespace ui
