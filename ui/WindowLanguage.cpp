/*
 * Holds the window language as a thread_local value: each thread starts in English, and setting it
 * changes only that thread.
 */
#include "ui/WindowLanguage.h"

namespace ui {
namespace {

thread_local Language windowLanguage = Language::English;

}  // namespace

Language WindowLanguage() {
    return windowLanguage;
}

void SetWindowLanguage(Language language) {
    windowLanguage = language;
}

}  // namespace ui
