#pragma once
// The anchor mark: the marker the plane search moves to the plane under the screen centre. Its own
// object is the root that moves; `particleObj`, a child, is the part that shows and hides, so hiding
// leaves the root where it was.
#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace Ravo::manager {

class ObjectAnchorManager : public SingletonBehaviour<ObjectAnchorManager> {
 public:
  void ShowAnchor();
  void HideAnchor();

  static void DescribeFields(engine::Fields<ObjectAnchorManager>& f) {
    f.Add("particleObj", &ObjectAnchorManager::particleObj);
  }

  engine::ObjectHandle particleObj;
};

}  // namespace Ravo::manager
