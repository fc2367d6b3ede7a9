// Plays a window program under an X server the way a player would and
// measures it from outside: how soon its first pixels show after exec, what
// it costs in processor time and wake-ups while it waits, how soon a key
// press changes its pixels, what a shell's flight costs (game and X server),
// its peak memory, and how soon it is gone after its window is closed.
// Pixels are seen through the X Damage extension, keys sent through XTest.
//
// window_probe --plan floor|game --dir DIR [--xpid PID] [--idle S] [--keys N]
//              [--flights SPEEDS] [--timeline FILE] -- PROGRAM [ARGS...]
// window_probe --plan pair --dir DIR --guest-dir DIR [--idle S] [--keys N] [--gap S]
//              [--timeline FILE] -- HOST PROGRAM [ARGS...] -- GUEST PROGRAM [ARGS...]
// The pair plan runs an online set of two windows: the host's program,
// whose standard output gives "match code: CODE", then the guest's, with
// {code} in its arguments replaced by that code. It types both names, and
// at the battle prompt measures both programs idle, then times each key
// from the player whose move it is to the first changed pixels of both
// windows, the own and the other, the keys --gap seconds apart.
// Prints "name value" lines on standard output.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct options {
  std::string plan = "game";
  std::string dir = ".";
  int x_pid = 0;
  double idle_seconds = 3;
  int keys = 20;
  std::vector<int> flight_speeds;
  std::string timeline_path;
  std::vector<char*> command;
  // The pair plan's guest: its folder and its program.
  std::string guest_dir;
  std::vector<std::string> guest_command;
  double gap_seconds = 0.25;
};

options opt;
Display* display = nullptr;
int damage_event_base = 0;
Window window = 0;
Damage damage = 0;
pid_t child = 0;
std::FILE* timeline = nullptr;
long damage_events = 0;  // drawings seen, one a rectangle

// The pair plan's two windows, the host's and the guest's.
struct pair_window {
  pid_t pid = 0;
  Window window = 0;
  Damage damage = 0;
  double drawn = -1;  // the first drawing since it was last cleared
};
pair_window pair_side[2];

double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "window_probe: %s\n", message.c_str());
  if (child > 0) kill(child, SIGKILL);
  for (const pair_window& side : pair_side) {
    if (side.pid > 0) kill(side.pid, SIGKILL);
  }
  std::exit(1);
}

// Processor time (ns) and context switches of a process, all its threads
// together. Threads come and go (a sound device's), so every reading adds
// what each thread did since the one before.
struct process_meter {
  int pid = 0;
  std::vector<std::pair<std::string, std::pair<double, long>>> last;  // per thread
  double cpu_ns = 0;
  long switches = 0;

  void read() {
    if (pid <= 0) return;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return;
    decltype(last) now_seen;
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const std::string base = tasks + "/" + entry->d_name;
      std::ifstream schedstat(base + "/schedstat");
      double ns = 0;
      if (!(schedstat >> ns)) continue;
      long sw = 0;
      std::ifstream status(base + "/status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
          sw += std::atol(line.c_str() + line.find(':') + 1);
        }
      }
      double ns_before = 0;
      long sw_before = 0;
      for (const auto& [tid, values] : last) {
        if (tid == entry->d_name) {
          ns_before = values.first;
          sw_before = values.second;
        }
      }
      cpu_ns += ns - ns_before;
      switches += sw - sw_before;
      now_seen.push_back({entry->d_name, {ns, sw}});
    }
    closedir(dir);
    last = now_seen;
  }
};

process_meter game_meter, server_meter;

long status_kb(const char* field) {
  std::ifstream status("/proc/" + std::to_string(child) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

// Handles the X events that have arrived; returns true when the window's
// pixels were drawn to.
bool drain_events() {
  bool drawn = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify && window == 0 && !event.xcreatewindow.override_redirect) {
      window = event.xcreatewindow.window;
      damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
      window = 0;  // a window of the program's start-up: the next one is its own
    } else if (event.type == damage_event_base + XDamageNotify) {
      drawn = true;
      ++damage_events;
      const Damage which = reinterpret_cast<const XDamageNotifyEvent&>(event).damage;
      for (int each = 0; each < 2; ++each) {
        pair_window& side = pair_side[each];
        if (side.damage != which) continue;
        if (side.drawn < 0) side.drawn = now();
        if (timeline != nullptr) {
          const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
          std::fprintf(timeline, "drawn %s %.6f %d %d %d %d\n", each == 0 ? "host" : "guest", now(), area.x, area.y,
                       area.width, area.height);
        }
      }
    }
  }
  return drawn;
}

