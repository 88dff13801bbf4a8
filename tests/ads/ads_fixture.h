// A booted ad subsystem for scenario tests: the boot-scene fixture (optionally patched) over
// a harness world with the simulated services in the test's own data directory.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_file.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ads_controller.h"
#include "sdk/services.h"
#include "tests/support/harness.h"

namespace br::testing {

inline std::filesystem::path ads_fixture(const std::string& name) { return source_dir() / "tests/fixtures/ads" / name; }

// The engine log line of an ad-manager message, wrapped as the ad manager writes it.
inline std::string ads_line(const std::string& text) {
  return "<color=yellow>#ADs# </color> " + text + "<color=yellow> #ADs#</color>";
}

inline int log_count(const std::string& line) {
  int n = 0;
  for (const auto& l : Log::history())
    if (l.text == line) ++n;
  return n;
}

inline bool logged(const std::string& line) { return log_count(line) > 0; }

// The component `type` of the boot fixture's objects, for patching fields before a load.
inline json& fixture_component(json& doc, const std::string& type) {
  std::function<json*(json&)> walk = [&](json& o) -> json* {
    for (auto& c : o["components"])
      if (c["type"] == type) return &c;
    if (o.contains("children"))
      for (auto& ch : o["children"])
        if (json* j = walk(ch)) return j;
    return nullptr;
  };
  for (auto& o : doc["objects"])
    if (json* j = walk(o)) return *j;
  throw std::runtime_error("no " + type + " in the fixture");
}

class AdsScenario : public ::testing::Test {
 protected:
  AdsScenario() {
    Platform::of(h.world).set_device_memory_mb(4096);
    config.data_dir = h.dir();
    config.clock_start = sdk::parse_local_time("2024-05-01 10:00:00");
    config.ads.auto_close_seconds = 0;  // shown ads stay until a test closes them
    config.consent.status = sdk::ConsentStatus::Obtained;
    boot_doc = parse_json_file(ads_fixture("boot.json"));
  }
  ~AdsScenario() override {
    services.reset();
  }

  json& component(const std::string& type) { return fixture_component(boot_doc, type); }

  // Creates the services and loads the (patched) boot scene with the menu as build index 1
  // and `more` scenes after it.
  void boot(std::vector<std::filesystem::path> more = {}) {
    services = std::make_unique<sdk::Services>(h.world, config);
    auto file = h.dir() / "boot.json";
    std::ofstream(file) << boot_doc.dump(2);
    std::vector<std::filesystem::path> list = {file, ads_fixture("menu.json")};
    list.insert(list.end(), more.begin(), more.end());
    h.load(list);
  }

  // Runs frames until `done` holds (at most `limit` seconds); returns whether it did.
  template <class F>
  bool run_until(F done, double limit = 30) {
    for (int i = 0; i < static_cast<int>(limit / Harness::kFrame); ++i) {
      if (done()) return true;
      h.frames(1);
    }
    return done();
  }

  // Unit 0 of a loaded-ad table holds an ad (false before the tables exist).
  template <class Ad>
  static bool filled(const std::vector<std::shared_ptr<Ad>>& table) {
    return !table.empty() && table[0] != nullptr;
  }

  AdManager& manager() { return *facade().manager_ref; }
  AdsController& facade() { return *h.world.state<Ref<AdsController>>(); }
  sdk::AdNetwork& network() { return services->ads(); }
  std::optional<bool>& initialization() { return AdManager::initialization(h.world); }
  bool initialized() { return initialization() == true; }

  Harness h;
  sdk::ServicesConfig config;
  json boot_doc;
  std::unique_ptr<sdk::Services> services;
};

}  // namespace br::testing
