#pragma once

#include <functional>

class QWidget;

namespace tv {

// The keys of a window's buttons, the same in every window: ENTER (and SPACE, as Qt has it) on a
// focused button presses it, and ESC on it runs the window's escape action. A button that the
// window gave a key-down handler of its own (KeyRouter) keeps it: the window's key table comes
// first.
//
// No push button of the window is a dialog's default button, so ENTER in an edit or a memo never
// presses one. An ESC that no control of the window takes (in a memo, on a radio item) runs
// `strayEscape`, and nothing when there is none, where a dialog would close by itself.
//
// Called once, after the window's controls and their own key handlers are made.
void armButtonKeys(QWidget* window, std::function<void()> escape, std::function<void()> strayEscape = {});

} // namespace tv
