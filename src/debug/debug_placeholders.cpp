/*
 * Binds SaveDataDebugger's fields to their names in scene data and makes DebugObject destroy its
 * carrier on creation.
 */
#include "debug/debug_placeholders.h"

#include "platform/loop/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/toggle.h"

namespace Ravo::debug {

void SaveDataDebugger::DescribeFields(engine::Fields<SaveDataDebugger>& f) {
  f.Add("saveToggle", &SaveDataDebugger::saveToggle)
      .Add("saveItemDropDown", &SaveDataDebugger::saveItemDropDown)
      .Add("saveButton", &SaveDataDebugger::saveButton);
}

void DebugObject::OnCreate() {
  // Takes the object's handle, not the component's, so everything else on that object goes with
  // it.
  GetEngine().Destroy(GetObjectHandle());
}

}  // namespace Ravo::debug
