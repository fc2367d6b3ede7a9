/*
 * Answers a "y/n" question from typed keys or clicks, looping over wait_event until one of them
 * gives "y" or "n". A demonstration skips the loop: it pauses, fills the event fields as a key
 * press would and returns the preset answer.
 */
#include "console/yes_no.h"

#include <string>

#include "console/events.h"
#include "console/keys.h"
#include "console/program_end.h"
#include "core/computer_choice.h"
#include "core/game_state.h"
#include "core/game_waits.h"
#include "platform/devices.h"

bool ask_yes_no(const yes_no_question& question) {
  if (demonstration_running()) {
    delay(demonstration_reading_pause);
    // As if the answer had been typed.
    const char answer = question.demonstration_says_yes ? 'y' : 'n';
    game.event_buttons = 0;
    game.key_text = std::string(1, answer);
    game.key_code = answer;
    return question.demonstration_says_yes;
  }
  const bool clicks_answer = question.yes_column != 0;
  const waiting_for question_waits(game_wait::yes_no);
  for (;;) {
    wait_event();
    std::string answer = game.key_text;
    // The click's answer replaces key_text even when it is empty, so a click beside the letters
    // keeps the question open whatever key_text holds.
    if (clicks_answer && game.event_buttons != 0) {
      answer = click_answer(question.yes_column, question.no_column);
      if (question.click_sets_key_text) game.key_text = answer;
    }
    if (answer == "y" || answer == "n") return answer == "y";
    if (question.escape_ends_program && game.key_code == key::escape) shut_down();
  }
}
