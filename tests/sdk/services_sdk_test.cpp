// The simulated outside services on their own: delivery at frame boundaries after their
// latency, load outcomes, showing and closing, consent kept between runs, analytics lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>

#include "engine/core/log.h"
#include "sdk/services.h"
#include "tests/support/harness.h"

using namespace br;
using namespace br::sdk;

namespace {

// Drives the simulated ads, consent, app state, clock and analytics through a World whose frames
// the tests advance by hand. Requests return at once and their callbacks arrive at the end of a
// later frame, so the tests count frames of 1/60 s: a latency of 1 s is 60 frames. A test fills
// config before its first call to services(), which builds the object from it. Resetting services_
// and calling services() again stands for a new run on the same data directory, and that is how
// the tests see what was kept on disk.
constexpr double kFrame = 1.0 / 60;

class Sdk : public ::testing::Test {
 protected:
  // The log is shared by the whole process, so it is cleared here; otherwise Log::contains() could
  // match a line written by an earlier test.
  Sdk() {
    Log::set_echo(false);
    Log::clear();
    config.data_dir = dir.path();
    config.clock_start = parse_local_time("2024-05-01 10:00:00");
  }
  // Built on first use and not in the constructor, so that a test can still change config. Later
  // calls return the same object until a test resets services_.
  Services& services() {
    if (!services_) services_ = std::make_unique<Services>(world, config);
    return *services_;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }

