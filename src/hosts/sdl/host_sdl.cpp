// The window host: the emulated PC in an SDL2 window. Every wait of the
// program comes through here; it pumps the window's events, shows the
// picture when it changed and sleeps until the next thing is due.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "flow/host_view.h"
#include "hosts/common/frame_fit.h"
#include "hosts/common/local_clock.h"
#include "hosts/common/presenter.h"
#include "hosts/common/replay_pace.h"
#include "hosts/common/replay_session.h"
#include "hosts/common/script_player.h"
#include "hosts/common/speaker_wave.h"
#include "hosts/common/window_canvas.h"
#include "hosts/common/window_pointer.h"
#ifdef CANNONIX_ONLINE_PLAY
#include "hosts/online/game_set_start.h"
#include "hosts/online/online_entry.h"
#endif
#include "hosts/sdl/command_line.h"
#include "hosts/sdl/data_folder.h"
#include "hosts/sdl/desktop_id.h"
#include "hosts/sdl/gamepad.h"
#include "hosts/sdl/kept_replays.h"
#include "hosts/sdl/key_translation.h"
#include "hosts/sdl/scale_fit.h"
#include "hosts/sdl/window_script.h"
#include "hosts/sdl/window_settings.h"
#include "platform/cp437_utf8.h"
#include "platform/devices.h"
#include "platform/host.h"
#include "platform/journal.h"
#include "platform/journal_format.h"
#include "platform/machine.h"
#include "platform/pc_scan_codes.h"

namespace {

// Seconds of silence before the sound device is closed: an open device
// wakes its thread a hundred times a second even when silent, so it goes
// soon after a cue (a shot's launch sound is over long before its flight).
constexpr double audio_idle_close = 0.3;
constexpr double pad_look_interval = 0.25;  // how often pads plugged in are looked for while none is open

struct window_host {
  window_options options;
  std::string settings_path;  // the window's own settings; "" when there is no place for them
  SDL_Window* window = nullptr;
  window_geometry windowed;           // the window's size and place when last not full screen
  window_run run;                     // how it started, for what its settings keep
  int inside_x = 0, inside_y = 0;     // where its inside was then
  int frame_left = 0, frame_top = 0;  // the window manager's frame around it
  window_canvas canvas;

  std::uint64_t counter_start = 0;
  double counter_rate = 1;
  local_start_clock start_clock;

  // Input.
  window_pointer pointer;
  bool skip_keypad_text = false;
  bool input_arrived = false;
  double next_pad_look = 0;

  bool audio_available = true;  // until a first tone finds no sound device
  bool audio_system = false;    // SDL's audio started
  SDL_AudioDeviceID audio = 0;  // open only while sound is playing or due
  double sound_until = 0;       // host time the last scheduled tone ends
  speaker_synth synth;
  speaker_timeline timeline;

  double refresh = 1.0 / 60;  // the display's, in real seconds

  // A replay (--replay): its pace, and what the title shows of it.
  bool replaying = false;
  replay_pace pace;
  std::string shown_title;
  std::string kept_folder;  // where this run's replay is kept at its end; "" when it is not
};

window_host sdl;

double now_seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter() - sdl.counter_start) / sdl.counter_rate;
}