// Waits up to `seconds` for the window to be drawn to; the moment it was, or -1.
double wait_for_drawing(double seconds) {
  const double until = now() + seconds;
  for (;;) {
    if (drain_events()) return now();
    const double left = until - now();
    if (left <= 0) return -1;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, std::max(1, static_cast<int>(left * 1000)));
  }
}

// True when some pixel of the window is not black.
bool window_shows_something() {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool something = false;
  for (int y = 0; y < image->height && !something; y += 2) {
    for (int x = 0; x < image->width; x += 2) {
      if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0) {
        something = true;
        break;
      }
    }
  }
  XDestroyImage(image);
  return something;
}

void settle(double seconds) {
  const double until = now() + seconds;
  while (now() < until) {
    drain_events();
    usleep(2000);
  }
}

void send_key(KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  if (code == 0) fail("no key code for a key symbol");
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

void type_keys(const std::vector<KeySym>& symbols, double gap = 0.03) {
  for (KeySym symbol : symbols) {
    send_key(symbol);
    settle(gap);
  }
}

void type_text(const std::string& text) {
  std::vector<KeySym> symbols;
  for (char c : text) symbols.push_back(static_cast<KeySym>(std::tolower(static_cast<unsigned char>(c))));
  type_keys(symbols);
}

// Processor use and wake-ups while the program waits with nothing to do.
void measure_idle(const std::string& name) {
  settle(2.5);  // past the start of a screen and any sound still playing
  game_meter.read();
  const double cpu_before = game_meter.cpu_ns;
  const long switches_before = game_meter.switches;
  const double start = now();
  while (now() - start < opt.idle_seconds) {
    settle(0.05);
    game_meter.read();
  }
  const double span = now() - start;
  std::printf("idle_%s_cpu_pct %.4f\n", name.c_str(), 100 * (game_meter.cpu_ns - cpu_before) / 1e9 / span);
  std::printf("idle_%s_wakeups %.3f\n", name.c_str(), (game_meter.switches - switches_before) / span);
}

// Key press to the first pixels the program changes, `opt.keys` times.
void measure_key_latency(KeySym first, KeySym second) {
  std::vector<double> samples;
  for (int i = 0; i < opt.keys; ++i) {
    settle(0.15);
    const double sent = now();
    send_key(i % 2 == 0 ? first : second);
    const double drawn = wait_for_drawing(1.0);
    if (drawn > 0) samples.push_back((drawn - sent) * 1000);
  }
  if (samples.empty()) fail("no key press changed the picture");
  std::sort(samples.begin(), samples.end());
  std::printf("key_pixels_ms %.4f\n", samples[samples.size() / 2]);
}

// One shot: fires, then follows the program's processor use (and the X
// server's) until the picture has been still for a while.
void fly(int speed, int& current_speed) {
  // One step at a time, each seen on the slider before the next: every wait
  // for a key empties the type-ahead buffer first, so a key that comes while
  // the program is busy with the one before is lost (and sent again).
  while (current_speed != speed) {
    settle(0.02);
    send_key(current_speed < speed ? XK_KP_Add : XK_KP_Subtract);
    if (wait_for_drawing(0.3) < 0) continue;
    current_speed += current_speed < speed ? 1 : -1;
    // A change can reach the window in more than one frame: the next key
    // goes when the picture has been still a while.
    while (wait_for_drawing(0.05) > 0) {
    }
  }
  settle(0.5);
  if (timeline != nullptr) std::fprintf(timeline, "flight %d %.6f\n", speed, now());
  send_key(XK_Return);
  double last_drawn = now();
  const double give_up = now() + 60;
  while (now() - last_drawn < 1.5 && now() < give_up) {
    if (drain_events()) last_drawn = now();
    game_meter.read();
    server_meter.read();
    if (timeline != nullptr) {
      std::fprintf(timeline, "use %.6f %.0f %.0f %ld %ld\n", now(), game_meter.cpu_ns, server_meter.cpu_ns,
                   damage_events, game_meter.switches);
    }
    usleep(5000);
  }
}

// The floor's flight (Enter): its processor use and the X server's from its
// first drawing to its last, and how many drawings a second it made.
void fly_floor() {
  settle(0.5);
  send_key(XK_Return);
  double first = -1, last = -1, cpu_first = 0, x_first = 0, cpu_last = 0, x_last = 0;
  long drawings_first = 0, drawings_last = 0, switches_first = 0, switches_last = 0;
  const double give_up = now() + 10;
  while (now() < give_up) {
    const bool drawn = drain_events();
    game_meter.read();
    server_meter.read();
    if (drawn) {
      if (first < 0) {
        first = now();
        cpu_first = game_meter.cpu_ns;
        x_first = server_meter.cpu_ns;
        drawings_first = damage_events;
        switches_first = game_meter.switches;
      }
      last = now();
      cpu_last = game_meter.cpu_ns;
      x_last = server_meter.cpu_ns;
      drawings_last = damage_events;
      switches_last = game_meter.switches;
    } else if (first >= 0 && now() - last > 0.5) {
      break;
    }
    usleep(5000);
  }
  const double span = last - first;
  if (first < 0 || span < 1) fail("the floor did not fly");
  std::printf("flight_cpu_pct %.4f\n", 100 * (cpu_last - cpu_first) / 1e9 / span);
  std::printf("flight_x_cpu_pct %.4f\n", 100 * (x_last - x_first) / 1e9 / span);
  std::printf("flight_drawings_per_s %.4f\n", (drawings_last - drawings_first) / span);
  std::printf("flight_wakeups_per_s %.4f\n", (switches_last - switches_first) / span);
}

// What a window manager sends when the window's close button is pressed.
void ask_to_close(Window which) {
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = which;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(delete_window);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, which, False, NoEventMask, &event);
  XFlush(display);
}

