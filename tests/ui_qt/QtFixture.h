#pragma once

// The Qt toolkit and boxes installed for one test, drawing offscreen, and
// ways for a test to act as the person in front of the screen.

#include <gtest/gtest.h>

#include <functional>

#include "ui/qt/QtDialogs.h"
#include "ui/qt/QtToolkit.h"

class QWidget;

namespace uiqttest {

class QtTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    ui::qt::QtToolkit toolkit{"prueba"};
    ui::qt::QtDialogs dialogs{"prueba"};
};

// Answers the next modal box or window once it is on the screen: `answer`
// runs from the thread's message loop, which keeps running while the box
// waits. With `over`, only a modal window other than `over` is answered
// (a box that a modal window `over` opens).
void WhenModal(std::function<void(QWidget&)> answer, const QWidget* over = nullptr);

// A person's click on `widget`: a mouse press and release queued as window
// events, so that they are handled only when Qt's events are processed.
void QueueClick(QWidget& widget);

// Whether what the screen shows of `widget` (its window's backing store) is
// the widget as it stands now.
bool OnScreenAsItStands(QWidget& widget);

}  // namespace uiqttest