void sleep_seconds(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A replay on the real clock runs the program on the replay's own clock:
// it stands still while paused and runs four times faster at 4x. (On a
// script's virtual clock the waits take no time anyway.)
bool paced() { return sdl.replaying && !window_script_virtual_clock(); }

// The clock of the waits, the presenter and the script: the replay's, or real time.
double wait_clock() {
  const double real = now_seconds();
  return paced() ? sdl.pace.now(real) : real;
}

// Real seconds until the wait clock reaches t.
double real_seconds_until(double t) {
  const double real = now_seconds();
  return paced() ? sdl.pace.real_seconds_until(t, real) : t - real;
}

// A moment of real time (the sound device's, a pad's repeat) on the wait clock.
double on_wait_clock(double real_due) {
  if (!paced() || real_due >= nothing_due) return real_due;
  if (sdl.pace.paused()) return nothing_due;  // a pause is held with real sleeps of its own
  const double real = now_seconds();
  return sdl.pace.now(real) + (real_due - real) * sdl.pace.speed();
}

// ---- picture ----

// The window's pixels as the presenter asks for them: the frame scaled into
// the canvas where it changed, the pointer drawn over it, and only those
// rectangles sent to the window.
class window_sink final : public picture_sink {
 public:
  bool pointer_at(int& x, int& y) override;
  void show(const picture_update& update) override;

 private:
  SDL_Surface* source_ = nullptr;  // the canvas's pixels as a surface, made again when they move
  const void* source_pixels_ = nullptr;
  bool pointer_drawn_ = false;
  pixel_rect pointer_area_;
};

window_sink sink;
presenter picture(sink);

// The window pixel of the pointer's tip, or false when the pointer is hidden.
bool window_sink::pointer_at(int& x, int& y) {
  if (!mouse_driver_pointer_shown()) return false;
  driver_to_window(sdl.canvas.fit, mouse_driver_x(), mouse_driver_y(), mouse_driver_width(), mouse_driver_height(),
                   x, y);
  return true;
}

void window_sink::show(const picture_update& update) {
  SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
  if (surface == nullptr) {
    picture.repaint_all();  // nothing reached the window: all of it next time
    return;
  }
  bool whole = update.whole;
  if (surface->w != sdl.canvas.width || surface->h != sdl.canvas.height) {
    canvas_resize(sdl.canvas, surface->w, surface->h);
    whole = true;
  }
  pixel_rect changed = whole ? pixel_rect{0, 0, sdl.canvas.width, sdl.canvas.height}
                             : window_area_of(sdl.canvas, update.changed, update.width, update.height);
  // The pointer lies over the picture: its old place is painted afresh and
  // it is drawn again on top.
  if (pointer_drawn_) changed = rect_union(changed, pointer_area_);
  canvas_paint(sdl.canvas, changed, update.frame, update.width, update.height);
  pointer_drawn_ = update.pointer_shown;
  if (pointer_drawn_) {
    const int scale = std::max(1, sdl.canvas.fit.w / 640);  // the arrow grows with the picture
    pointer_area_ = canvas_draw_pointer(sdl.canvas, update.pointer_x, update.pointer_y, scale);
    changed = rect_union(changed, pointer_area_);
  }
  if (changed.empty()) return;
  if (source_ == nullptr || source_pixels_ != sdl.canvas.pixels.data() || source_->w != sdl.canvas.width ||
      source_->h != sdl.canvas.height) {
    if (source_ != nullptr) SDL_FreeSurface(source_);
    source_ = SDL_CreateRGBSurfaceWithFormatFrom(sdl.canvas.pixels.data(), sdl.canvas.width, sdl.canvas.height, 32,
                                                 sdl.canvas.width * 4, SDL_PIXELFORMAT_RGB888);
    source_pixels_ = sdl.canvas.pixels.data();
    if (source_ == nullptr) return;
  }
  SDL_Rect area{changed.x, changed.y, changed.w, changed.h};
  SDL_BlitSurface(source_, &area, surface, &area);
  SDL_UpdateWindowSurfaceRects(sdl.window, &area, 1);
}

// ---- keyboard ----

void push_key(int character, int scan_code) {
  keyboard_push(character, scan_code);
  sdl.input_arrived = true;
}

void keep_shift_bits_current() {
  const int held = shift_bits_of(SDL_GetModState());
  keyboard_set_shift_state((keyboard_shift_state() & ~bios_shift::held_keys) | held);
}

void toggle_full_screen() {
  const bool full = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  sdl.run.full_screen_toggled = true;
  picture.repaint_all();
}

void key_down(const SDL_KeyboardEvent& event) {
  keep_shift_bits_current();
  const key_translation key = translate_key_down(event.keysym, event.repeat != 0, keyboard_shift_state());
  sdl.skip_keypad_text = key.keypad_taken;
  if (key.full_screen) toggle_full_screen();
  if (key.locks_toggled != 0) keyboard_set_shift_state(keyboard_shift_state() ^ key.locks_toggled);
  if (key.push) push_key(key.character, key.scan_code);
}

void text_input(const SDL_TextInputEvent& event) {
  if (!text_is_typed(SDL_GetModState())) return;
  std::string cp437;
  utf8_to_cp437(event.text, cp437);  // characters the PC cannot show are left out
  if (sdl.skip_keypad_text && cp437.size() == 1 && std::string("0123456789.,").find(cp437[0]) != std::string::npos) {
    sdl.skip_keypad_text = false;  // the keypad key was already taken
    return;
  }
  for (const char c : cp437) {
    const int character = static_cast<unsigned char>(c);
    push_key(character, scan_code_of_character(character));
  }
}

// ---- mouse ----

void warp_desktop_pointer(int x, int y) {
  if (SDL_GetMouseFocus() != sdl.window) return;  // the hand is elsewhere: leave the desktop's pointer alone
  SDL_WarpMouseInWindow(sdl.window, x, y);
}

int button_bit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

void pointer_motion(const SDL_MouseMotionEvent& event) {
  int x = 0, y = 0;
  if (pointer_moved(sdl.pointer, sdl.canvas.fit, event.x, event.y, x, y)) SDL_WarpMouseInWindow(sdl.window, x, y);
}

void button_changed(const SDL_MouseButtonEvent& event) {
  pointer_button(sdl.pointer, sdl.canvas.fit, button_bit(event.button), event.state == SDL_PRESSED, event.x, event.y);
  sdl.input_arrived = true;
}

// ---- sound ----

void audio_callback(void*, Uint8* stream, int length) {
  speaker_render(sdl.synth, reinterpret_cast<std::int16_t*>(stream), length / static_cast<int>(sizeof(std::int16_t)));
}

// While SDL looks for a sound device, ALSA's library writes every failure
// to standard error, a screenful without a sound card: standard error goes
// to /dev/null meanwhile, and the player gets one line of ours instead.
class quiet_standard_error {
 public:
  quiet_standard_error() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0) {
      if (null >= 0) close(null);
      return;
    }
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~quiet_standard_error() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  quiet_standard_error(const quiet_standard_error&) = delete;
  quiet_standard_error& operator=(const quiet_standard_error&) = delete;

 private:
  int saved_ = -1;
};

