#pragma once
// Holds the template of the AR world (the character, chair, table, portal and other world) that the
// plane search and marker mode create.
#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace Ravo::manager {

class ARObjectManager : public SingletonBehaviour<ARObjectManager> {
 public:
  static void DescribeFields(engine::Fields<ARObjectManager>& f) {
    f.Add("ARWorldPrefab", &ARObjectManager::ARWorldPrefab);
  }

  engine::TemplateRef ARWorldPrefab;
};

}  // namespace Ravo::manager
