#pragma once
// A placed AR world made in code, with every kind of thing the scene renderer draws: the camera
// picture, scenery, a portal with the other world behind it, a dissolving character, a transparent
// pane, particles, an object on a layer the camera leaves out, a post-processing look and a HUD
// with rich text. The frame tests and the capture benchmark render it.
#include "platform/object/handle.h"

namespace engine {
class Engine;
}

namespace sim {

class ArRoomSimulation;

struct SampleArScene {
  engine::ObjectHandle camera;  // tagged "MainCamera", placed at the simulated camera's pose
  engine::ObjectHandle world;   // the placed world's root
  engine::ObjectHandle hidden;  // on a layer outside the camera's culling mask
  engine::ObjectHandle hud;     // the HUD canvas
};

// Points the simulated camera at the world (in the living room) and builds the scene around it.
SampleArScene BuildSampleArScene(engine::Engine& engine, ArRoomSimulation& ar);

}  // namespace sim
