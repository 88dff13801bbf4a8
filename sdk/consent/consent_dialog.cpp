// The consent dialog's look: a dimmed screen, a light card in the middle, two wide buttons.
#include "sdk/consent/consent_dialog.h"

namespace br::sdk {
namespace {
// Paints the consent form as an overlay layer and hands the player's tap to the consent library.
// The layer is registered for the dialog's whole life, so the layers and the library must both
// outlive it. Each paint asks the library whether a form is showing and works out the layout
// afresh from the painter's size and scale. An answer ends the showing state, so later paints draw
// nothing until another form comes up.
const Color kDim{0, 0, 0, 0.6f};
const Color kCard{0.97f, 0.97f, 0.96f, 1};
const Color kInk{0.1f, 0.11f, 0.13f, 1};
const Color kMuted{0.33f, 0.35f, 0.4f, 1};
const Color kPrimary{0.1f, 0.45f, 0.9f, 1};
const Color kSecondary{0.86f, 0.88f, 0.92f, 1};
const Color kWhite{1, 1, 1, 1};
}  // namespace

ConsentDialog::ConsentDialog(ConsentLibrary& consent, UiOverlays& layers) : consent_(consent), layers_(layers) {
  token_ = layers_.add([this](OverlayPainter& p) { paint(p); }, "consent");
}

ConsentDialog::~ConsentDialog() { layers_.remove(token_); }

void ConsentDialog::paint(OverlayPainter& p) {
  if (!consent_.form_showing()) return;
  const float W = p.width(), H = p.height(), k = p.scale();
  p.block({0, 0, W, H});
  p.box({0, 0, W, H}, kDim);
  // 760 units wide, or the screen less 40 on a narrow one: at scale 1 a width of 1280 gives 760
  // and a width of 600 gives 560.
  const float cw = std::min(W - 40 * k, 760 * k), ch = 420 * k;
  const UiRect card{(W - cw) / 2, (H - ch) / 2, cw, ch};
  p.box(card, kCard, 16 * k);
  const bool privacy = consent_.form() == ConsentLibrary::Form::PrivacyOptions;
  p.label({card.x, card.y + 28 * k, cw, 44 * k}, privacy ? "Privacy options" : "busroute asks for your consent", 32 * k,
          kInk);
  p.label({card.x + 40 * k, card.y + 90 * k, cw - 80 * k, 170 * k},
          privacy ? "You can change the choice you made about the use of your data for ads at any time."
                  : "We and our partners would like to use your personal data to show you personalised ads "
                    "and to measure how they perform. You can change your choice at any time in the privacy "
                    "options.",
          24 * k, kMuted);
  // The 120 is three gaps of 40: left, middle and right. At scale 1 a 760 card has buttons 320
  // wide, at 40 to 360 and 400 to 720.
  const float bw = (cw - 120 * k) / 2, bh = 64 * k, by = card.y + ch - bh - 40 * k;
  const UiRect no{card.x + 40 * k, by, bw, bh}, yes{card.x + cw - 40 * k - bw, by, bw, bh};
  p.box(no, kSecondary, 10 * k);
  p.label(no, "Do not consent", 26 * k, kInk);
  p.box(yes, kPrimary, 10 * k);
  p.label(yes, "Consent", 26 * k, kWhite);
  // answer_form() is false when the form was answered meanwhile: a second tap does nothing.
  if (p.button(no, "do not consent")) consent_.answer_form(false);
  if (p.button(yes, "consent")) consent_.answer_form(true);
}

}  // namespace br::sdk