// The sound device is open only while there is something to play: an open
// device wakes its thread a hundred times a second even when silent.
bool open_audio_device() {
  const quiet_standard_error quiet;
  if (!sdl.audio_system && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  sdl.audio_system = true;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = audio_callback;
  SDL_AudioSpec have{};
  sdl.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (sdl.audio == 0) return false;
  sdl.synth = speaker_synth{};
  sdl.synth.rate = have.freq;
  sdl.synth.ramp_samples = std::max(1, have.freq / 1000);
  sdl.timeline = speaker_timeline{};
  SDL_PauseAudioDevice(sdl.audio, 0);
  return true;
}

void close_audio_when_idle(double now) {
  if (sdl.audio == 0 || now < sdl.sound_until + audio_idle_close) return;
  SDL_LockAudioDevice(sdl.audio);
  const bool idle = speaker_scheduled_end(sdl.synth) <= sdl.synth.position && sdl.synth.gain <= 0;
  SDL_UnlockAudioDevice(sdl.audio);
  if (!idle) return;
  SDL_CloseAudioDevice(sdl.audio);
  sdl.audio = 0;
}

// ---- the window ----

bool full_screen() { return (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

// The size and place to come back to after full screen, and next time.
// The place is kept as the frame's corner, which is what a window manager
// puts where a new window asks to be: the inside's corner would move the
// window down by its title bar from one run to the next.
void follow_window_geometry(const SDL_WindowEvent& event) {
  if (full_screen()) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(sdl.window, &top, &left, &bottom, &right) == 0) {
    sdl.frame_left = left;
    sdl.frame_top = top;
  }
  if (event.event == SDL_WINDOWEVENT_MOVED) {
    sdl.windowed.placed = true;
    sdl.inside_x = event.data1;
    sdl.inside_y = event.data2;
  } else if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    sdl.windowed.width = event.data1;
    sdl.windowed.height = event.data2;
  }
  sdl.windowed.x = sdl.inside_x - sdl.frame_left;
  sdl.windowed.y = sdl.inside_y - sdl.frame_top;
}

std::vector<desktop_area> usable_desktop() {
  std::vector<desktop_area> areas;
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(display, &bounds) == 0) areas.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
  }
  return areas;
}

// ---- events ----

// While a script plays, the player's own keys, pointer and pad are left out.
bool player_input(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_WINDOWEVENT: return false;
    default: return event.type >= SDL_KEYDOWN && event.type < SDL_CLIPBOARDUPDATE;
  }
}

void replay_key(const SDL_KeyboardEvent& event);

