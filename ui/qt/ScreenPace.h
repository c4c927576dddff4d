#pragma once

// Draws a top-level window at the pace of its screen. Qt paints a changed
// window whenever its events are processed; a loop that processes them once
// a line (the wait step of an import) would have it painted a thousand times
// a second, for a screen that shows sixty. Here a paint request that comes
// sooner than one frame after the last frame waits, and everything changed
// meanwhile is painted together at the next frame. Work a view leaves for a
// frame (a list's new entries) is done at the frame, just before the paint.
// A person's input is never held: only the pixels wait, at most one frame.

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class QWidget;

namespace ui::qt {

class ScreenPace {
  public:
    // `frame` runs at every frame, before the window is painted.
    ScreenPace(QWidget& window, std::function<void()> frame);
    ScreenPace(const ScreenPace&) = delete;
    ScreenPace& operator=(const ScreenPace&) = delete;

    // A paint request reaches the window: false lets it through now (a frame
    // is due), true keeps it for the next frame.
    bool Hold();
    // Asks for a frame: the next one, at once when one is due.
    void Ask();
    // A frame now, whatever the pace: `frame` runs, then `paint` paints the
    // window, no request held.
    void Now(const std::function<void()>& paint);

  private:
    int msToNextFrame() const;
    void frame();

    QWidget* window_;
    std::function<void()> frame_;
    QElapsedTimer sinceFrame_;
    QTimer next_;
    bool painting_ = false;
};

}  // namespace ui::qt
