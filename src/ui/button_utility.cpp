/*
 * Connects a button's pointer events to scale tweens: down grows it, up and exit bring it back to
 * rest. The handlers hold copies of the scales and the duration, so they share nothing but the
 * rect they scale.
 */
#include "ui/button_utility.h"

#include <glm/vec3.hpp>

#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_rect.h"

namespace Ravo::utility {

void ButtonUtility::SetButtonAnimation(engine::Button* button, float duration, float addScale) {
  if (!button) return;
  engine::Object& o = button->GetObject();
  const glm::vec3 rest = o.GetTransform().LocalScale();
  auto& events = o.AddComponent<engine::PointerEvents>();
  engine::UiRect* rect = engine::UiRect::Of(o);
  if (!rect) return;

  // Tweens and handlers can run after this call returns, so they hold a checked reference and a
  // handle instead of the raw pointer.
  engine::Ref<engine::UiRect> target(rect);
  const engine::ObjectHandle link = o.Handle();
  auto scaleTo = [target, link, duration](glm::vec3 to, double delay) {
    engine::Tweens::To<glm::vec3>([target] { return target ? target->Scale() : glm::vec3(1); },
                                  [target](const glm::vec3& s) {
                                    if (target) target->SetScale(s);
                                  },
                                  to, duration)
        .SetEase(engine::Ease::Linear)
        .SetDelay(delay)
        .SetLink(link);
  };
  // Added, not multiplied: 0.1 takes a button resting at 1 to 1.1, but one at 0.5 to 0.6, a fifth
  // larger.
  const glm::vec3 grown = rest + glm::vec3(addScale);
  events.Own(events.OnPointerDown().ThrottleFirstFrame(20).Subscribe(
      [scaleTo, grown](const engine::PointerEventData&) { scaleTo(grown, 0); }));
  // The duration is also the delay: with 0.1 s the button waits 0.1 s, then shrinks for 0.1 s.
  events.Own(events.OnPointerUp().Subscribe(
      [scaleTo, rest, duration](const engine::PointerEventData&) { scaleTo(rest, duration); }));
  events.Own(events.OnPointerExit().Subscribe(
      [scaleTo, rest, duration](const engine::PointerEventData&) { scaleTo(rest, duration); }));
}

}  // namespace Ravo::utility
