// A mosquitto of a test's own on 127.0.0.1 (scripts/online.sh on free
// ports, in a folder of its own), stopped by its pid when the object goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

class local_broker {
 public:
  explicit local_broker(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~local_broker() { stop(); }
  local_broker(const local_broker&) = delete;
  local_broker& operator=(const local_broker&) = delete;

  static bool available() {
    return std::filesystem::exists("/usr/sbin/mosquitto") || std::system("command -v mosquitto >/dev/null 2>&1") == 0;
  }

  // A port another test took meanwhile means another try on others.
  bool start() {
    for (int attempt = 0; attempt < 3 && pid_ <= 0; ++attempt) {
      port_ = free_port();
      const std::string command = "bash " CANNONIX_SOURCE_DIR "/scripts/online.sh --background --port " +
                                  std::to_string(port_) + " --ws-port " + std::to_string(free_port()) + " --dir " +
                                  folder_.string();
      FILE* out = popen(command.c_str(), "r");
      if (out == nullptr) return false;
      char line[64] = {};
      int pid = 0;
      while (std::fgets(line, sizeof line, out) != nullptr) pid = std::atoi(line);
      if (pclose(out) == 0) pid_ = pid;
    }
    return pid_ > 0;
  }

  // SIGTERM, and SIGKILL if it has not gone in 5 s.
  void stop() {
    using namespace std::chrono_literals;
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100 && kill(pid_, 0) == 0; ++i) std::this_thread::sleep_for(50ms);
    if (kill(pid_, 0) == 0) kill(pid_, SIGKILL);
    pid_ = 0;
  }

  std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

 private:
  static int free_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    close(s);
    return port;
  }

  std::filesystem::path folder_;
  int port_ = 0;
  int pid_ = 0;
};
