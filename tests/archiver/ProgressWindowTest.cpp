// The progress window while a write to disk blocks the run.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "archiver/frmProc.h"
#include "platform/FileError.h"
#include "ui/Form.h"
#include "ui/Toolkit.h"

namespace {

// Counts the repaints of the windows; read by the helper thread too.
class Repaints : public ui::HeadlessToolkit {
  public:
    void Repaint(ui::Form&) override { ++count; }
    bool Draws() override { return draws; }
    std::atomic<int> count = 0;
    bool draws = true;
};

class ProgressWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::SetCurrentToolkit(&toolkit);
        ventana.SetRitmo(std::chrono::milliseconds(0));
    }
    void TearDown() override {
        ventana.Unload();
        ui::SetCurrentToolkit(nullptr);
    }

    Repaints toolkit;
    archiver::frmProc ventana;
};

// The write ends only once the window has been painted three more times:
// it runs aside while the window is painted, and is over when the call
// returns.
TEST_F(ProgressWindow, PaintedWhileAWriteToDiskBlocks) {
    ventana.Show();
    const int shown = toolkit.count;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id writer;
    bool written = false;
    ventana.AtenderMientras([&] {
        writer = std::this_thread::get_id();
        while (toolkit.count < shown + 3) {
            std::this_thread::yield();
        }
        written = true;
    });
    EXPECT_TRUE(written);
    EXPECT_NE(writer, caller);
    EXPECT_GE(toolkit.count, shown + 3);
}

// A window closed, or shown where nothing draws it (no display), is not
// painted: the write runs on the caller's thread. Either way its error
// reaches the caller.
TEST_F(ProgressWindow, AWindowNotPaintedWritesOnTheCallersThread) {
    const auto full = [] { throw platform::FileError(platform::FileError::kDiskFull, "x"); };
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        toolkit.draws = !shown;
        if (shown) {
            ventana.Show();
        }
        std::thread::id writer;
        ventana.AtenderMientras([&] { writer = std::this_thread::get_id(); });
        EXPECT_EQ(writer, std::this_thread::get_id());
        EXPECT_THROW(ventana.AtenderMientras(full), platform::FileError);
    }
    toolkit.draws = true;
    EXPECT_THROW(ventana.AtenderMientras(full), platform::FileError);
}

}  // namespace
