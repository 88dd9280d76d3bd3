#pragma once
// A random user: each call gives the next command of the script language, drawn from what the
// screen shows now (the UI objects that can be tapped, the character where the camera sees him)
// and from the room (its printed pictures). Numbers are rounded so that the command's script line
// parses back to exactly the same command.
#include <cstdint>
#include <random>

#include "sim/script/script.h"

namespace sim {

class AppHost;

class RandomUser {
 public:
  explicit RandomUser(std::uint64_t seed) : random_(seed) {}

  Command Next(AppHost& host);

 private:
  double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }
  Duration Frames(int low, int high);
  Duration Wait();
  glm::vec2 Point(const AppHost& host);
  glm::vec3 PhonePosition();
  glm::vec3 LookTarget();

  std::mt19937_64 random_;
  bool paused_ = false;
  bool trackingLost_ = false;
};

}  // namespace sim
