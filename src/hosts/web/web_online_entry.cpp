#include <string>

#include "hosts/online/game_set_start.h"
#include "hosts/online/online_entry.h"
#include "hosts/web/host_web.h"
#include "hosts/web/web_online.h"
#include "hosts/web/web_online_bridge.h"
#include "hosts/web/web_picture.h"
#include "platform/devices.h"
#include "platform/host.h"

namespace {

// An online set that could not start: the broker, the code, the other machine.
constexpr int online_failure_code = 6;

bool in_set = false;

bool cancelled() {
  web_host_offer_input();
  bool escape = false;
  while (key_offered()) escape = read_key() == "\x1b" || escape;
  return escape;
}

// Over the picture, never in the machine's: the wait for the other player, else whose move it is.
std::string waiting_line, mover_line;
void show_lines() {
  page_presenter().set_overlay(waiting_line.empty() ? mover_line : waiting_line);
  cx_online_lines(waiting_line.c_str(), mover_line.c_str());
}

}  // namespace

void web_online_enter(const online_options& options, bool computer, const std::string& level) {
  online::set_start start = online::game_set_start(CANNONIX_VERSION, computer, level);
  start.status = [](const std::string& line) { waiting_line = line, show_lines(); };
  start.whose_move = [](const std::string& line) { mover_line = line, show_lines(); };
  start.idle = [] { web_host_offer_input(); };
  start.keep_file = "cannonix-online.cxr";
  online::set_settings settings;
  std::string failure;
  const auto told = [](const online::match_codes& codes) {
    cx_online_codes(codes.match_code.c_str(), codes.watch_code.c_str());
  };
  if (!online::enter_online_set(options, start, cancelled, true, settings, failure, told)) {
    host_report_problem("The online set cannot start: " + failure);
    host_exit(online_failure_code);
  }
  in_set = true;
  online::choose_set_sides(settings);
  // Nothing typed on the waiting screen reaches the set.
  devices_reset();
}

void web_online_program_ends() {
  if (!in_set) return;
  in_set = false;
  online::online_set_leave("the program ended");
  cx_online_set_ended(online::online_set_digest_lines().c_str(),
                      static_cast<double>(online::online_set_payloads_sent()),
                      static_cast<double>(online::online_set_bytes_sent()));
}