  br::testing::TempDir dir;
  World world;
  ServicesConfig config;
  // Declared last and therefore destroyed first, while the world, the configuration and the
  // temporary directory still exist.
  std::unique_ptr<Services> services_;
};

TEST_F(Sdk, CallsRunAtTheFrameEndAfterTheirLatencyInPostingOrder) {
  std::vector<int> order;
  auto& q = services().queue();
  q.post(0.5, [&] { order.push_back(2); });
  // Posted second but due first: with no latency it runs at the end of the very next frame, ahead
  // of the call posted before it with 0.5 s.
  q.post(0, [&] { order.push_back(1); });
  q.post(0.5, [&] {
    order.push_back(3);
    q.post(0, [&] { order.push_back(4); });  // posted while delivering: next frame
  });
  EXPECT_TRUE(order.empty()) << "never at once";
  frames(1);
  EXPECT_EQ(order, std::vector<int>{1});
  // 0.5 s is 30 frames. One has passed, 28 more make 29, and the 30th delivers both calls in the
  // order they were posted.
  frames(28);
  EXPECT_EQ(order.size(), 1u) << "one frame before the latency";
  frames(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  frames(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  // With game time stopped, the 0.1 s call must still arrive after 6 frames.
  world.time().scale = 0;
  q.post(0.1, [&] { order.push_back(5); });
  frames(6);
  EXPECT_EQ(order.back(), 5) << "latency is real time, whatever the time scale";
}

TEST_F(Sdk, AThrowingCallIsLoggedAndTheOthersStillRun) {
  int ran = 0;
  // The throwing call is posted first, so the second one runs only if the queue carries on after
  // the exception.
  services().queue().post(0, [] { throw std::runtime_error("boom"); });
  services().queue().post(0, [&] { ++ran; });
  frames(1);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(Log::contains("outside service event failed: boom"));
}

// One load attempt: the identifier and the two network switches go in, and either an ad or an
// error with this code comes out.
struct LoadCase {
  const char* name;
  std::string id;
  bool fill, load_error;
  int error_code;  // -1: fills
};

class Loads : public Sdk, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(Loads, OutcomeFollowsTheIdentifierAndTheSwitches) {
  const auto& c = GetParam();
  // The switches are set before services() is first called below, because the services are built
  // from config at that moment.
  config.ads.fill = c.fill;
  config.ads.load_error = c.load_error;
  config.ads.load_latency = 1;
  std::shared_ptr<InterstitialAd> ad;
  std::optional<LoadAdError> error;
  int calls = 0;
  services().ads().load_interstitial(c.id, AdRequest{}, [&](auto a, auto e) {
    ad = a;
    error = e;
    ++calls;
  });
  // The latency of 1 s is 60 frames, so nothing may arrive in the first 59 and exactly one answer
  // comes in the 60th.
  frames(59);
  EXPECT_EQ(calls, 0);
  frames(1);
  ASSERT_EQ(calls, 1);
  if (c.error_code < 0) {
    ASSERT_TRUE(ad);
    EXPECT_FALSE(error);
    EXPECT_TRUE(ad->can_show_ad());
  } else {
    EXPECT_FALSE(ad);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, c.error_code);
  }
}

// The order of precedence shows in the pairs: the test unit fills even with fill off, a production
// identifier follows the fill switch, and a load error beats both the test unit and the fill
// switch. An identifier of the wrong form fails although fill is on. The names become part of the
// test names, where gtest needs them to be unique.
INSTANTIATE_TEST_SUITE_P(
    Ids, Loads,
    ::testing::Values(LoadCase{"test_unit_fills_without_fill", "ca-app-pub-3940256099942544/1033173712", false, false,
                               -1},
                      LoadCase{"production_fills", "ca-app-pub-1234567890123456/1234567890", true, false, -1},
                      LoadCase{"production_no_fill", "ca-app-pub-1234567890123456/1234567890", false, false, 3},
                      LoadCase{"network_error", "ca-app-pub-3940256099942544/1033173712", true, true, 2},
                      LoadCase{"not_of_the_form", "my-interstitial", true, false, 1},
                      LoadCase{"empty", "", true, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sdk, WrongIdentifierErrorSaysWhatIsExpected) {
  std::optional<LoadAdError> error;
  // The prefix is right and only the digit counts are wrong, so this shows that the lengths are
  // checked too. The complete text is compared, including code and domain.
  services().ads().load_rewarded("ca-app-pub-123/456", AdRequest{}, [&](auto, auto e) { error = e; });
  frames(61);
  ASSERT_TRUE(error);
  EXPECT_EQ(to_string(*error),
            "Code: 1, Message: Invalid ad unit ID 'ca-app-pub-123/456': expected ca-app-pub- followed by 16 digits, / "
            "and 10 digits., Domain: com.google.android.gms.ads");
}

TEST_F(Sdk, BannerShowsItselfWhenLoadedAndCountsOneImpression) {
  auto banner =
      services().ads().create_banner("ca-app-pub-3940256099942544/6300978111", AdSize::Banner(), AdPosition::Bottom);
  int loaded = 0, impressions = 0;
  std::int64_t paid = 0;
  banner->loaded.subscribe([&] { ++loaded; });
  banner->impression_recorded.subscribe([&] { ++impressions; });
  banner->paid.subscribe([&](AdValue v) { paid += v.value_micros; });
  // Hidden before loading on purpose: this hide() does not outlast the load, as the check on
  // showing() below proves.
  banner->hide();
  banner->load_ad(AdRequest{});
  EXPECT_EQ(banner->state(), BannerView::State::Loading);
  frames(60);
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(banner->showing()) << "a loaded banner becomes visible by itself";
  // The impression and its payment come one frame after the loaded event, because they are posted
  // while that event is being delivered.
  frames(1);
  EXPECT_EQ(impressions, 1);
  EXPECT_EQ(paid, 1500);
  // Showing the same loaded banner again must not count as a second impression.
  banner->hide();
  banner->show();
  frames(2);
  EXPECT_EQ(impressions, 1);
  // destroy() takes the banner off the service's list at once, with no frame in between.
  banner->destroy();
  EXPECT_TRUE(services().ads().banners().empty());
}

TEST_F(Sdk, AdaptiveBannerTakesTheScreenWidth) {
  auto b =
      services().ads().create_banner("ca-app-pub-3940256099942544/6300978111",
                                     AdSize::CurrentOrientationAnchoredAdaptive(AdSize::FullWidth), AdPosition::Top);
  // The full width resolves to the 800 units of the screen as soon as the banner is created,
  // before any load.
  EXPECT_EQ(b->size().width, 800);
  EXPECT_EQ(b->size().height, 54);
  // Uses the same identifier as the banner above, so the failure with code 1 comes from the
  // default-constructed size.
  auto empty = services().ads().create_banner("ca-app-pub-3940256099942544/6300978111", AdSize{}, AdPosition::Top);
  std::optional<LoadAdError> error;
  empty->load_failed.subscribe([&](LoadAdError e) { error = e; });
  empty->load_ad(AdRequest{});
  frames(60);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 1);
}

TEST_F(Sdk, FullScreenAdShowsOnceStaysUntilClosedAndClosesItselfHeadless) {
  // 5 s are 300 frames, counted from show().
  config.ads.auto_close_seconds = 5;
  std::shared_ptr<RewardedAd> ad;
  services().ads().load_rewarded("ca-app-pub-3940256099942544/5224354917", AdRequest{}, [&](auto a, auto) { ad = a; });
  frames(60);
  ASSERT_TRUE(ad);
  std::vector<std::string> events;
  ad->full_screen_opened.subscribe([&] { events.push_back("opened"); });
  ad->impression_recorded.subscribe([&] { events.push_back("impression"); });
  ad->paid.subscribe([&](AdValue) { events.push_back("paid"); });
  ad->full_screen_closed.subscribe([&] { events.push_back("closed"); });
  ad->full_screen_failed.subscribe([&](AdError e) { events.push_back("failed: " + e.message); });
  int rewards = 0;
  ad->show([&](Reward) { ++rewards; });
  // The ad is used up by the call to show() itself, before the opened event has been delivered.
  EXPECT_FALSE(ad->can_show_ad());
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid"}));
  EXPECT_EQ(services().ads().shown_ad(), ad);
  // A second show() only reports a failure; the ad already on screen stays there and its closing
  // time does not move.
  ad->show(nullptr);
  frames(1);
  EXPECT_EQ(events.back(), "failed: The ad has already been shown.");
  // Two frames have passed since show(), and 5 * 60 - 3 = 297 more make 299. The 300th closes the
  // ad, and the closed event follows a frame later.
  frames(5 * 60 - 3);
  EXPECT_TRUE(ad->showing()) << "one frame before the auto-close";
  frames(1);
  EXPECT_FALSE(ad->showing());
  frames(1);
  EXPECT_EQ(events.back(), "closed");
  EXPECT_EQ(rewards, 1) << "left to play out, a rewarded ad grants its reward";
}

TEST_F(Sdk, WindowedAdWaitsForThePlayerAndAnotherCannotCoverIt) {
  // With a window there is a player to close the ad, so it has no automatic end; the 600 frames
  // below are 10 s.
  config.window = true;
  std::shared_ptr<InterstitialAd> a, b;
  services().ads().load_interstitial("ca-app-pub-3940256099942544/1033173712", AdRequest{},
                                     [&](auto ad, auto) { a = ad; });
  services().ads().load_interstitial("ca-app-pub-3940256099942544/1033173712", AdRequest{},
                                     [&](auto ad, auto) { b = ad; });
  frames(60);
  std::string failure;
  b->full_screen_failed.subscribe([&](AdError e) { failure = e.message; });
  a->show();
  // The refused ad gets its failure as an event, and the first one stays in place.
  b->show();
  frames(600);
  EXPECT_TRUE(a->showing());
  EXPECT_EQ(failure, "Another full screen ad is already showing.");
  EXPECT_FALSE(services().ads().earn_reward()) << "an interstitial has no reward";
  // The first call closes the ad and says so; the second finds nothing on screen and returns
  // false.
  EXPECT_TRUE(services().ads().close_shown());
  EXPECT_FALSE(services().ads().close_shown());
}

TEST_F(Sdk, InitialisationCompletesWithOrWithoutStatus) {
  config.ads.init = AdNetworkConfig::InitOutcome::NoStatus;
  int without = 0, with = 0;
  // One callback serves both outcomes: an empty optional counts as without, a filled one as with.
  services().ads().initialize([&](std::optional<InitializationStatus> s) { (s ? with : without)++; });
  // Already false right after the call, while the answer is still on its way; it reads true once a
  // status has been delivered.
  EXPECT_EQ(services().ads().initialized(), std::optional<bool>(false));
  frames(30);
  EXPECT_EQ(without, 1);
  // The services exist by now, so the outcome is changed on their own configuration and not on the
  // fixture's config.
  services().ads().config().init = AdNetworkConfig::InitOutcome::Status;
  services().ads().initialize([&](std::optional<InitializationStatus> s) { (s ? with : without)++; });
  frames(30);
  EXPECT_EQ(with, 1);
  EXPECT_EQ(services().ads().initialized(), std::optional<bool>(true));
}

TEST_F(Sdk, AppStateNotifiesRealChangesAtTheFrameBoundary) {
  std::vector<AppState> seen;
  auto& n = services().app_state();
  int token = n.subscribe([&](AppState s) { seen.push_back(s); });
  // set_state() tells whether the state changed. The app starts in the foreground, so setting that
  // again returns false and sends nothing.
  EXPECT_FALSE(n.set_state(AppState::Foreground));
  EXPECT_TRUE(n.set_state(AppState::Background));
  EXPECT_TRUE(seen.empty());
  frames(1);
  EXPECT_EQ(seen, std::vector<AppState>{AppState::Background});
  // The change is announced but the subscriber leaves before the frame ends, so the pending
  // notification must skip it.
  n.set_state(AppState::Foreground);
  n.unsubscribe(token);
  frames(1);
  EXPECT_EQ(seen.size(), 1u) << "a subscriber that left is not called";
}

TEST_F(Sdk, ClockRunsWithRealTimeAndMovesOnlyForward) {
  auto& clock = services().clock();
  EXPECT_EQ(to_string(clock.now()), "2024-05-01 10:00:00");
  frames(60);
  EXPECT_EQ(to_string(clock.now()), "2024-05-01 10:00:01");
  // 4 * 3600 - 1 = 14399 s added to 10:00:01 gives exactly 14:00:00.
  EXPECT_TRUE(clock.advance(4 * 3600 - 1));
  EXPECT_EQ(to_string(clock.now()), "2024-05-01 14:00:00");
  // A negative step is refused and reported as false.
  EXPECT_FALSE(clock.advance(-5));
  // A month out of range and a text without a date both give an empty result.
  EXPECT_FALSE(parse_local_time("2024-13-01 10:00:00"));
  EXPECT_FALSE(parse_local_time("10:00"));
}

// ---- consent ---------------------------------------------------------------------------------

TEST_F(Sdk, ConsentStatusIsKeptBetweenRuns) {
  // 0.1 s is 6 frames, which is why each request below is followed by that many.
  config.consent.latency = 0.1;
  std::vector<std::string> results;
  auto record = [&](std::optional<FormError> e) { results.push_back(e ? e->message : "ok"); };
  services().consent().update(ConsentRequestParameters{}, record);
  frames(6);
  EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Required);
  services().consent().load_and_show_consent_form_if_required(record);
  // After the latency the form is on screen and its callback is still open. Without a window the
  // form answers itself, within the 7 frames that follow.
  frames(6);
  EXPECT_TRUE(services().consent().form_showing());
  frames(7);
  EXPECT_EQ(results, (std::vector<std::string>{"ok", "ok"}));
  EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Obtained);

  services_.reset();
  // Cleared so that the configuration cannot supply a status; Obtained can then only come from the
  // file the first run wrote.
  config.consent.status.reset();
  EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Obtained) << "read back from consent.json";
  services().consent().load_and_show_consent_form_if_required(record);
  frames(1);
  EXPECT_EQ(results.size(), 3u) << "no form needed: answered at the next boundary";
  // The counter belongs to the new object, so 0 means that this second run showed no form.
  EXPECT_EQ(services().consent().forms_shown(), 0);
}

