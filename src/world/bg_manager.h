#pragma once
// The other world's background: its materials, collected once, and the flag that says the user
// stands inside it. Outside, the background is drawn only through the portal opening (stencil
// equal); inside it is drawn everywhere and surrounds the user (stencil always).
#include <vector>

#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"
#include "platform/render/material.h"

class BgManager : public Ravo::SingletonBehaviour<BgManager> {
 public:
  void SetRealWorldStencil();
  void SetAnotherWorldStencil();
  void SetPlayerInsideFlg(bool flag) { isPlayerInside = flag; }
  bool GetPlayerInsideFlg() const { return isPlayerInside; }
  // Appends the materials of every renderer below obj, depth-first, parents before their
  // descendants; obj's own renderer is left out. The renderers' own instances, not the assets.
  static void GetAllMaterial(engine::Object& obj, std::vector<engine::MaterialAsset>& list);

  static void DescribeFields(engine::Fields<BgManager>& f) { f.Add("bg", &BgManager::bg); }

  engine::ObjectHandle bg;
  bool isPlayerInside = false;
  std::vector<engine::MaterialAsset> matList;

 protected:
  void OnFirstFrame() override;

 private:
  void SetStencil(int comparison);
};
