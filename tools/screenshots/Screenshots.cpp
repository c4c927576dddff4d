// The screenshot program: quillora-screenshots FOLDER [WORD]. Draws every
// registered window state (or those whose file name holds WORD) offscreen
// and writes FOLDER/WINDOW-STATE.png for each, printing every file written.
// Exits with 1 when a state fails or takes no picture.

#include "tools/screenshots/Screenshots.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "ui/Dialogs.h"
#include "ui/Toolkit.h"
#include "ui/qt/Application.h"
#include "ui/qt/FormView.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/QtToolkit.h"

namespace screenshots {
namespace {

std::vector<Window>& Registry() {
    static std::vector<Window> windows;
    return windows;
}

// The offscreen platform says so whenever a window asks for what only a
// window manager does; it tells nothing about the pictures.
void QuietPlatform(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("This plugin does not support") ||
        message.startsWith("QStandardPaths: XDG_RUNTIME_DIR")) {
        return;
    }
    std::cerr << (type == QtWarningMsg ? "warning: " : "") << message.toStdString() << '\n';
}

// The picture of a window with a title bar drawn above it, since offscreen
// windows have no frame: the caption is part of what a person checks.
QImage Framed(QWidget& window) {
    const QImage content = window.grab().toImage();
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 10;
    const int width =
        std::max(content.width(), metrics.horizontalAdvance(window.windowTitle()) + 24);
    QImage framed(width + 2, content.height() + bar + 2, QImage::Format_ARGB32);
    framed.fill(QColor(90, 90, 90));
    QPainter painter(&framed);
    painter.fillRect(1, 1, width, bar, QColor(44, 82, 140));
    painter.fillRect(1, bar + 1, width, content.height(), window.palette().window());
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(QRect(10, 1, width - 10, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     window.windowTitle());
    painter.drawImage(1, bar + 1, content);
    return framed;
}

class FileCamera final : public Camera {
  public:
    FileCamera(const ui::qt::QtToolkit& toolkit, const ui::qt::QtDialogs& dialogs)
        : toolkit_(toolkit), dialogs_(dialogs) {}

    // The file the next picture goes to.
    void Aim(std::filesystem::path file) {
        file_ = std::move(file);
        taken_ = 0;
    }
    int Taken() const { return taken_; }

    void Photo(const ui::Form& form) override {
        QWidget* window = toolkit_.Window(form);
        if (window == nullptr || window->isHidden()) {
            throw std::runtime_error("the window is not shown (Show() it before its picture)");
        }
        // What waits for the screen's next frame (a list's latest lines) is
        // drawn first: the picture shows the window as the model stands.
        toolkit_.View(form)->DrawFrame();
        take(*window);
    }

    void Photo(QWidget& widget) override {
        if (widget.isHidden()) {
            widget.show();
        }
        take(widget);
    }

    const ui::qt::QtDialogs& Dialogs() const override { return dialogs_; }

  private:
    void take(QWidget& window) {
        if (taken_ > 0) {
            throw std::runtime_error("a state takes one picture only");
        }
        QCoreApplication::processEvents();  // layouts settle, pending paints are done
        if (!Framed(window).save(QString::fromStdString(file_.string()), "PNG")) {
            throw std::runtime_error("cannot write " + file_.string());
        }
        ++taken_;
    }

    const ui::qt::QtToolkit& toolkit_;
    const ui::qt::QtDialogs& dialogs_;
    std::filesystem::path file_;
    int taken_ = 0;
};

// Draws every state wanted; returns how many failed.
int TakeAll(const std::filesystem::path& folder, std::string_view word, FileCamera& camera,
            int& written) {
    std::vector<Window> windows = Windows();
    std::stable_sort(windows.begin(), windows.end(),
                     [](const Window& a, const Window& b) { return a.name < b.name; });
    int failed = 0;
    for (const Window& window : windows) {
        for (const State& state : window.states) {
            const std::string name = window.name + "-" + state.name + ".png";
            if (name.find(word) == std::string::npos) {
                continue;
            }
            camera.Aim(folder / name);
            try {
                state.take(camera);
                if (camera.Taken() == 0) {
                    throw std::runtime_error("the state took no picture");
                }
                std::cout << (folder / name).string() << '\n';
                ++written;
            } catch (const std::exception& error) {
                std::cerr << name << ": " << error.what() << '\n';
                ++failed;
            }
        }
    }
    return failed;
}

}  // namespace

Register::Register(std::string window, std::vector<State> states) {
    Registry().push_back({std::move(window), std::move(states)});
}

const std::vector<Window>& Windows() {
    return Registry();
}

}  // namespace screenshots

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: quillora-screenshots FOLDER [WORD]\n";
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path folder = argv[1];
    const std::string_view word = argc == 3 ? argv[2] : "";
    std::filesystem::create_directories(folder);

    qInstallMessageHandler(screenshots::QuietPlatform);
    ui::qt::QtToolkit toolkit("Quillora");
    ui::qt::QtDialogs dialogs("Quillora");
    if (ui::qt::ThreadApplication("quillora-screenshots") == nullptr) {
        std::cerr << "quillora-screenshots: Qt cannot draw here\n";
        return 1;
    }
    ui::SetCurrentToolkit(&toolkit);
    ui::SetCurrentDialogs(&dialogs);

    screenshots::FileCamera camera(toolkit, dialogs);
    int written = 0;
    const int failed = screenshots::TakeAll(folder, word, camera, written);
    ui::SetCurrentToolkit(nullptr);
    ui::SetCurrentDialogs(nullptr);
    std::cout << "screenshots: " << written << " pictures in " << folder.string() << '\n';
    return failed == 0 && written > 0 ? 0 : 1;
}
