// The "y/n" questions: the wait for an answer, once for every prompt. The
// prompts differ in small ways the players have always seen; each is a
// setting here.
#pragma once

struct yes_no_question {
  // The text columns of the "y" and of the "n" a click answers with; 0 where
  // only keys answer (before the mouse is set up). A click anywhere else,
  // the slash included, answers nothing.
  int yes_column = 0;
  int no_column = 0;
  // A click's answer is stored in key_text as a typed one would be.
  bool click_sets_key_text = false;
  // Esc ends the program instead of being ignored.
  bool escape_ends_program = false;
  // What a demonstration (the computer on both sides) answers by itself.
  bool demonstration_says_yes = false;
};

// Waits until "y" or "n" is given (keys in either case); true for "y".
bool ask_yes_no(const yes_no_question& question);