void handle(const SDL_Event& event) {
  // In a replay the viewer's keys steer the replay; the rest of the player's input is left out.
  if (sdl.replaying && player_input(event)) {
    if (event.type == SDL_KEYDOWN) replay_key(event.key);
    return;
  }
  if (window_script_playing() && player_input(event)) return;
  switch (event.type) {
    case SDL_QUIT: host_exit(0);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) host_exit(0);
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The picture moves at once, so that pointer motion maps onto its new place.
        int width = 0, height = 0;
        SDL_GetWindowSize(sdl.window, &width, &height);
        canvas_resize(sdl.canvas, width, height);
      }
      follow_window_geometry(event.window);
      picture.repaint_all();  // resized, exposed or restored
      break;
    case SDL_KEYDOWN: key_down(event.key); break;
    case SDL_KEYUP: keep_shift_bits_current(); break;
    case SDL_TEXTINPUT: text_input(event.text); break;
    case SDL_MOUSEMOTION: pointer_motion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: button_changed(event.button); break;
    default:
      if (gamepad_handle(event, now_seconds())) sdl.input_arrived = true;
      break;
  }
}

// Takes the window's events: one pump of SDL's queue per wake, then what
// it holds (SDL_PollEvent would pump again for every event). The pads are
// read at every pump while one is open, and looked for a few times a
// second otherwise. True when input came.
bool pump_events() {
  SDL_PumpEvents();
  if (pointer_batch_begins(sdl.pointer)) {
    int x = 0, y = 0;
    pointer_window_position(sdl.canvas.fit, x, y);
    warp_desktop_pointer(x, y);
  }
  const double now = now_seconds();
  if (gamepad_count() > 0 || now >= sdl.next_pad_look) {
    gamepad_poll();
    sdl.next_pad_look = now + pad_look_interval;
  }
  SDL_Event events[32];
  for (;;) {
    const int count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (count <= 0) break;
    for (int i = 0; i < count; ++i) handle(events[i]);
  }
  const double after = now_seconds();
  if (gamepad_repeat(after)) sdl.input_arrived = true;
  pointer_batch_ends(sdl.pointer);
  close_audio_when_idle(after);
  const bool arrived = sdl.input_arrived;
  sdl.input_arrived = false;
  return arrived;
}

// The window host's side of a wait.
void follow_replay();

class window_waits final : public wait_host {
 public:
  double now() override { return wait_clock(); }
  // A script's commands that came due run at every wake.
  bool pump() override {
    const bool arrived = pump_events();
    window_script_tick(wait_clock());
    if (sdl.replaying) follow_replay();
    return arrived;
  }
  // Sleeps on the event queue, so that input wakes it at once, to the
  // millisecond after t: one sleep a wait, and a wake a little late costs
  // the program no pace (its delays are due a fixed time after the one
  // before).
  void sleep_until(double t, bool) override {
    double remaining = real_seconds_until(t);
    if (remaining <= 0) return;
    bool forever = t >= nothing_due;
#ifdef CANNONIX_ONLINE_PLAY
    // In an online set what the other machine may wait for goes first (the
    // progress that lets it show this one's key), and the link gets its turn.
    if (journal_live()) {
      online::online_set_flush();
      remaining = std::min(remaining, online::longest_online_sleep_seconds);
      forever = false;
    }
#endif
    if (forever) {
      SDL_WaitEvent(nullptr);
      return;
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(std::ceil(remaining * 1000), 1e9)));
  }
  double own_due(double) override { return on_wait_clock(real_own_due()); }

  // The sound device's close and a pad's next look, in real time.
  static double real_own_due() {
    const double audio_due = sdl.audio != 0 ? sdl.sound_until + audio_idle_close : nothing_due;
    return std::min(audio_due, gamepad_next_due(now_seconds()));
  }
};

window_waits waits_host;
host_waits waits(picture, waits_host);

// ---- a replay ----

void show_replay_title() {
  // Plain ASCII: outside a UTF-8 locale SDL's X11 title would come out garbled.
  const std::string title = view_run_title() + " - " + sdl.pace.state_text();
  if (title == sdl.shown_title || sdl.window == nullptr) return;
  SDL_SetWindowTitle(sdl.window, title.c_str());
  sdl.shown_title = title;
}

