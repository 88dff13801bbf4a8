// What the simulated network puts on the window's screen, as one UI overlay layer: each
// visible banner as a labelled test banner at its anchor and size (a tap is its click),
// and the shown full-screen ad as a full-screen test ad that names its format and unit,
// counts down to its close button and, for rewarded formats, shows the reward and whether it
// was earned. Depends on ad_network.h and engine/ui/ui_draw_overlay.h.
#pragma once
#include "engine/ui/ui_draw_overlay.h"
#include "sdk/ads/ad_network.h"

namespace br::sdk {

class AdOverlay {
 public:
  AdOverlay(AdNetwork& network, UiOverlays& layers);
  ~AdOverlay();
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  // Where a banner of `size` at `position` sits in a window of width x height pixels.
  static UiRect banner_rect(const AdNetwork& network, AdSize size, AdPosition position, float width, float height);

 private:
  void paint(OverlayPainter& p);
  void paint_banner(OverlayPainter& p, BannerView& banner, int index);
  void paint_full_screen(OverlayPainter& p, const std::shared_ptr<FullScreenAd>& ad);

  AdNetwork& network_;
  UiOverlays& layers_;
  int token_ = 0;
};

}  // namespace br::sdk
