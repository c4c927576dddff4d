/*
 * Splits a text file into comma-separated values one at a time, reading the next line only when
 * the current one has no value left. Next skips leading blanks and hands quoted or plain parsing
 * to the helpers, which leave pos_ on the separating comma or at the line end; Next then steps
 * over the comma or closes the line.
 */
#include "platform/SequentialInput.h"

namespace platform {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

SequentialInput::SequentialInput(const std::filesystem::path& path) : reader_(path) {}

bool SequentialInput::AtEnd() {
    return !lineOpen_ && reader_.AtEnd();
}

std::string SequentialInput::Next() {
    if (!lineOpen_) {
        if (!reader_.ReadLine(line_)) {
            throw FileError(FileError::kInputPastEnd, reader_.path());
        }
        pos_ = 0;
        ++lineNumber_;
        lineOpen_ = true;
    }
    while (pos_ < line_.size() && isBlank(line_[pos_])) {
        ++pos_;
    }
    std::string value = pos_ < line_.size() && line_[pos_] == '"' ? quotedValue() : plainValue();
    // The separator: a comma keeps the line open for one more value, the line
    // end closes it.
    if (pos_ < line_.size()) {
        // For the line "1," the first call stops on the comma and steps to the end; lineOpen_
        // stays true, so the next call returns the empty value there and closes the line.
        ++pos_;
    } else {
        lineOpen_ = false;
    }
    return value;
}

std::string SequentialInput::quotedValue() {
    const std::size_t start = pos_ + 1;
    std::size_t close = line_.find('"', start);
    if (close == std::string::npos) {
        close = line_.size();
    }
    std::string value = line_.substr(start, close - start);
    const std::size_t comma = line_.find(',', close);
    pos_ = comma == std::string::npos ? line_.size() : comma;
    return value;
}

std::string SequentialInput::plainValue() {
    const std::size_t comma = line_.find(',', pos_);
    const std::size_t end = comma == std::string::npos ? line_.size() : comma;
    std::size_t last = end;
    while (last > pos_ && isBlank(line_[last - 1])) {
        --last;
    }
    std::string value = line_.substr(pos_, last - pos_);
    pos_ = end;
    return value;
}

}  // namespace platform
