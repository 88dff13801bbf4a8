// The test ads' look. Sizes are the network's density-independent pixels, drawn at the
// density that fits its screen (800 x 360 by default) into the window; the texts scale as
// the authored UI does.
#include "sdk/ads/ad_overlay.h"

#include <algorithm>
#include <cmath>

namespace br::sdk {
namespace {

// Draws the simulated network's ads as one overlay layer that is registered on construction and
// removed on destruction. Each paint asks the network afresh for a shown full-screen ad and,
// failing that, for its banners, so the layer keeps no ad state of its own. Input takes the same
// path: a button is tested as it is drawn, and a press calls straight back into the banner or the
// network. Both countdowns compare the network's shown_for() with its configured delays.
const Color kBannerFill{0.94f, 0.94f, 0.92f, 1};
const Color kFrame{0.25f, 0.27f, 0.3f, 1};
const Color kInk{0.1f, 0.11f, 0.13f, 1};
const Color kTag{0.98f, 0.8f, 0.1f, 1};
const Color kAdFill{0.07f, 0.08f, 0.11f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kMuted{0.7f, 0.73f, 0.78f, 1};
const Color kClose{0.85f, 0.87f, 0.9f, 1};
const Color kGood{0.35f, 0.85f, 0.45f, 1};

const char* title(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "Test banner";
    case AdFormat::Interstitial:
      return "Interstitial test ad";
    case AdFormat::Rewarded:
      return "Rewarded test ad";
    case AdFormat::RewardedInterstitial:
      return "Rewarded interstitial test ad";
    case AdFormat::AppOpen:
      return "App open test ad";
  }
  return "Test ad";
}

bool rewarded_format(AdFormat f) { return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial; }

// Whole seconds left, counting up: 1.2 s left reads 2.
int seconds_left(double left) { return std::max(0, static_cast<int>(std::ceil(left - 1e-6))); }

// A whole amount prints without decimals, so 1 gives "1 coins"; a fraction takes the six decimals
// of std::to_string, so 2.5 gives "2.500000 coins".
std::string reward_text(const Reward& r) {
  double whole = std::round(r.amount);
  std::string amount = whole == r.amount ? std::to_string(static_cast<long long>(whole)) : std::to_string(r.amount);
  return amount + " " + r.type;
}

}  // namespace

// The registered painter captures this, so the layer has to go before the overlay does; token_ is
// what the destructor removes it by.
AdOverlay::AdOverlay(AdNetwork& network, UiOverlays& layers) : network_(network), layers_(layers) {
  token_ = layers_.add([this](OverlayPainter& p) { paint(p); }, "ads");
}

AdOverlay::~AdOverlay() { layers_.remove(token_); }

UiRect AdOverlay::banner_rect(const AdNetwork& network, AdSize size, AdPosition position, float width, float height) {
  const auto& cfg = network.config();
  // The smaller ratio wins, so the network's whole screen fits the window. At 1600 x 900 with the
  // default 800 x 360 the ratios are 2 and 2.5, the density is 2, and a 320 x 50 banner at Bottom
  // becomes 640 x 100 at x 480, y 800. The inner max keeps a configured size of zero from dividing
  // by zero.
  const float density = std::min(width / static_cast<float>(std::max(1, cfg.screen_width)),
                                 height / static_cast<float>(std::max(1, cfg.screen_height)));
  // Expects a resolved size, since FullWidth is -1. A banner larger than the window is cut to it,
  // which keeps the offsets below from going negative.
  const float w = std::min(width, static_cast<float>(size.width) * density);
  const float h = std::min(height, static_cast<float>(size.height) * density);
  const float centre_x = (width - w) / 2, right = width - w, bottom = height - h;
  switch (position) {
    case AdPosition::Top:
      return {centre_x, 0, w, h};
    case AdPosition::Bottom:
      return {centre_x, bottom, w, h};
    case AdPosition::TopLeft:
      return {0, 0, w, h};
    case AdPosition::TopRight:
      return {right, 0, w, h};
    case AdPosition::BottomLeft:
      return {0, bottom, w, h};
    case AdPosition::BottomRight:
      return {right, bottom, w, h};
    case AdPosition::Center:
      return {centre_x, (height - h) / 2, w, h};
  }
  return {0, 0, w, h};
}

void AdOverlay::paint(OverlayPainter& p) {
  // A full-screen ad covers the app, its banners too.
  if (auto ad = network_.shown_ad()) return paint_full_screen(p, ad);
  int index = 0;
  for (const auto& banner : network_.banners()) {
    if (banner->showing()) paint_banner(p, *banner, index);
    // Hidden banners count too, so hiding one does not rename the buttons of those after it.
    ++index;
  }
}

void AdOverlay::paint_banner(OverlayPainter& p, BannerView& banner, int index) {
  const UiRect r = banner_rect(network_, banner.size(), banner.position(), p.width(), p.height());
  const float k = p.scale();
  p.box(r, kFrame);
  // The frame is a full box with the fill laid inside it, so this inset is the visible border; it
  // stays at least one pixel at small scales.
  const float edge = std::max(1.0f, 2 * k);
  p.box({r.x + edge, r.y + edge, r.w - 2 * edge, r.h - 2 * edge}, kBannerFill);
  const float tag_h = std::min(r.h * 0.4f, 22 * k);
  p.box({r.x + edge, r.y + edge, 64 * k, tag_h}, kTag);
  p.label({r.x + edge, r.y + edge, 64 * k, tag_h}, "Test Ad", tag_h * 0.7f, kInk);
  const AdSize s = banner.size();
  std::string text = std::string(s.adaptive ? "Adaptive test banner " : "Test banner ") + std::to_string(s.width) +
                     " x " + std::to_string(s.height);
  p.label(r, text, std::min(r.h * 0.42f, 26 * k), kInk);
  // The index keeps two banners at the same anchor apart by name.
  if (p.button(r, "banner " + std::to_string(index) + " " + name(banner.position()))) banner.tap();
}

void AdOverlay::paint_full_screen(OverlayPainter& p, const std::shared_ptr<FullScreenAd>& ad) {
  const float W = p.width(), H = p.height(), k = p.scale();
  const auto& cfg = network_.config();
  // Read once, so both countdowns in a frame agree.
  const double shown = network_.shown_for();
  p.block({0, 0, W, H});
  p.box({0, 0, W, H}, kAdFill);
  p.box({24 * k, 24 * k, 110 * k, 36 * k}, kTag, 6 * k);
  p.label({24 * k, 24 * k, 110 * k, 36 * k}, "Test Ad", 22 * k, kInk);
  p.label({0, H * 0.30f, W, 70 * k}, title(ad->format()), 52 * k, kWhite);
  p.label({0, H * 0.30f + 80 * k, W, 36 * k}, "Ad unit " + ad->ad_unit_id(), 24 * k, kMuted);
  if (rewarded_format(ad->format())) {
    const float y = H * 0.30f + 150 * k;
    p.label({0, y, W, 44 * k}, "Reward: " + reward_text(Reward{}), 34 * k, kTag);
    // The network's flag decides this text, not the countdown, which can stand at 0 s until the
    // flag is set. With the default 5 s, 3.2 s shown leaves 1.8 and reads "2 s".
    if (ad->rewarded())
      p.label({0, y + 54 * k, W, 36 * k}, "Reward earned", 28 * k, kGood);
    else
      p.label({0, y + 54 * k, W, 36 * k},
              "Watch to the end to earn it: " + std::to_string(seconds_left(cfg.reward_seconds - shown)) + " s",
              28 * k, kMuted);
  }
  const UiRect close{W - 184 * k, 24 * k, 160 * k, 56 * k};
  const double left = cfg.close_delay_seconds - shown;
  if (left > 0) {
    p.box(close, {1, 1, 1, 0.12f}, 28 * k);
    p.label(close, "Close in " + std::to_string(seconds_left(left)), 24 * k, kMuted);
    // Leaving before the button is tested is what makes the delay binding: a press during the
    // countdown does nothing.
    return;
  }
  p.box(close, kClose, 28 * k);
  p.label(close, "Close  X", 26 * k, kInk);
  // The same ad may have closed itself meanwhile; close_shown() then finds another or none.
  if (p.button(close, "close") && network_.shown_ad() == ad) network_.close_shown();
}

}  // namespace br::sdk
