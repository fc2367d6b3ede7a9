// A mosquitto of the test's own on 127.0.0.1 (scripts/online.sh on free
// ports, persistence on), stopped by its pid; and what the broker tests share.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "hosts/online/message_link.h"

namespace online::testing {

using namespace std::chrono_literals;

inline int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(s);
    return 0;
  }
  close(s);
  return ntohs(address.sin_port);
}

inline bool have_mosquitto() {
  return std::filesystem::exists("/usr/sbin/mosquitto") || std::system("command -v mosquitto >/dev/null 2>&1") == 0;
}

// One broker for the test: started in the background, stopped by its pid.
class broker {
 public:
  broker() : folder_(std::filesystem::temp_directory_path() / ("cannonix-broker-test-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(folder_);
  }
  ~broker() {
    stop();
    std::filesystem::remove_all(folder_);
  }

  // On the ports it had before, if it had any (a restart), else on free ones;
  // a port another test took meanwhile means a second try on others.
  bool start() {
    if (started_once_) return run_script();
    for (int attempt = 0; attempt < 3 && !started_once_; ++attempt) {
      port_ = free_port();
      ws_port_ = free_port();
      started_once_ = run_script();
    }
    return started_once_;
  }

  bool run_script() {
    std::string command = "bash " CANNONIX_SOURCE_DIR "/scripts/online.sh --background --port " +
                          std::to_string(port_) + " --ws-port " + std::to_string(ws_port_) + " --dir " +
                          folder_.string();
    FILE* out = popen(command.c_str(), "r");
    if (!out) return false;
    char line[64] = {};
    while (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
    return pclose(out) == 0 && pid_ > 0;
  }

  // SIGTERM, and SIGKILL if it has not gone in 5 s.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100 && kill(pid_, 0) == 0; ++i) std::this_thread::sleep_for(50ms);
    if (kill(pid_, 0) == 0) kill(pid_, SIGKILL);
    for (int i = 0; i < 100 && kill(pid_, 0) == 0; ++i) std::this_thread::sleep_for(10ms);
    pid_ = 0;
  }

  std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

  std::unique_ptr<message_link> client(const std::string& id, std::string will_topic = {},
                                       std::function<bytes(std::uint32_t)> will = {}) const {
    mqtt_options options;
    options.broker = {"127.0.0.1", port_};
    options.client_id = id;
    options.will_topic = std::move(will_topic);
    options.will = std::move(will);
    options.first_retry = 50ms;
    options.last_retry = 400ms;
    return open_mqtt_link(std::move(options));
  }

 private:
  std::filesystem::path folder_;
  int port_ = 0, ws_port_ = 0;
  int pid_ = 0;
  bool started_once_ = false;
};

inline double processor_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace online::testing