void close_window() {
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == child) fail("the program ended before its window was closed");
  const double sent = now();
  ask_to_close(window);
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (now() - sent > 10) fail("the program did not end after its window was closed");
    usleep(200);
  }
  child = 0;
  std::printf("close_exit_ms %.4f\n", (now() - sent) * 1000);
}

void parse(int argc, char** argv) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--plan")
      opt.plan = value();
    else if (a == "--dir")
      opt.dir = value();
    else if (a == "--xpid")
      opt.x_pid = std::atoi(value().c_str());
    else if (a == "--idle")
      opt.idle_seconds = std::atof(value().c_str());
    else if (a == "--keys")
      opt.keys = std::atoi(value().c_str());
    else if (a == "--timeline")
      opt.timeline_path = value();
    else if (a == "--flights") {
      std::stringstream list(value());
      std::string each;
      while (std::getline(list, each, ',')) opt.flight_speeds.push_back(std::atoi(each.c_str()));
    } else if (a == "--guest-dir")
      opt.guest_dir = value();
    else if (a == "--gap")
      opt.gap_seconds = std::atof(value().c_str());
    else
      fail("unknown option " + a);
  }
  for (; i < argc; ++i) {
    if (opt.plan == "pair" && std::strcmp(argv[i], "--") == 0) {
      for (++i; i < argc; ++i) opt.guest_command.emplace_back(argv[i]);
      if (opt.guest_command.empty()) fail("no guest program to run");
      break;
    }
    opt.command.push_back(argv[i]);
  }
  if (opt.command.empty()) fail("no program to run");
  if (opt.plan == "pair" && (opt.guest_command.empty() || opt.guest_dir.empty()))
    fail("the pair plan needs --guest-dir and a guest program after a second --");
  opt.command.push_back(nullptr);
}

// Starts a program in `folder`, its standard output to the file `output`
// when one is named.
pid_t start_program(const std::vector<char*>& command, const std::string& folder, const std::string& output) {
  const pid_t pid = fork();
  if (pid < 0) fail("cannot start a program");
  if (pid == 0) {
    if (!output.empty()) {
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
      close(fd);
    }
    if (chdir(folder.c_str()) != 0) _exit(127);
    execvp(command[0], command.data());
    _exit(127);
  }
  return pid;
}

// The moment a program's new window first shows a pixel that is not black.
double wait_for_first_pixels(double started) {
  for (;;) {
    if (now() - started > 20) fail("no pixels within 20 seconds");
    if (wait_for_drawing(0.5) > 0 && window != 0 && window_shows_something()) return now();
  }
}

// ---- the pair plan ----

