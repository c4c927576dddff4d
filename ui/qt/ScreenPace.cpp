/*
 * Paces a window's painting to its screen's refresh rate. Hold lets a paint through once a frame
 * interval has passed since the last frame. Otherwise it holds the paint and arms next_ for the
 * rest of the interval. When next_ fires, frame sends an UpdateRequest through Now. Now calls
 * frame_ and paints with painting_ set, so Hold lets that nested paint through.
 */
#include "ui/qt/ScreenPace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace ui::qt {
namespace {

// The refresh rate taken when the screen tells none.
constexpr qreal kDefaultRefreshRate = 60;

}  // namespace

ScreenPace::ScreenPace(QWidget& window, std::function<void()> frame)
    : window_(&window), frame_(std::move(frame)) {
    next_.setSingleShot(true);
    next_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&next_, &QTimer::timeout, &next_, [this] { this->frame(); });
}

int ScreenPace::msToNextFrame() const {
    if (!sinceFrame_.isValid()) {
        return 0;
    }
    const QScreen* screen = window_->screen();
    const qreal rate = screen != nullptr && screen->refreshRate() >= 1 ? screen->refreshRate()
                                                                       : kDefaultRefreshRate;
    // At 60 Hz the interval is 16 ms: 10 ms after the last frame the wait is 6 ms, and past 16 ms
    // it is 0. Before any frame the wait is 0, so the first paint passes.
    const auto interval = static_cast<qint64>(1000 / rate);
    return static_cast<int>(std::max<qint64>(interval - sinceFrame_.elapsed(), 0));
}

bool ScreenPace::Hold() {
    if (painting_) {
        return false;
    }
    if (!next_.isActive() && msToNextFrame() == 0) {
        sinceFrame_.start();
        return false;
    }
    Ask();
    return true;
}

void ScreenPace::Ask() {
    if (!next_.isActive()) {
        next_.start(msToNextFrame());
    }
}

void ScreenPace::frame() {
    Now([this] {
        // Qt paints whatever of the window is waiting to be painted.
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window_, &request);
    });
}

void ScreenPace::Now(const std::function<void()>& paint) {
    next_.stop();
    sinceFrame_.start();
    frame_();
    const QScopedValueRollback<bool> painting(painting_, true);
    paint();
}

}  // namespace ui::qt
