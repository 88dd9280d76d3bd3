#pragma once
// The simulated phone's camera picture: the room of the AR simulation (floors, tables with legs,
// walls, a ceiling at their top, the printed pictures) seen from the simulated camera's pose, in its lens. Flat colours
// from the room file, unlit as a photo is; pictures and walls show their image when they name one
// (a picture without one shows a printed pattern, so marker frames read as such).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera_background.h"

namespace engine {
struct Texture;
}

namespace sim {

class ArRoomSimulation;
struct Room;

// The resource path a room file's image names: as written, or without a ".png" written out.
std::string RoomImageResource(const std::string& path);

// Loads an image by the room file's resource path; null when it cannot (the loader logs why).
using RoomImageLoader = std::function<std::shared_ptr<engine::Texture>(const std::string& path)>;

class RoomCameraImage : public engine::CameraBackground {
 public:
  RoomCameraImage(const ArRoomSimulation& simulation, RoomImageLoader loader = nullptr);
  ~RoomCameraImage() override;

  void CurrentImage(engine::CameraImage& out) override;

  // The room's meshes in the engine's world (models in the engine's left-handed space).
  const std::vector<engine::MeshDraw>& WorldMeshes();

 private:
  void Build();
  std::shared_ptr<engine::Texture> Image(const std::string& path);

  const ArRoomSimulation& simulation_;
  RoomImageLoader loader_;
  bool built_ = false;
  std::vector<engine::MeshDraw> world_;
  std::map<std::string, std::shared_ptr<engine::Texture>> images_;  // null: could not be loaded
};

// The pattern a picture without an image shows: a dark frame around a blocky, asymmetric code.
std::shared_ptr<engine::Texture> PrintedPattern();

}  // namespace sim