// At every wake: a step ends where the next turn begins. The battle's
// prompt and the computer's paced turn say whose turn it is; the moments
// between them (a beep, a flight) say nothing, and any other wait (a round's
// end) is outside the turns, so that the same player's next turn is new.
void follow_replay() {
  const game_wait_now now = view_waiting();
  if (now.what == game_wait::battle_key || (now.what == game_wait::nothing && now.player != 0)) {
    sdl.pace.note_turn(now.player, now_seconds());
  } else if (now.what != game_wait::nothing) {
    sdl.pace.note_turn(0, now_seconds());
  }
  show_replay_title();
}

[[noreturn]] void close_and_exit(int code);

void replay_key(const SDL_KeyboardEvent& event) {
  const replay_control what = replay_control_of(event.keysym, event.repeat != 0);
  if (what == replay_control::leave) close_and_exit(0);  // the viewer's choice: not a replay that failed
  if (what == replay_control::none) {
    if (translate_key_down(event.keysym, event.repeat != 0, keyboard_shift_state()).full_screen) toggle_full_screen();
    return;
  }
  sdl.pace.control(what, now_seconds());
  // A display refresh stays a refresh of real time at 4x.
  picture.set_refresh_interval(sdl.refresh * (paced() ? sdl.pace.speed() : 1));
  show_replay_title();
}

bool replay_paused() { return sdl.pace.paused(); }

// While the viewer has paused, the program stands where it is: the window
// still takes its events, repaints and lets its sound device go.
void hold_while_paused() {
  while (sdl.pace.paused()) {
    waits.take_events();
    if (!sdl.pace.paused()) return;
    const double now = wait_clock();
    if (picture.changed(now)) picture.present(now);
    const double due = window_waits::real_own_due();
    if (due >= nothing_due) {
      SDL_WaitEvent(nullptr);
    } else {
      SDL_WaitEventTimeout(nullptr, static_cast<int>(std::clamp(std::ceil((due - now_seconds()) * 1000), 1.0, 1e9)));
    }
  }
}

// The program looks for input: the journal gives it. Once the recording's
// input is used up the program waits for what no replay can give, and the
// window waits for the viewer to leave.
void replay_input_needed() {
  hold_while_paused();
  waits.offer_input();
  if (window_script_playing()) {
    script_input_needed();  // marks the moment for the script's checks; ends the run at the script's end
    return;
  }
  if (!journal_replaying() || journal_inputs_left()) return;
  const std::string unmet = journal_unmet();
  if (!unmet.empty()) {
    host_report_problem("replay: " + unmet);
    host_exit(journal_divergence_exit_code);
  }
  sdl.pace.note_ended();
  show_replay_title();
  waits.for_input();
}

bool open_window() {
  const std::vector<desktop_area> usable = usable_desktop();
  const scale_fit fit = fit_requested_scale(sdl.options.scale, usable);
  if (!fit.note.empty()) std::fprintf(stderr, "cannonix: %s\n", fit.note.c_str());
  sdl.options.scale = fit.scale;
  const std::optional<window_geometry> remembered = read_window_settings(sdl.settings_path);
  const window_geometry start = starting_geometry(sdl.options, remembered, usable);
  sdl.run.before = remembered.value_or(starting_geometry(window_options{}, std::nullopt, usable));
  sdl.run.opened = start;
  const int x = start.placed ? start.x : SDL_WINDOWPOS_CENTERED;
  const int y = start.placed ? start.y : SDL_WINDOWPOS_CENTERED;
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (start.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  sdl.window = SDL_CreateWindow(view_run_title().c_str(), x, y, start.width, start.height, flags);
  if (sdl.window == nullptr) return false;
  sdl.windowed = start;
  sdl.windowed.full_screen = false;
  sdl.inside_x = start.x;
  sdl.inside_y = start.y;
  SDL_SetWindowMinimumSize(sdl.window, 320, 240);
  int width = 0, height = 0;
  SDL_GetWindowSize(sdl.window, &width, &height);
  canvas_resize(sdl.canvas, width, height);
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(sdl.window), &mode) == 0 && mode.refresh_rate > 0) {
    sdl.refresh = 1.0 / mode.refresh_rate;
    picture.set_refresh_interval(sdl.refresh);
  }
  SDL_ShowCursor(SDL_DISABLE);  // the game draws its own pointer, when it shows one
  if (sdl.replaying) show_replay_title();
  return true;
}

}  // namespace

// ---- host.h ----

double host_now() { return window_script_now(wait_clock()); }