TEST_F(Sdk, WindowedFormWaitsForTheAnswer) {
  config.window = true;
  config.consent.status = ConsentStatus::Required;
  int done = 0;
  services().consent().load_and_show_consent_form_if_required([&](auto) { ++done; });
  // 600 frames are 10 s, far longer than a form without a window would take; here only
  // answer_form() ends it, and the caller hears of it a frame later.
  frames(600);
  EXPECT_TRUE(services().consent().form_showing());
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(services().consent().answer_form());
  frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Obtained);
}

TEST_F(Sdk, UnreadableConsentFileIsMovedAsideAndReported) {
  // The unnamed stream is closed at the end of this statement, so the whole text is on disk before
  // services() reads it.
  std::ofstream(dir.path() / "consent.json") << "{not json";
  EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Unknown);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "consent.json"));
  EXPECT_TRUE(Log::contains("consent.json does not hold"));
  // Only the start of the new name is checked, because a further part follows the dash.
  EXPECT_TRUE(Log::contains("moved to " + (dir.path() / "consent.json.bad-").string()));
}

TEST_F(Sdk, FormErrorReachesTheCaller) {
  config.consent.status = ConsentStatus::Required;
  config.consent.form = ConsentConfig::FormOutcome::Error;
  std::optional<FormError> error;
  services().consent().load_and_show_consent_form_if_required([&](auto e) { error = e; });
  frames(30);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "Form unavailable: the consent form could not be loaded.");
  // A form that could not be loaded leaves the status as it was, so consent is still due.
  EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Required);
}

