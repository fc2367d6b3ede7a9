/*
 * Turns real time into the replay's clock as a straight line from a base point, with the speed as
 * its slope, flat while paused. Pausing, stepping and changing speed first move that base to the
 * present, so the clock goes on without a jump.
 */
#include "hosts/common/replay_pace.h"

namespace {

constexpr double never = 1e300;

}  // namespace

double replay_pace::now(double real_now) const {
  if (paused_) return replay_base_;
  return replay_base_ + (real_now - real_base_) * speed_;
}

double replay_pace::real_seconds_until(double t, double real_now) const {
  const double left = t - now(real_now);
  if (left <= 0) return left;
  return paused_ ? never : left / speed_;
}

// Must run before speed_ or paused_ changes, as now() still needs the old ones. From base 10 real
// and 5 replay at speed 4, real 12 gives base 12 and 13.
void replay_pace::rebase(double real_now) {
  replay_base_ = now(real_now);
  real_base_ = real_now;
}

void replay_pace::set_paused(bool paused, double real_now) {
  rebase(real_now);
  paused_ = paused;
}

void replay_pace::control(replay_control what, double real_now) {
  switch (what) {
    case replay_control::pause:
      stepping_ = false;
      set_paused(!paused_, real_now);
      break;
    case replay_control::step:
      // On to the next turn's start, from a pause or while running.
      stepping_ = true;
      set_paused(false, real_now);
      break;
    case replay_control::speed:
      rebase(real_now);
      speed_ = speed_ == 1 ? fast : 1;
      break;
    case replay_control::none:
    case replay_control::leave: break;
  }
}

void replay_pace::note_turn(int player, double real_now) {
  // A 0 is stored below too, so the same player's turn after a gap counts as new.
  const bool begins = player != 0 && player != turn_player_;
  turn_player_ = player;
  if (begins && stepping_) {
    stepping_ = false;
    set_paused(true, real_now);
  }
}

std::string replay_pace::state_text() const {
  std::string text = "replay";
  if (speed_ != 1) text += ", 4x";
  if (ended_) {
    text += ", ended";
  } else if (paused_) {
    text += ", paused";
  } else if (stepping_) {
    text += ", to the next turn";
  }
  return text;
}