void host_wait_until(double t) {
  if (sdl.replaying) hold_while_paused();
  // On the script's virtual clock the wait takes no real time: what is due
  // on the way runs, and the picture goes up as at any wake.
  if (window_script_wait(t)) {
    waits.offer_input();
    return;
  }
  if (!paced()) {
    waits.until(t);
    return;
  }
  // A pause during the wait ends it early; it goes on once the pause is over.
  for (;;) {
    waits.until(t, replay_paused);
    if (!sdl.pace.paused()) return;
    hold_while_paused();
  }
}

void host_wait_for_other_copy(double seconds) {
  if (window_script_virtual_clock()) {
    sleep_seconds(seconds);  // the other copy's time is real
  } else {
    host_wait_until(now_seconds() + seconds);
  }
}

void host_input_needed() {
  if (sdl.replaying) {
    replay_input_needed();
    return;
  }
  if (window_script_playing()) {
    waits.offer_input();
    script_input_needed();
    return;
  }
  // Following an online set, the input comes over the network and the
  // journal waits for it there: a sleep on the window's events would hold
  // the other's key until the next wake (a cursor blink, or none at all).
  if (journal_live_following()) {
    waits.offer_input();
    return;
  }
  waits.for_input();
}

void host_input_offered() {
  if (sdl.replaying) hold_while_paused();
  waits.offer_input();
  if (window_script_playing()) script_input_offered();
}

void host_mouse_reading() {
  waits.take_events();
  if (window_script_playing()) {
    script_mouse_reading();
  } else if (!sdl.replaying) {
    pointer_reading(sdl.pointer);
  }
}

void host_flash() {
  // Shown at once, but only after the frame before has had a display
  // refresh of its own: a flash and the change back are each seen.
  const double seconds = real_seconds_until(picture.last_present() + picture.refresh_interval());
  sleep_seconds(std::min(seconds, sdl.refresh));  // never a paused replay's forever
  picture.present(wait_clock());
}

void host_play_tone(double start, double frequency_hz, double ticks) {
  if (window_script_playing()) script_note_tone(start, frequency_hz, ticks);
  if (!sdl.audio_available) return;
  // The sound system is started at the first tone, not before the first
  // picture; without a sound device the game runs silently at the same pace.
  if (sdl.audio == 0 && !open_audio_device()) {
    sdl.audio_available = false;
    std::fprintf(stderr, "cannonix: no sound device (%s); the game plays silently\n", SDL_GetError());
    return;
  }
  // The device plays in real time: a replay's tone at 4x starts and ends four times sooner.
  const double real = now_seconds();
  const double speed = paced() ? sdl.pace.speed() : 1;
  const double real_start = paced() ? real + std::min(real_seconds_until(start), 1.0) : start;
  const double seconds = ticks / ticks_per_second / speed;
  sdl.sound_until = std::max(sdl.sound_until, real_start + seconds);
  SDL_LockAudioDevice(sdl.audio);
  speaker_play(sdl.timeline, sdl.synth, real, real_start, seconds, frequency_hz);
  SDL_UnlockAudioDevice(sdl.audio);
}

double host_tone_lookahead() { return sdl.audio_available ? 0.02 * (paced() ? sdl.pace.speed() : 1) : 0; }

double host_start_seconds_since_midnight() { return sdl.start_clock.seconds_since_midnight; }

void host_start_date(int& year, int& month, int& day) {
  year = sdl.start_clock.year;
  month = sdl.start_clock.month;
  day = sdl.start_clock.day;
}

bool host_fixed_seed(std::uint64_t& seed) {
  if (!sdl.options.seed) return false;
  seed = *sdl.options.seed;
  return true;
}

bool host_mouse_installed() { return sdl.options.mouse; }

