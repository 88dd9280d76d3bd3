/*
 * Keeps the volume holder across scene loads and fills both levels from the save manager, or with
 * defaults without one.
 */
#include "audio/volume_manager.h"

#include "core/save_data_manager.h"

void VolumeManager::OnCreate() {
  if (CheckInstance()) GetEngine().DontDestroyOnLoad(GetObjectHandle());
}

void VolumeManager::OnFirstFrame() {
  Ravo::manager::SaveDataManager* save = Ravo::manager::SaveDataManager::Slot();
  if (!save) {
    SeVolume = kDefaultSeVolume;
    VoiceVolume = kDefaultVoiceVolume;
    return;
  }
  save->LoadVolume(SeVolume, VoiceVolume);
}
