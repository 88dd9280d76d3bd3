// The save store's flags and volumes as the store holds them: stored values other than 1, failed
// writes that must not flush, and clearing everything.
#include "core/save_data_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/support/app_ui_test.h"
#include "platform/storage/key_value_store.h"

namespace {

using namespace Ravo::manager;

class SaveData : public app_test::AppUiTest {
 protected:
  void SetUp() override {
    UseMinimalContent();
    Start();
    save = &engine().CreateObject("Save")->AddComponent<SaveDataManager>();
    // The observer is set after Start, so flushes during startup are not counted. Other store
    // events add 0.
    host->Store().SetObserver(
        [this](const engine::StoreEvent& e) { flushes += e.kind == engine::StoreEventKind::Flush; });
  }
  SaveDataManager* save = nullptr;
  int flushes = 0;
};

struct StoredFlag {
  const char* name;
  int stored;
  bool set;
};

class StoredFlags : public SaveData, public ::testing::WithParamInterface<StoredFlag> {};

TEST_P(StoredFlags, OnlyExactlyOneReadsAsSet) {
  // Writes straight to the store, since going through the manager would not produce values such as
  // 2 or -1. This is the key that FIRSTPLAY_COMPLETE reads.
  host->Store().SetInt("firstplay_comp", GetParam().stored);
  EXPECT_EQ(save->GetSaveData(DATA_KEY::FIRSTPLAY_COMPLETE), GetParam().set);
  EXPECT_TRUE(log.Contains(fmt::format("datakey FIRSTPLAY_COMPLETEの中身は{}", GetParam().stored)));
}

INSTANTIATE_TEST_SUITE_P(Values, StoredFlags,
                         ::testing::Values(StoredFlag{"One", 1, true}, StoredFlag{"Zero", 0, false},
                                           StoredFlag{"Two", 2, false}, StoredFlag{"MinusOne", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveData, AFloatUnderAFlagKeyReadsAsNotSet) {
  // The number is 1 but its type is wrong: a float under a flag key is not converted, so the flag
  // stays unset.
  host->Store().SetFloat("tutorial_comp", 1.0f);
  EXPECT_FALSE(save->GetSaveData(DATA_KEY::TUTORIAL_COMPLETE));
}

TEST_F(SaveData, AFailedStagingIsNotCountedSoTheNextFlushRequestDoesNothing) {
  // 9 names no key, so the write fails with an error, the count stays 0, and the flush request
  // below is refused with a log line.
  save->SaveDataSet(static_cast<DATA_KEY>(9), true);
  EXPECT_EQ(save->SetDataCount(), 0);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.levels.back(), engine::LogLevel::Error);
  EXPECT_FALSE(log.Contains("saved!!!"));
  save->SaveExcute();
  EXPECT_EQ(flushes, 0);
  EXPECT_EQ(log.Count("セットされてるデータがない。セーブは実行しません"), 1);
}

TEST_F(SaveData, StagedWritesFlushOnceAndTheCountResets) {
  save->SaveDataSet(DATA_KEY::ALLACTION_PLAY, true);
  save->SaveDataSet(DATA_KEY::MARKERMODE_FIRSTPLAY, false);
  EXPECT_EQ(save->SetDataCount(), 2);
  // The value is in the store before any flush, and false is stored as 0. The fallback of -1 tells
  // a stored 0 from a missing key.
  EXPECT_EQ(host->Store().GetInt("markermode_fp", -1), 0);
  save->SaveExcute();
  // The first call flushes both writes and sets the count to 0, so this one finds nothing to do.
  save->SaveExcute();
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(save->SetDataCount(), 0);
}

TEST_F(SaveData, DeletingEverythingResetsTheVolumes) {
  // Both values differ from the defaults of 0.25 and 1.0, so volumes left behind by the deletion
  // could not pass the last checks.
  save->SaveVolume(0.8f, 0.3f);
  float se = 0, voice = 0;
  save->LoadVolume(se, voice);
  EXPECT_EQ(se, 0.8f);
  EXPECT_EQ(voice, 0.3f);
  save->DeleteAllSaveData();
  save->LoadVolume(se, voice);
  EXPECT_EQ(se, 0.25f);
  EXPECT_EQ(voice, 1.0f);
  EXPECT_EQ(log.Count("全件削除"), 1);
}

}  // namespace