// The code in a line "match code: CODE" of the host's standard output.
std::string wait_for_match_code(const std::string& path) {
  const std::string mark = "match code: ";
  const double until = now() + 20;
  while (now() < until) {
    std::ifstream out(path);
    std::string line;
    // Only whole lines: the code may be half written.
    while (std::getline(out, line) && !out.eof()) {
      if (line.rfind(mark, 0) == 0) return line.substr(mark.size());
    }
    settle(0.05);
  }
  fail("no match code from the host within 20 seconds");
}

std::string title_of(Window which) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, which, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

void focus(Window which) {
  XSetInputFocus(display, which, RevertToParent, CurrentTime);
  XSync(display, False);
  settle(0.3);
}

// Starts one side's program and takes its window, placed at `x`: the two
// side by side, since a covered part of a window would show no drawing.
void start_side(pair_window& side, const std::vector<char*>& command, const std::string& folder, int x) {
  window = 0;
  damage = 0;
  const double started = now();
  side.pid = start_program(command, folder, folder + "/stdout");
  wait_for_first_pixels(started);
  side.window = window;
  side.damage = damage;
  XMoveWindow(display, window, x, 32);
  XSync(display, False);
  settle(0.5);
}

// The side whose title says it is its move (of `sides`, a bit each),
// waited for at most 10 s.
int wait_for_mover(int sides = 3) {
  const double until = now() + 10;
  while (now() < until) {
    for (int each = 0; each < 2; ++each) {
      if ((sides >> each & 1) != 0 && title_of(pair_side[each].window).find("your move") != std::string::npos)
        return each;
    }
    settle(0.05);
  }
  fail("no window says it is its move");
}

// Processor use and wake-ups of both programs at the battle prompt while
// nobody types: the one whose move it is, and the one that follows it.
void measure_pair_idle(int mover) {
  process_meter meters[2];
  for (int each = 0; each < 2; ++each) {
    meters[each].pid = pair_side[each].pid;
    meters[each].read();
  }
  double cpu_before[2], switches_before[2];
  for (int each = 0; each < 2; ++each) {
    cpu_before[each] = meters[each].cpu_ns;
    switches_before[each] = static_cast<double>(meters[each].switches);
  }
  const double start = now();
  while (now() - start < opt.idle_seconds) {
    settle(0.05);
    for (process_meter& meter : meters) meter.read();
  }
  const double span = now() - start;
  for (int each = 0; each < 2; ++each) {
    const char* name = each == mover ? "own" : "other";
    std::printf("idle_%s_cpu_pct %.4f\n", name, 100 * (meters[each].cpu_ns - cpu_before[each]) / 1e9 / span);
    std::printf("idle_%s_wakeups %.3f\n", name, (meters[each].switches - switches_before[each]) / span);
  }
}

