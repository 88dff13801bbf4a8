// Coin reward, progress rule and purchase over a real store in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "engine/core/log.h"
#include "game/state/saved_progress.h"

using namespace br;

namespace {

// Each test works on a store of its own: the directory name joins the process id and the test's
// name, so neither two runs at once nor two tests in one run meet in the same files.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    Log::clear();
    dir = std::filesystem::temp_directory_path() /
          ("busroute-progress-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory of the same name could be left from a run that died, and its values would leak
    // into this test.
    std::filesystem::remove_all(dir);
    store = Store::open(dir);
    ASSERT_TRUE(store);
  }
  void TearDown() override {
    // The store is closed before its directory is removed, as closing may still write to it.
    store.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<Store> store;
};

TEST_F(Progress, FirstCompletionOfAModeTouchesOnlyItsKey) {
  // Mode 2 keeps its progress under levels1. Finishing level 1 stores 2, the level that is now
  // open.
  apply_level_completion(*store, 2, 1);
  EXPECT_EQ(store->get_int("coins"), 1500);
  EXPECT_EQ(store->get_int("levels1"), 2);
  EXPECT_FALSE(store->has_key("levels"));
  EXPECT_FALSE(store->has_key("levels2"));
  EXPECT_TRUE(Log::contains("Mode 2"));
}

TEST_F(Progress, CoinsSaturateAtTheLargestInt) {
  constexpr int kMost = std::numeric_limits<int>::max();
  // This is 647 below the largest int, so a reward of 1500 would overflow a plain addition.
  store->set_int("coins", 2147483000);
  apply_level_completion(*store, 1, 1);
  EXPECT_EQ(store->get_int("coins"), kMost) << "wrapped past the largest int";
  apply_level_completion(*store, 1, 1);
  EXPECT_EQ(store->get_int("coins"), kMost);
  EXPECT_EQ(add_coins(kMost - kLevelReward, kLevelReward), kMost) << "exactly at the top";
  // One coin below the limit must come through unclipped.
  EXPECT_EQ(add_coins(kMost - kLevelReward - 1, kLevelReward), kMost - 1);
}

TEST_F(Progress, ProgressRule) {
  struct Case {
    int mode, stored, level, expected;
  };
  // The expected value is the larger of the stored one and level + 1, with 10 as the cap: stored 4
  // and level 4 give 5, stored 7 and level 3 stay at 7.
  const Case cases[] = {
      {1, 7, 3, 7},    // an older level changes nothing
      {3, 9, 9, 10},   // the last level progress opens
      {3, 10, 10, 10}, // never past 10
      {1, 0, 12, 10},  // a level above 10 opens no more than 10
      {2, 9, 10, 10},
      {1, 10, 12, 10},
      {2, 4, 4, 5},
  };
  for (const auto& c : cases) {
    // The coins go too, so the 1500 checked below is this case's reward alone.
    store->delete_all();
    store->set_int(progress_key(c.mode), c.stored);
    apply_level_completion(*store, c.mode, c.level);
    EXPECT_EQ(store->get_int(progress_key(c.mode)), c.expected) << "mode " << c.mode << " stored " << c.stored << " level " << c.level;
    EXPECT_EQ(store->get_int("coins"), 1500);
  }
}

TEST_F(Progress, AModeOutsideOneToThreePaysButTouchesNoProgress) {
  apply_level_completion(*store, 0, 1);
  EXPECT_EQ(store->get_int("coins"), 1500);
  for (const char* k : {"levels", "levels1", "levels2"}) EXPECT_FALSE(store->has_key(k));
  EXPECT_FALSE(Log::contains("Mode 0"));
}

TEST_F(Progress, Purchases) {
  struct Case {
    int coins, car;
    bool bought;
    int left;
  };
  // Car 2 costs 10000 and car 3 costs 20000, and having exactly the price is enough. A refused
  // purchase leaves the coins as they were, and car 1 is not for sale at any of these sums.
  const Case cases[] = {
      {10500, 2, true, 500}, {10000, 2, true, 0}, {9999, 2, false, 9999},
      {20000, 3, true, 0},   {24999, 4, false, 24999}, {30000, 1, false, 30000},
  };
  for (const auto& c : cases) {
    store->delete_all();
    store->set_int("coins", c.coins);
    EXPECT_EQ(buy_vehicle(*store, c.car), c.bought) << c.coins << " for car " << c.car;
    EXPECT_EQ(store->get_int("coins"), c.left);
    // Car 1 counts as owned without a purchase, so ownership is compared with the sale only for
    // cars that have a key.
    if (ownership_key(c.car)) {
      EXPECT_EQ(vehicle_owned(*store, c.car), c.bought);
    }
  }
}

TEST_F(Progress, OwnershipCountsOnlyTheValueOne) {
  // Truck2 is the key of car 3, one lower than the car's number.
  store->set_int("Truck2", 2);
  EXPECT_FALSE(vehicle_owned(*store, 3));
  EXPECT_TRUE(vehicle_owned(*store, 1));
}

TEST_F(Progress, LevelAvailability) {
  EXPECT_TRUE(level_open(*store, 1, 1));
  EXPECT_FALSE(level_open(*store, 1, 2));
  // The stored number is the highest open level, itself included, and it counts for mode 3 alone.
  store->set_int("levels2", 5);
  EXPECT_TRUE(level_open(*store, 3, 5));
  EXPECT_FALSE(level_open(*store, 3, 6));
  EXPECT_FALSE(level_open(*store, 2, 5));
}

}  // namespace
