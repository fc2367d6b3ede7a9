// The pace of a replay shown to a viewer: its own clock, which runs at the
// recording's speed or four times faster and stands still while paused,
// and a step that runs on to the start of the next turn and pauses there.
// The host feeds it the viewer's controls and whose turn the game is in
// (from what the game waits for); it hands back the clock the program
// sees, how long a wait for that clock takes in real time, and a line for
// the window's title. It knows nothing of any host.
#pragma once

#include <string>

enum class replay_control { none, pause, step, speed, leave };

class replay_pace {
 public:
  static constexpr double fast = 4;

  // The real clock (seconds) when the replay starts.
  explicit replay_pace(double real_now = 0) : real_base_(real_now) {}

  // The replay's clock at this real moment.
  double now(double real_now) const;
  // The real seconds from now until the replay's clock reaches t; a
  // negative value when it has passed, a huge one (1e300) while paused.
  double real_seconds_until(double t, double real_now) const;

  // A control from the viewer; `leave` only says so (the host ends).
  void control(replay_control what, double real_now);
  // Whose turn the game is in now (1 or 2), 0 outside the turns: a step
  // pauses where a turn begins.
  void note_turn(int player, double real_now);
  // The recording's inputs are all used: the program now waits for nothing
  // the replay could give.
  void note_ended() { ended_ = true; }

  bool paused() const { return paused_; }
  bool stepping() const { return stepping_; }
  double speed() const { return speed_; }
  bool ended() const { return ended_; }
  // "replay", "replay, paused", "replay, 4x", "replay, ended" ...
  std::string state_text() const;

 private:
  void set_paused(bool paused, double real_now);
  void rebase(double real_now);

  double real_base_ = 0;    // real time at the last change of speed or pause
  double replay_base_ = 0;  // the replay's clock then
  double speed_ = 1;
  bool paused_ = false;
  bool stepping_ = false;
  bool ended_ = false;
  int turn_player_ = 0;
};
