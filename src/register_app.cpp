/*
 * Fills the one registry it is given by passing it in turn to the register function of each area
 * of the app, so a new area needs both its include and its call here before its component types
 * are registered.
 */
#include "register_app.h"

#include "ar/register_ar.h"
#include "audio/register_audio_app.h"
#include "character/register_performance.h"
#include "core/register_core.h"
#include "debug/register_debug.h"
#include "ui/register_capture.h"
#include "ui/register_hud.h"
#include "ui/register_popups.h"
#include "world/register_world.h"

namespace Ravo {

void RegisterAppComponents(engine::ComponentRegistry& registry) {
  RegisterCoreComponents(registry);
  RegisterAudioAppComponents(registry);
  RegisterPopupComponents(registry);
  RegisterDebugComponents(registry);
  RegisterHudComponents(registry);
  RegisterCaptureComponents(registry);
  RegisterPerformanceComponents(registry);
  RegisterWorldComponents(registry);
  RegisterArComponents(registry);
}

}  // namespace Ravo