// ---- analytics -------------------------------------------------------------------------------

TEST_F(Sdk, AnalyticsRecordsJsonLinesOnlyOnceAvailableAndCollecting) {
  auto& a = services().analytics();
  // Dropped, because the dependency check has not run yet. The event logged after the check is
  // dropped too, since collection is off until it is switched on; together they make the 2 in
  // dropped().
  a.log_event("before_check");
  std::optional<DependencyStatus> status;
  a.check_and_fix_dependencies([&](DependencyStatus s) { status = s; });
  frames(12);
  ASSERT_EQ(status, DependencyStatus::Available);
  a.log_event("collection_off");
  a.set_analytics_collection_enabled(true);
  a.log_event("Ad Action = Show", ", Ad Type = Banner ", ", Formate = Banner, Banner Ad Id = x");
  a.log_event("plain");
  EXPECT_EQ(a.dropped(), 2);
  ASSERT_EQ(a.events().size(), 2u);
  // Read while the services still exist, so each event must have reached the file by the time
  // log_event() returned.
  std::ifstream in(dir.path() / "analytics.jsonl");
  std::vector<json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "Ad Action = Show");
  EXPECT_EQ(lines[0]["params"][", Ad Type = Banner "], ", Formate = Banner, Banner Ad Id = x");
  EXPECT_EQ(lines[0]["time"], "2024-05-01 10:00:00");
  // An event without a parameter still carries a params object, only an empty one.
  EXPECT_EQ(lines[1]["params"], json::object());
}

