// What the hosts that show the picture share: the machine's frame rendered
// where it changed, in both phases of the text cursor; what the screen
// shows now; when a change goes up; and the one wait of such a host, which
// presents, pumps the host's events and sleeps until the next thing is due.
// Each host gives it a sink (where the pixels go) and its side of a wait
// (its clock, its events, its sleep).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/window_canvas.h"

constexpr double cursor_blink_phase = 0.25;  // seconds on, then as long off
constexpr double nothing_due = 1e300;        // sleep until an event comes

// One present, as the sink gets it.
struct picture_update {
  const std::vector<std::uint32_t>& frame;  // 0xRRGGBB, width x height, the phase to show
  int width, height;
  bool whole;          // everything is drawn afresh (first present, new mode, lost pixels)
  pixel_rect changed;  // else the frame pixels that differ from the last present
  bool pointer_moved;  // the pointer is drawn again: hidden, or with its tip at (pointer_x, pointer_y)
  bool pointer_shown;
  int pointer_x, pointer_y;
};

class picture_sink {
 public:
  virtual ~picture_sink() = default;
  // The pointer's tip in the sink's own pixels; false while it is hidden.
  virtual bool pointer_at(int& x, int& y) = 0;
  virtual void show(const picture_update& update) = 0;
};

class presenter {
 public:
  explicit presenter(picture_sink& sink) : sink_(sink) {}

  void set_refresh_interval(double seconds) { refresh_interval_ = seconds; }
  double refresh_interval() const { return refresh_interval_; }
  // The sink lost its pixels (resized, exposed): all of it at the next present.
  void repaint_all() { repaint_all_ = true; }
  // The sink lost the pointer alone (its layer was resized).
  void redraw_pointer() { pointer_stale_ = true; }

  // Whether the screen shows something else than the machine's picture.
  bool changed(double now);
  // Presents at once.
  void present(double now);
  // Presents a change when it is due: a display refresh after the last
  // present, or at once when the picture stays until then anyway
  // (`still_until`: when the wait that follows ends).
  void present_if_due(double now, double still_until);
  // When the host must wake for the picture: a change not shown yet, or
  // the cursor's next blink; nothing_due when neither.
  double next_due(double now);
  // Host time of the last present (-1 before the first).
  double last_present() const { return last_present_; }
  // A line of the host's own over the picture ("" none), as the game's text
  // would look: a box on the bottom text row, centred. Only the sink sees
  // it: the machine's picture, and all that depends on it, stay as they are.
  void set_overlay(const std::string& line);

 private:
  void render_if_changed();
  void render_off_phase();
  const std::vector<std::uint32_t>& with_overlay(const std::vector<std::uint32_t>& frame);
  bool cursor_phase(double now) const;
  bool pointer_changed(bool& shown, int& x, int& y);

  picture_sink& sink_;
  double refresh_interval_ = 1.0 / 60;
  bool repaint_all_ = true;

  // The machine's picture in both cursor phases, rendered where it changed.
  std::uint64_t rendered_ = ~std::uint64_t{0};
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_on_, pixels_off_;
  pixel_rect unshown_;         // rendered anew since the last present
  pixel_rect off_unrendered_;  // what the cursor-off phase has still to catch up on
  bool cursor_blinks_ = false;
  pixel_rect cursor_box_;  // where the two phases differ

  // What the sink shows.
  std::vector<std::uint32_t> shown_;
  std::uint64_t shown_version_ = ~std::uint64_t{0};
  bool shown_phase_ = true;
  bool pointer_drawn_ = false;
  bool pointer_stale_ = true;
  int pointer_x_ = -1, pointer_y_ = -1;
  double last_present_ = -1;

  std::string overlay_;
  bool overlay_changed_ = false;
  pixel_rect overlay_shown_;  // where the overlay last went up
  std::vector<std::uint32_t> composed_;
};

// The host's side of a wait.
class wait_host {
 public:
  virtual ~wait_host() = default;
  virtual double now() = 0;
  // Takes the host's events, once; true when input came.
  virtual bool pump() = 0;
  // Sleeps until `t` or an input event, whichever comes first (nothing_due:
  // until an event). `settled`: the program waits for input with its
  // picture shown.
  virtual void sleep_until(double t, bool settled) = 0;
  // When the host must wake for itself (its sound device, game pads).
  virtual double own_due(double /*now*/) { return nothing_due; }
};

// The waits of platform/host.h for a host that shows the picture.
class host_waits {
 public:
  host_waits(presenter& picture, wait_host& host) : picture_(picture), host_(host) {}
  // host_wait_until: returns once host time reaches t, or earlier once
  // `ended` says so (news the host learns of between its sleeps).
  void until(double t, bool (*ended)() = nullptr);
  // host_input_needed: sleeps until input comes or something is due.
  void for_input();
  // host_input_offered: events and a due present, no sleep.
  void offer_input();
  // The host's events alone (before a mouse reading); input that came
  // still ends the next wait for input at once.
  void take_events() { pump(); }

 private:
  void pump();
  double next_due(double now);

  presenter& picture_;
  wait_host& host_;
  bool input_arrived_ = false;
};
