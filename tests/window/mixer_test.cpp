// Sound without a device: the shipped clips read, voices follow the sources (play, restart,
// stop, disable, loop, run out), volumes apply, and bad or missing clips stay silent.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/audio/mixer.h"
#include "tests/support/harness.h"

using namespace br;
using br::testing::Harness;

namespace {

// Runs the mixer without an audio device by calling mix() directly and looking at the loudest
// sample. State passes between the world and the mixer only in sync(): it starts, restarts and
// ends voices to match the AudioSources, and tells a source when its clip has run out. A test
// therefore plays, syncs, mixes and syncs again before it looks at the source. The clip tests
// before that cover reading the shipped files and refusing broken ones.
constexpr int kRate = 48000;

// Mixes the given time and returns the largest absolute sample. The buffer is interleaved stereo,
// so 0.5 s is 24000 frames or 48000 floats. Mixing moves the voices on, so the tests also call
// this just to let time pass.
float peak(Mixer& m, double seconds) {
  std::vector<float> buf(static_cast<std::size_t>(seconds * kRate) * 2);
  m.mix(buf.data(), static_cast<int>(buf.size() / 2));
  float p = 0;
  for (float x : buf) p = std::max(p, std::fabs(x));
  return p;
}

TEST(SoundClips, EverySoundTheGameNamesIsShippedAndReads) {
  ClipLibrary clips(br::testing::source_dir() / "assets/audio");
  for (const char* name : {"tap", "door", "horn", "engine_start", "announcement", "rain", "thunder", "music"}) {
    SCOPED_TRACE(name);
    auto clip = clips.find(name);
    ASSERT_NE(clip, nullptr);
    // This is below the mixer's 48000, so playing a clip at its right pitch needs a rate
    // conversion.
    EXPECT_EQ(clip->rate, 22050);
    EXPECT_GT(clip->seconds(), 0.05);
    float p = 0;
    for (float x : clip->samples) p = std::max(p, std::fabs(x));
    EXPECT_GT(p, 0.3f) << "audible";
    EXPECT_LE(p, 1.0f);
  }
}

TEST(SoundClips, ABadFileIsReportedWithItsNameAndLeftOut) {
  Harness h;
  struct Case {
    const char* file;
    std::string bytes;
    const char* error;
  };
  // The lengths 20 and 36 are given explicitly because the strings contain zero bytes, and a
  // string built without a length would end at the first.
  const Case cases[] = {
      {"text.wav", "hello", "not a RIFF WAVE file"},
      {"cut.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20), "runs past the end"},
      {"float.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x03\0\x01\0\x44\xac\0\0\0\0\0\0\x04\0\x20\0", 36), "only PCM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // read_wav() opens the file.
    std::ofstream(h.dir() / c.file, std::ios::binary) << c.bytes;
    try {
      read_wav(h.dir() / c.file);
      ADD_FAILURE() << "read without error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  Log::clear();
  // The directory now holds the three broken files, and building the library must log them instead
  // of throwing.
  ClipLibrary lib(h.dir());
  EXPECT_EQ(lib.size(), 0u);
  EXPECT_TRUE(Log::contains("sound clip left out"));
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.load_json({{"name", "Sounds"},
                 {"objects",
                  {{{"name", "Tap"}, {"components", {{{"type", "AudioSource"}, {"clip", "tap"}}}}},
                   {{"name", "Rain"}, {"components", {{{"type", "AudioSource"}, {"clip", "rain"}, {"loop", true}}}}},
                   {{"name", "Odd"}, {"components", {{{"type", "AudioSource"}, {"clip", "kazoo"}}}}}}}});
    tap = h.at("/Tap").get_component<AudioSource>();
    rain = h.at("/Rain").get_component<AudioSource>();
  }

  Harness h;
  ClipLibrary clips{br::testing::source_dir() / "assets/audio"};
  // Declared after clips because members are built in order of declaration and the mixer is handed
  // the library.
  Mixer mixer{clips, kRate};
  AudioSource* tap = nullptr;
  AudioSource* rain = nullptr;
};

TEST_F(MixerTest, AOneShotPlaysAndIsReportedFinishedWhenItRunsOut) {
  EXPECT_EQ(peak(mixer, 0.05), 0) << "silence before anything plays";
  tap->play();
  mixer.sync(h.world);
  EXPECT_EQ(mixer.voice_count(), 1u);
  EXPECT_GT(peak(mixer, 0.05), 0.2f);
  // Together with the 0.05 s above, 0.15 s have now been mixed, well past the clip's end.
  peak(mixer, 0.1);  // the 80 ms clip runs out
  EXPECT_TRUE(tap->is_playing()) << "reported on the main thread, at the next sync";
  mixer.sync(h.world);
  EXPECT_FALSE(tap->is_playing());
  EXPECT_EQ(mixer.voice_count(), 0u);
}

TEST_F(MixerTest, PlayAgainRestartsAndAnOldRunOutDoesNotStopTheNewPlay) {
  tap->play();
  mixer.sync(h.world);
  peak(mixer, 0.1);  // ran out
  tap->play();       // played again before the mixer heard
  // This sync meets both the old voice's end and the new play, and the new play must win.
  mixer.sync(h.world);
  EXPECT_TRUE(tap->is_playing());
  EXPECT_EQ(mixer.voice_count(), 1u);
  // 0.03 s stays within the 80 ms clip, so the sound can only come from a restarted voice.
  EXPECT_GT(peak(mixer, 0.03), 0.2f) << "from the start again";
}

TEST_F(MixerTest, ALoopKeepsPlayingAndStopOrDisableEndsIt) {
  rain->play();
  mixer.sync(h.world);
  peak(mixer, 5.0);  // longer than the clip
  mixer.sync(h.world);
  EXPECT_TRUE(rain->is_playing());
  EXPECT_GT(peak(mixer, 0.2), 0.05f);
  rain->stop();
  mixer.sync(h.world);
  EXPECT_EQ(mixer.voice_count(), 0u);
  EXPECT_EQ(peak(mixer, 0.05), 0);

  rain->play();
  mixer.sync(h.world);
  h.at("/Rain").set_active(false);
  mixer.sync(h.world);
  EXPECT_EQ(mixer.voice_count(), 0u) << "a hidden source falls silent";
}

TEST_F(MixerTest, SourceAndListenerVolumesScaleTheSound) {
  rain->play();
  mixer.sync(h.world);
  float full = peak(mixer, 0.5);
  rain->volume = 0.5f;
  mixer.sync(h.world);
  float half = peak(mixer, 0.5);
  // The two peaks come from different stretches of the rain, so their ratio is only roughly one
  // half.
  EXPECT_NEAR(half / full, 0.5f, 0.15f);
  AudioListener::of(h.world).volume = 0;
  mixer.sync(h.world);
  EXPECT_EQ(peak(mixer, 0.1), 0);
}

TEST_F(MixerTest, AClipThatIsNotThereIsSilentAndNamedOnce) {
  Log::clear();
  h.at("/Odd").get_component<AudioSource>()->play();
  mixer.sync(h.world);
  // The source still wants to play, so a second sync would repeat the warning if the name were not
  // remembered.
  mixer.sync(h.world);
  EXPECT_EQ(mixer.voice_count(), 0u);
  int lines = 0;
  // The comparison adds 1 for a matching line and 0 for others.
  for (const auto& l : Log::history()) lines += l.text.find("no sound clip 'kazoo'") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