namespace {

// SDL's video drivers that show nothing on any screen.
bool video_driver_unseen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

void host_report_problem(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  if (window_script_playing()) script_note_problem(line);
  // A box the player has to close; not where nobody could close it (a test
  // run, or a video driver without a screen).
  if (sdl.window == nullptr || video_driver_unseen() || SDL_getenv("CANNONIX_NO_DIALOGS") != nullptr) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Cannonix", line.c_str(), sdl.window);
  picture.repaint_all();
}

void host_exit(int code) {
  code = script_exit_code(code);  // a replay that ended before its recording did says so
#ifdef CANNONIX_ONLINE_PLAY
  // The other machine learns the set is over now, not once the script (which
  // is read to its end first) runs out.
  online::online_set_leave("the program ended");
#endif
  window_script_finish();
  close_and_exit(code);
}

namespace {

void close_and_exit(int code) {
  // The window is hidden first, so that it vanishes at once; the end of the
  // process then lets go of it and of the sound device, which is silenced
  // but not closed: closing waits for its buffers to play out. Nor is the
  // window destroyed here: SDL may just have asked the server, on a second
  // connection, to wake this very window, and a window destroyed before the
  // server got to that request ends the process with an X error instead.
  if (sdl.audio != 0) SDL_PauseAudioDevice(sdl.audio, 1);
  if (sdl.window != nullptr) {
    window_geometry left = sdl.windowed;
    left.full_screen = full_screen();
    SDL_HideWindow(sdl.window);
    write_window_settings(sdl.settings_path, geometry_to_keep(sdl.options, sdl.run, left));
  }
  std::exit(code);
}

// Without a display SDL falls back to a window that nobody sees, and the
// game would wait for keys that can never come; only asked for by name
// (SDL_VIDEODRIVER) is such a window meant.
bool real_display() {
  if (!video_driver_unseen()) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return driver != nullptr && asked != nullptr && SDL_strcasecmp(asked, driver) == 0;
}

void start_replay() {
  host_settings settings;
  std::string message;
  if (!replay_run_from(sdl.options.replay_file, sdl.options.directory, settings, message)) {
    std::fprintf(stderr, "cannonix: %s\n", message.c_str());
    std::exit(replay_unusable_exit_code);
  }
  if (!apply_recorded_settings(settings, view_choose_computer, view_choose_level)) {
    std::fprintf(stderr, "cannonix: %s: settings this program cannot take\n", sdl.options.replay_file.c_str());
    std::exit(replay_unusable_exit_code);
  }
  sdl.replaying = true;
  sdl.pace = replay_pace(now_seconds());
}

// At the end of a run that played a round its journal joins the last ones
// kept; a failure costs the player nothing but that replay.
void keep_this_run() {
  if (!journal_recording() || !journal_played_a_round()) return;
  std::string problem = "no home folder is known";
  if (sdl.kept_folder.empty() ||
      !keep_replay(sdl.kept_folder, encode_replay(journal_recorded()), std::time(nullptr), problem)) {
    std::fprintf(stderr, "cannonix: this run's replay is not kept: %s\n", problem.c_str());
  }
}

// Every run is journaled, for --record FILE and for the last runs kept.
void start_recording() {
  const window_options& options = sdl.options;
  // In an online set the computer plays this machine's side, once both agree.
  if (!options.computer.empty() && !options.online.any()) view_choose_computer(options.computer);
  if (!options.level.empty()) view_choose_level(options.level);
  // An online set keeps its journal in its own way (online_entry.h).
  if (options.online.any()) return;
  const host_settings settings{{"computer", options.computer}, {"level", options.level}};
  if (!options.record_file.empty()) {
    std::string message;
    if (!record_run_into(options.record_file, game_version(), settings, "cannonix", message)) {
      std::fprintf(stderr, "cannonix: %s\n", message.c_str());
      std::exit(2);
    }
  } else if (options.keep_replays) {
    journal_start_recording(game_version(), settings);
  }
  if (!options.keep_replays) return;
  sdl.kept_folder = kept_replays_folder(std::getenv("XDG_DATA_HOME"), home_folder());
  std::atexit(keep_this_run);
}

// --help, --version and a line that cannot be read end the program here:
// usage on standard output for --help, on standard error with exit code 2
// for a mistake. Otherwise the options are kept for the run.
void take_command_line(int argc, char** argv) {
  const command_line line = parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (line.action) {
    case command_line_action::help: std::fputs(usage_text().c_str(), stdout); std::exit(0);
    case command_line_action::version: std::printf("%s\n", version_text_line().c_str()); std::exit(0);
    case command_line_action::usage_error:
      std::fprintf(stderr, "cannonix: %s\n%s", line.problem.c_str(), usage_text().c_str());
      std::exit(2);
    case command_line_action::run: break;
  }
  sdl.options = line.options;
  // A virtual clock runs far ahead of the sound device: it stays closed.
  sdl.audio_available = sdl.options.sound && !sdl.options.virtual_clock;
  sdl.start_clock = read_local_clock();
  if (sdl.options.clock) {
    const auto& c = *sdl.options.clock;
    sdl.start_clock = local_start_clock{c[3] * 3600.0 + c[4] * 60.0 + c[5], c[0], c[1], c[2]};
  }
  // The script is read (and checked) before the folder changes, as cannonix-headless reads it.
  if (!sdl.options.script.empty()) {
    window_script_start(sdl.options.script, sdl.options.virtual_clock, sdl.options.max_seconds, wait_clock);
  }
  if (!sdl.options.replay_file.empty()) {
    start_replay();  // in a folder of its own, with the recording's sides and level
  } else {
    start_recording();
  }
  sdl.settings_path = window_settings_path(std::getenv("XDG_CONFIG_HOME"), home_folder());
  if (sdl.replaying) return;
  if (!sdl.options.directory.empty()) {
    if (chdir(sdl.options.directory.c_str()) != 0) {
      std::fprintf(stderr, "cannonix: cannot enter %s: %s\n", sdl.options.directory.c_str(), std::strerror(errno));
      std::exit(2);
    }
  } else if (sdl.options.user_data) {
    enter_user_data_folder();
  }
}

#ifdef CANNONIX_ONLINE_PLAY
// --host, --join, --watch: the waiting screen (Esc cancels) until the set
// starts; whose move it is and a partner who is away go in the title.
bool online_wait_cancelled() {
  waits.offer_input();
  bool escape = false;
  while (key_offered()) escape = read_key() == "\x1b" || escape;
  return escape;
}

void show_in_title(const std::string& line) {
  const std::string title = view_run_title() + (line.empty() ? "" : " - " + line);
  SDL_SetWindowTitle(sdl.window, title.c_str());
}

// On the picture too, over it and never in the machine's: the wait for the
// other player, else whose move it is.
std::string online_waiting, online_mover;
void show_online_lines() {
  const std::string& line = online_waiting.empty() ? online_mover : online_waiting;
  show_in_title(line);
  picture.set_overlay(line);
}

// The set's digests on standard output at the end, as cannonix-headless
// prints them, so that machines can be compared: "digest SET ROUND HASH DRAWS".
void tell_the_digests() {
  std::fputs(online::online_set_digest_lines().c_str(), stdout);
  std::fflush(stdout);
}

void enter_online_set() {
  online::set_start start = online::game_set_start(CANNONIX_VERSION, !sdl.options.computer.empty(), sdl.options.level);
  start.status = [](const std::string& line) { online_waiting = line, show_online_lines(); };
  start.whose_move = [](const std::string& line) { online_mover = line, show_online_lines(); };
  start.idle = [] { waits.offer_input(); };
  start.keep_file = "cannonix-online.cxr";
  online::set_settings settings;
  std::string failure;
  // After the set's own end at exit, which leaves first.
  std::atexit(tell_the_digests);
  if (!online::enter_online_set(sdl.options.online, start, online_wait_cancelled, true, settings, failure)) {
    std::fprintf(stderr, "cannonix: the online set cannot start: %s\n", failure.c_str());
    SDL_Quit();
    std::exit(6);
  }
  online::choose_set_sides(settings);
  // Nothing typed on the waiting screen reaches the set.
  devices_reset();
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // The clock first: a replay's pace and a script's time start with the run.
  sdl.counter_start = SDL_GetPerformanceCounter();
  sdl.counter_rate = static_cast<double>(SDL_GetPerformanceFrequency());
  take_command_line(argc, argv);
  // The window's own pixels, updated rectangle by rectangle: a blinking
  // cursor or a moving pointer then costs little, with or without a
  // graphics processor. Overriding, because an environment variable would
  // otherwise win, and a software GL path costs several times the processor
  // time and memory.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  set_window_class();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "cannonix: %s\n", SDL_GetError());
    return 1;
  }
  if (!real_display()) {
    // Named, a display that is not there is not one that is not set.
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') named += std::string(named.empty() ? "" : ", ") + variable + "=" + value;
    }
    if (named.empty())
      std::fprintf(stderr, "cannonix: no display to open the window on (DISPLAY or WAYLAND_DISPLAY is not set)\n");
    else
      std::fprintf(stderr, "cannonix: the display could not be opened (%s)\n", named.c_str());
    SDL_Quit();
    return 1;
  }
  if (!open_window()) {
    std::fprintf(stderr, "cannonix: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  gamepad_start();
  SDL_StartTextInput();
#ifdef CANNONIX_ONLINE_PLAY
  if (sdl.options.online.any()) enter_online_set();
#endif
  run_program();
}
