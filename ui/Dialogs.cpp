/*
 * Implements the headless dialogs and the per-thread switch that chooses which dialogs the program
 * talks to. A message box is recorded, written to standard error as one line and, when held, waits
 * in the thread's message loop until a BoxWait closing. An input box is recorded and then either
 * waits and answers as cancelled, or takes the front of the answer queue. CurrentDialogs falls
 * back to the thread's own HeadlessDialogs whenever no pointer is set.
 */
#include "ui/Dialogs.h"

#include <iostream>
#include <utility>

#include "ui/BoxWait.h"
#include "ui/MessageLoop.h"

namespace ui {
namespace {

// Per thread and not owned; null selects the thread's headless dialogs.
thread_local Dialogs* currentDialogs = nullptr;

// A text on one line: line ends become " / ".
std::string oneLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // "\r\n" counts as one line end, so "a\r\nb" becomes "a / b", while "a\n\nb" becomes
            // "a /  / b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += " / ";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

void HeadlessDialogs::SetProgramName(std::string programName) {
    programName_ = std::move(programName);
}

std::string HeadlessDialogs::StderrLine(const Message& message) const {
    // Only Critical is marked [error]. With no title and program name "Quillora", text "No
    // file\nfound" gives "[message] Quillora: No file / found".
    const char* kind = message.icon == Icon::Critical ? "[error] " : "[message] ";
    const std::string& title = message.title.empty() ? programName_ : message.title;
    return kind + oneLine(title) + ": " + oneLine(message.text);
}

void HeadlessDialogs::hold() const {
    // The BoxWait exists before the loop runs, so a closing that runs from the loop is counted;
    // the loop stops once this box is closed.
    const BoxWait wait;
    MessageLoop::Current().RunUntil([&wait] { return wait.Closed(); });
}

void HeadlessDialogs::MsgBox(const std::string& text, const std::string& title, Icon icon) {
    messages_.push_back({text, title, icon});
    // Recorded and flushed before a held box starts waiting, so the line is out while it waits.
    std::cerr << StderrLine(messages_.back()) << '\n' << std::flush;
    if (hold_) {
        hold();
    }
}

std::optional<std::string> HeadlessDialogs::InputBox(const std::string& prompt,
                                                     const std::string& title,
                                                     const std::string& defaultText) {
    questions_.push_back({prompt, title, defaultText});
    if (hold_) {
        hold();
        // A held input box never takes a queued answer.
        return std::nullopt;
    }
    if (answers_.empty()) {
        return std::nullopt;
    }
    // A queued nullopt answers as a cancel.
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void HeadlessDialogs::QueueAnswer(std::optional<std::string> answer) {
    answers_.push_back(std::move(answer));
}

void HeadlessDialogs::Clear() {
    messages_.clear();
    questions_.clear();
    answers_.clear();
    // Clearing also stops holding boxes.
    hold_ = false;
}

HeadlessDialogs& ThreadHeadlessDialogs() {
    thread_local HeadlessDialogs dialogs;
    return dialogs;
}

Dialogs& CurrentDialogs() {
    return currentDialogs != nullptr ? *currentDialogs : ThreadHeadlessDialogs();
}

void SetCurrentDialogs(Dialogs* dialogs) {
    currentDialogs = dialogs;
}

}  // namespace ui
