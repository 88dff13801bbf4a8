// The consent library's forms in the window: a modal dialog over everything with the two
// answers a real form offers, "Consent" and "Do not consent", each answering through
// ConsentLibrary::answer_form. Drawn only while a form is shown. Depends on consent.h and
// engine/ui/ui_draw_overlay.h.
#pragma once
#include "engine/ui/ui_draw_overlay.h"
#include "sdk/consent/consent.h"

namespace br::sdk {

class ConsentDialog {
 public:
  ConsentDialog(ConsentLibrary& consent, UiOverlays& layers);
  ~ConsentDialog();
  ConsentDialog(const ConsentDialog&) = delete;
  ConsentDialog& operator=(const ConsentDialog&) = delete;

 private:
  void paint(OverlayPainter& p);

  ConsentLibrary& consent_;
  UiOverlays& layers_;
  int token_ = 0;
};

}  // namespace br::sdk
