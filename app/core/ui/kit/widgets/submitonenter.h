#pragma once

#include <functional>

class QWidget;

namespace Core::Ui {

// Enter and the keypad's Enter inside `part` (any widget below it that leaves the key alone) run
// `action`, key repeats included; an empty action makes the keys do nothing. With `autofocus`,
// `part` takes the keyboard focus when it is shown, so Enter works before anything is clicked.
void submitOnEnter(std::function<void()> action, QWidget *part, bool autofocus = true);

} // namespace Core::Ui
