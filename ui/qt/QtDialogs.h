#pragma once

// Message and input boxes on Qt: QMessageBox with its OK button only (and the
// critical-error icon where asked), QInputDialog with the prompt, the title
// and the default text. A box is modal, transient for the window it comes
// from (the modal window, else the active one), which has the focus again
// once the box is answered; the thread's posted callbacks and timers keep
// running while it waits, and CloseWaitingBoxes (ui/BoxWait.h) from there
// closes it. The default (empty) title is the program's name.
// On a thread where Qt does not draw, the thread's headless dialogs answer
// instead.

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "ui/Dialogs.h"

class QInputDialog;
class QMessageBox;

namespace ui::qt {

class QtDialogs final : public Dialogs {
  public:
    explicit QtDialogs(std::string programName);

    void MsgBox(const std::string& text, const std::string& title, Icon icon) override;
    // The text typed, or nothing when the person cancels.
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;

    // The boxes as MsgBox and InputBox show them, not yet shown, with Qt's own
    // texts (their buttons) in the thread's window language.
    std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& text, const std::string& title,
                                                Icon icon) const;
    std::unique_ptr<QInputDialog> MakeInputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText) const;

  private:
    QString title(const std::string& title) const;

    std::string programName_;
};

}  // namespace ui::qt
