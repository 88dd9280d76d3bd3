#pragma once
// The only component that touches the device's key-value store: four progress flags, staged and
// then flushed together, and the two volume levels, written and flushed in one call. Persistent.
#include <map>

#include "core/data_key.h"
#include "core/singleton_behaviour.h"

namespace engine {
class KeyValueStore;
}

namespace Ravo::manager {

class SaveDataManager : public SingletonBehaviour<SaveDataManager> {
 public:
  SaveDataManager();

  void SaveDataSet(DATA_KEY key, bool flg);
  void SaveExcute();
  bool GetSaveData(DATA_KEY key);
  void DeleteData(DATA_KEY key);
  void DeleteAllSaveData();
  void SaveVolume(float seVolume, float voiceVolume);
  // Each level as stored, brought into 0..1 (a value that is not a number: the default), with a
  // warning naming the key and both values whenever the stored one is not used as it is.
  void LoadVolume(float& seVolume, float& voiceVolume);

  int SetDataCount() const { return setDataCount; }
  std::map<DATA_KEY, std::string> dataKey;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  // Throws when the device has no store: the callers that need it require it.
  engine::KeyValueStore& Store() const;
  int setDataCount = 0;
};

}  // namespace Ravo::manager
