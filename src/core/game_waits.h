// What the game is waiting for now, kept by the routines that wait, for the
// host's view of the game (flow/host_view.h): a host may offer its own inputs
// as the answers (a gamepad's A and B at a "y/n" question). The game never
// reads it, and the state dump leaves it out.
#pragma once

enum class game_wait {
  nothing,     // the game is busy, or paces itself (a flight, the computer's turn)
  any_key,     // "Press any key"
  yes_no,      // a "y/n" question
  text_field,  // a line being typed: a name, the scoresheet's search
  battle_key,  // a key at the battle prompt: angle, speed, fire
  menu,        // the configuration screen's choices
  scoresheet,  // the scoresheet's paging keys
};

struct game_wait_now {
  game_wait what = game_wait::nothing;
  int field_length = 0;  // text_field: how many characters it takes
  // Whose move (1 or 2): battle_key, a player's name being typed, and the
  // computer's turn (nothing) while it plays that player's side.
  int player = 0;
};

extern game_wait_now waiting_now;

// Sets what the game waits for while it lives, and puts back what it waited
// for before (a scoresheet asks for a name, then goes on waiting for keys).
class waiting_for {
 public:
  explicit waiting_for(game_wait what, int field_length = 0, int player = 0) : before_(waiting_now) {
    waiting_now = game_wait_now{what, field_length, player};
  }
  ~waiting_for() { waiting_now = before_; }
  waiting_for(const waiting_for&) = delete;
  waiting_for& operator=(const waiting_for&) = delete;

 private:
  game_wait_now before_;
};