// What a hostile or damaged data directory may hold in place of consent.json: read as
// unreadable (kept aside, asked again), never followed, never a crash.
TEST_F(Sdk, HostileConsentFileIsKeptAsideAndNeverFollowed) {
  const std::filesystem::path file = dir.path() / "consent.json";
  const std::filesystem::path victim = dir.path() / "victim";
  // Readable JSON with a status in it, so a followed link would be taken as a stored answer
  // instead of being reported as unreadable.
  const std::string victim_text = "{\"status\": 3}\n";
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  // Planting is a function because it has to happen anew for each case, after the directory has
  // been emptied. Opening a fifo for reading normally blocks until a writer appears, so a plain
  // open would hang the test there.
  const Case cases[] = {
      {"a directory", [&] { std::filesystem::create_directory(file); }},
      {"a link to a valid file", [&] { std::filesystem::create_symlink(victim, file); }},
      {"a fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(victim) << victim_text;
    c.plant();
    Log::clear();
    services_.reset();
    EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Unknown);
    EXPECT_TRUE(Log::contains("consent will be asked again")) << c.what;
    // Makes the services store a new status. The null callback shows that a caller need not
    // listen.
    services().consent().update(ConsentRequestParameters{}, nullptr);
    frames(30);
    EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Required);
    // symlink_status() looks at the entry itself; a link to a regular file would pass with
    // status() but fails here.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) << "written anew";
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), victim_text) << "the link's target is untouched";
    // The services go first and then the files, so the next case starts from an empty directory.
    // remove_all() deletes a link and not what it points to.
    services_.reset();
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
  }
}

