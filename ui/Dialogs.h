#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class Icon { None, Critical };

// Message box (OK only, with or without the critical-error icon) and input
// box behind one interface, so that the program's logic runs the same with a
// window toolkit or without one.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual void MsgBox(const std::string& text, const std::string& title, Icon icon) = 0;
    // The answer, or nothing when the user cancels.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) = 0;
};

// Dialogs without a screen: every message box is recorded and written to
// standard error as one line; input boxes are recorded and answered from a
// queue that tests fill, an empty queue answering as a cancel. Boxes answer
// at once, unless held. A box without a title of its own is written with the
// program's name, as a window toolkit titles it.
class HeadlessDialogs : public Dialogs {
  public:
    struct Message {
        std::string text;
        std::string title;
        Icon icon;
    };
    struct Question {
        std::string prompt;
        std::string title;
        std::string defaultText;
    };

    void MsgBox(const std::string& text, const std::string& title, Icon icon) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;

    // Queues the answer of a later input box (nothing: the user cancels).
    void QueueAnswer(std::optional<std::string> answer);

    // Held, a box waits as one on a screen does for a person who does not
    // answer: it runs the thread's message loop until CloseWaitingBoxes
    // (ui/BoxWait.h) closes it, or until nothing is left that could (nothing
    // posted, no timer). A held input box then answers as cancelled. For
    // tests of what reaches a program while a box waits.
    void HoldBoxes(bool hold) { hold_ = hold; }

    const std::vector<Message>& Messages() const { return messages_; }
    const std::vector<Question>& Questions() const { return questions_; }
    // Forgets the recorded boxes and the queued answers; boxes answer at
    // once again.
    void Clear();

    // The title of the boxes that have none of their own ("Quillora"); none
    // until it is set.
    void SetProgramName(std::string programName);

    // The line written to standard error for a message box.
    std::string StderrLine(const Message& message) const;

  private:
    void hold() const;

    std::string programName_;
    std::vector<Message> messages_;
    std::vector<Question> questions_;
    std::deque<std::optional<std::string>> answers_;
    bool hold_ = false;
};

// The dialogs of the calling thread: the one set by SetCurrentDialogs, else
// the thread's own HeadlessDialogs.
Dialogs& CurrentDialogs();
// Makes `dialogs` (not owned; it must outlive its use) the calling thread's
// dialogs; nullptr goes back to the thread's headless dialogs.
void SetCurrentDialogs(Dialogs* dialogs);
// The calling thread's own headless dialogs (current unless replaced).
HeadlessDialogs& ThreadHeadlessDialogs();

}  // namespace ui
