/*
 * Progress flags pass through dataKey, which turns the enum value into the text key of a stored 0
 * or 1; the volumes are floats under fixed keys. SaveDataSet only writes and counts, and
 * SaveExcute flushes when the count is above zero, so a caller stages its flags and ends with one
 * SaveExcute.
 */
#include "core/save_data_manager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/storage/key_value_store.h"

namespace Ravo::manager {
namespace {

// A volume is a level of the settings' sliders, 0 to 1. A store written by something else (another
// version, a hand edit, a damaged file) may hold any number: it is brought back into that range,
// and a value that is not a number falls back to the default.
float StoredVolume(const engine::KeyValueStore& store, std::string_view key, float defaultValue) {
  const float stored = store.GetFloat(key, defaultValue);
  // NaN has to be tested first, since clamp would hand it back unchanged. A stored 1.7 becomes 1
  // and -0.2 becomes 0.
  const float used = std::isnan(stored) ? defaultValue : std::clamp(stored, 0.0f, 1.0f);
  // NaN equals nothing, so the warning covers it as well as a clamped value.
  if (!(used == stored))
    engine::Log::Warning("stored volume \"{}\" is {}, outside 0 to 1: {} is used", key, stored, used);
  return used;
}

}  // namespace

SaveDataManager::SaveDataManager() {
  // These texts are the keys on users' devices: after renaming one, the flag saved under the old
  // text would read as false.
  dataKey = {{DATA_KEY::TUTORIAL_COMPLETE, "tutorial_comp"},
             {DATA_KEY::ALLACTION_PLAY, "allaction_play"},
             {DATA_KEY::FIRSTPLAY_COMPLETE, "firstplay_comp"},
             {DATA_KEY::MARKERMODE_FIRSTPLAY, "markermode_fp"}};
}

engine::KeyValueStore& SaveDataManager::Store() const {
  auto* store = GetEngine().Services().Get<engine::KeyValueStore>();
  if (!store) throw std::runtime_error("the device has no key-value store");
  return *store;
}

void SaveDataManager::OnCreate() {
  if (!CheckInstance()) return;
  setDataCount = 0;
  GetEngine().DontDestroyOnLoad(GetObjectHandle());
}

void SaveDataManager::OnFirstFrame() {
  for (auto& [key, text] : dataKey)
    engine::Log::Debug("hasKey{}のキーは{}", Name(key), Store().HasKey(text) ? "True" : "False");
}

void SaveDataManager::SaveDataSet(DATA_KEY key, bool flg) {
  try {
    // An unmapped key throws here and a missing store throws in Store(). Both end in the catch
    // below, and the count stays as it was because it is raised last.
    const std::string& text = dataKey.at(key);
    Store().SetInt(text, flg ? 1 : 0);
    engine::Log::Debug("saved!!!");
    ++setDataCount;
  } catch (const std::exception& e) {
    engine::Log::Error("SaveDataSetに失敗しました: {}", e.what());
  }
}

void SaveDataManager::SaveExcute() {
  if (setDataCount <= 0) {
    engine::Log::Debug("セットされてるデータがない。セーブは実行しません");
  } else {
    Store().Flush();
  }
  setDataCount = 0;
}

bool SaveDataManager::GetSaveData(DATA_KEY key) {
  auto it = dataKey.find(key);
  if (it == dataKey.end()) return false;
  // A flag never saved reads as 0, hence false, and so does any stored number other than 1.
  const int value = Store().GetInt(it->second, 0);
  engine::Log::Debug("datakey {}の中身は{}", Name(key), value);
  return value == 1;
}

void SaveDataManager::DeleteData(DATA_KEY key) {
  auto it = dataKey.find(key);
  if (it == dataKey.end()) {
    engine::Log::Debug("キーに対応したデータが存在しない。削除は実行されません。");
    return;
  }
  Store().DeleteKey(it->second);
  engine::Log::Debug("削除した");
}

void SaveDataManager::DeleteAllSaveData() {
  Store().DeleteAll();
  engine::Log::Debug("全件削除");
}

void SaveDataManager::SaveVolume(float seVolume, float voiceVolume) {
  Store().SetFloat("seVolume", seVolume);
  Store().SetFloat("voiceVolume", voiceVolume);
  // Flushed at once and without touching setDataCount, so a volume change needs no SaveExcute.
  Store().Flush();
}

void SaveDataManager::LoadVolume(float& seVolume, float& voiceVolume) {
  seVolume = StoredVolume(Store(), "seVolume", 0.25f);
  voiceVolume = StoredVolume(Store(), "voiceVolume", 1.0f);
}

}  // namespace Ravo::manager