// A temporary planted (or left by a killed run) at the name the next write uses is removed at
// the start, and a write never goes through it.
TEST_F(Sdk, PlantedConsentTemporaryIsRemovedNotFollowed) {
  const std::filesystem::path victim = dir.path() / "victim";
  std::ofstream(victim) << "precious";
  // Covers a fixed temporary name as well as one with a six-character suffix.
  for (const char* name : {"consent.json.tmp", "consent.json.tmp-AAAAAA"})
    std::filesystem::create_symlink(victim, dir.path() / name);
  config.consent.status = ConsentStatus::Obtained;
  // Building the services is enough to clear the leftovers and store the configured status; no
  // request is made.
  services();
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  // A second run without a configured status proves that the first one did write consent.json, and
  // not just leave the links alone.
  services_.reset();
  config.consent.status.reset();
  EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Obtained);
}

TEST_F(Sdk, EveryUnreadableConsentFileIsKept) {
  for (const char* text : {"{first", "{second", "{third"}) {
    std::ofstream(dir.path() / "consent.json") << text;
    // Each pass is a new run that meets another broken file, so the names given to the kept ones
    // must not collide.
    services_.reset();
    EXPECT_EQ(services().consent().consent_status(), ConsentStatus::Unknown);
  }
  // Contents are compared and not names, because the names are made up at run time. Three
  // different texts show that no kept file replaced an earlier one.
  std::set<std::string> kept;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    std::ifstream in(e.path());
    kept.insert(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  EXPECT_EQ(kept, (std::set<std::string>{"{first", "{second", "{third"}));
}

// The files are the player's alone whatever the umask; the analytics file is never reached
// through a link either.
TEST_F(Sdk, DataFilesAreOwnerOnlyAndAnalyticsNeverFollowsALink) {
  // With the mask at zero the files get exactly the mode the code asks for, so a restrictive mask
  // cannot hide a mode that is too wide. The mask belongs to the whole process and is put back
  // once the files exist.
  const mode_t old_mask = ::umask(0);
  // Does not exist yet, so the services have to create it and its mode can be checked as well.
  config.data_dir = dir.path() / "fresh";
  config.consent.status = ConsentStatus::NotRequired;
  auto& a = services().analytics();
  a.check_and_fix_dependencies(nullptr);
  a.set_analytics_collection_enabled(true);
  frames(12);
  a.log_event("one");
  ::umask(old_mask);
  // lstat() reports on the entry itself and not on a link's target. The mask 07777 drops the file
  // type and keeps the permission and special bits.
  auto mode = [](const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode(config.data_dir), 0700u);
  EXPECT_EQ(mode(config.data_dir / "consent.json"), 0600u);
  EXPECT_EQ(mode(config.data_dir / "analytics.jsonl"), 0600u);

  const std::filesystem::path victim = dir.path() / "victim";
  std::ofstream(victim) << "precious";
  ::chmod(victim.c_str(), 0644);
  // The real file is replaced by a link while the services keep running, so the check has to
  // happen at each write and not only at the start.
  std::filesystem::remove(config.data_dir / "analytics.jsonl");
  std::filesystem::create_symlink(victim, config.data_dir / "analytics.jsonl");
  Log::clear();
  a.log_event("two");
  EXPECT_TRUE(Log::contains("is a symbolic link")) << "reported";
  EXPECT_EQ(a.events().size(), 2u) << "kept in memory";
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  // The target's mode must stay 0644 too: tightening permissions through the link would have
  // turned it into 0600.
  EXPECT_EQ(mode(victim), 0644u);
}

}  // namespace