void print_spread(const std::string& name, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::printf("%s_min_ms %.4f\n", name.c_str(), samples.front());
  std::printf("%s_median_ms %.4f\n", name.c_str(), samples[samples.size() / 2]);
  std::printf("%s_max_ms %.4f\n", name.c_str(), samples.back());
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Right / Left from the mover's window, each to the first drawing of its
// own window and of the other's; the keys paced apart, so that none waits
// behind the one before.
void measure_pair_latency(int mover) {
  pair_window& own = pair_side[mover];
  pair_window& other = pair_side[1 - mover];
  focus(own.window);
  settle(1.0);
  std::vector<double> local, remote;
  for (int i = 0; i < opt.keys; ++i) {
    settle(opt.gap_seconds);
    own.drawn = other.drawn = -1;
    const double sent = now();
    send_key(i % 2 == 0 ? XK_Right : XK_Left);
    if (timeline != nullptr) std::fprintf(timeline, "key %d %.6f\n", i + 1, sent);
    const double give_up = sent + 2;
    while ((own.drawn < 0 || other.drawn < 0) && now() < give_up) wait_for_drawing(give_up - now());
    if (own.drawn < 0 || other.drawn < 0) {
      std::string seen = "neither window";
      if (own.drawn >= 0) seen = "only its own window";
      if (other.drawn >= 0) seen = "only the other";
      std::fprintf(stderr, "window_probe: key %d changed %s\n", i + 1, seen.c_str());
      continue;
    }
    local.push_back((own.drawn - sent) * 1000);
    remote.push_back((other.drawn - sent) * 1000);
    std::printf("key_ms %d %.4f %.4f\n", i + 1, local.back(), remote.back());
  }
  if (local.empty()) fail("no key press changed both pictures");
  std::printf("mover %s\n", mover == 0 ? "host" : "guest");
  std::printf("keys_seen %zu\n", local.size());
  print_spread("local", local);
  print_spread("remote", remote);
  std::printf("remote_more_ms %.4f\n", median(remote) - median(local));
}

// Both windows closed at once, as two players would; each program sends
// its end and waits for the other's, so either may take a while.
void close_pair() {
  for (const pair_window& side : pair_side) ask_to_close(side.window);
  const double until = now() + 20;
  for (pair_window& side : pair_side) {
    int status = 0;
    while (waitpid(side.pid, &status, WNOHANG) != side.pid) {
      if (now() > until) fail("a window's program did not end after it was closed");
      usleep(10000);
    }
    side.pid = 0;
  }
}

void run_pair() {
  start_side(pair_side[0], opt.command, opt.dir, 0);
  const std::string code = wait_for_match_code(opt.dir + "/stdout");
  std::vector<std::string> guest_words = opt.guest_command;
  for (std::string& word : guest_words) {
    const auto at = word.find("{code}");
    if (at != std::string::npos) word.replace(at, 6, code);
  }
  std::vector<char*> guest;
  for (std::string& word : guest_words) guest.push_back(word.data());
  guest.push_back(nullptr);
  XWindowAttributes host{};
  XGetWindowAttributes(display, pair_side[0].window, &host);
  start_side(pair_side[1], guest, opt.guest_dir, host.x + host.width + 16);

  // The host's machine answers the title and the menu and names player 1;
  // the guest's names player 2.
  focus(pair_side[0].window);
  type_keys({XK_space});
  settle(0.7);
  type_keys({XK_Return});
  settle(0.7);
  type_text("Alice");
  type_keys({XK_Return});
  // A key before the guest's machine takes over would count for nothing.
  wait_for_mover(2);
  focus(pair_side[1].window);
  type_text("Bob");
  type_keys({XK_Return});
  settle(2.0);
  const int mover = wait_for_mover();
  measure_pair_idle(mover);
  measure_pair_latency(mover);
  close_pair();
}

// An X request about a window that has just gone is no reason to stop.
int note_x_error(Display*, XErrorEvent* error) {
  std::fprintf(stderr, "window_probe: X error %d (request %d)\n", error->error_code, error->request_code);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  parse(argc, argv);
  XSetErrorHandler(note_x_error);
  display = XOpenDisplay(nullptr);
  if (display == nullptr) fail("cannot open the display");
  int damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event_base, &damage_error)) fail("no Damage extension");
  int a = 0, b = 0, c = 0, d = 0;
  if (!XTestQueryExtension(display, &a, &b, &c, &d)) fail("no XTest extension");
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // The pointer waits in a corner, away from the window, so that it moves nothing.
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0);
  XSync(display, False);
  if (!opt.timeline_path.empty()) timeline = std::fopen(opt.timeline_path.c_str(), "w");

  if (opt.plan == "pair") {
    run_pair();
    XCloseDisplay(display);
    return 0;
  }

  const double started = now();
  child = start_program(opt.command, opt.dir, "");
  game_meter.pid = child;
  server_meter.pid = opt.x_pid;
  const double first_pixels = wait_for_first_pixels(started);
  std::printf("first_pixels_ms %.4f\n", (first_pixels - started) * 1000);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  settle(1.0);

  if (opt.plan == "floor") {
    measure_idle("title");
    measure_idle("names");
    measure_idle("prompt");
    measure_key_latency(XK_Right, XK_Left);
    if (!opt.flight_speeds.empty()) fly_floor();
  } else {
    measure_idle("title");
    type_keys({XK_space});
    settle(0.7);
    type_keys({XK_Return});
    settle(0.7);
    measure_idle("names");
    type_text("Alice");
    type_keys({XK_Return});
    type_text("Bob");
    type_keys({XK_Return});
    settle(2.0);
    measure_idle("prompt");
    measure_key_latency(XK_Right, XK_Left);
    int speed = 50;
    for (int each : opt.flight_speeds) fly(each, speed);
  }
  std::printf("peak_rss_kb %ld\n", status_kb("VmHWM:"));
  close_window();
  if (timeline != nullptr) std::fclose(timeline);
  XCloseDisplay(display);
  return 0;
}
