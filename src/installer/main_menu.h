// The interactive run's main loop: six tasks in a fixed order, the finished ones checked, the
// first unfinished one highlighted each time the menu comes back, until the user confirms
// leaving.
#pragma once

#include <cstdint>

// The characters in front of an item: a check mark for a task done, a blank for one to do.
constexpr uint8_t kCheckMark = 0xFB;
constexpr char kNotDoneMark = ' ';

// Runs the main menu until leaving has been confirmed ("Return to DOS" or Esc, then Enter at the
// exit question).
void MainMenu();
