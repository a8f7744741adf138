// The labels of the profile, refreshed every frame from the state hub, and which of each
// store entry's buttons is shown.

#include <algorithm>
#include <string>

#include "menu/menu_internal.h"
#include "platform/clients/backend_client.h"
#include "platform/device.h"
#include "menu/menu_tables.h"
#include "menu/player_inventory_ui.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {
namespace {

using P = PlayerInventoryUI;
using G = GameManager;

// Labels that show one hub number as it is.
struct PlainLabel {
  // Member pointers rather than addresses, so the one constant table works for whichever menu and
  // hub exist when the labels are written.
  Ref<Label> P::*label;
  std::int32_t G::*value;
};
// A further number needs only a row here, provided its hub field is a 32-bit integer shown
// unchanged; the diamonds, the rank and the rifle prices need a calculation or suffix and are
// written separately.
const PlainLabel kPlainLabels[] = {
    {&P::gold, &G::GoldAmount},
    {&P::medicineAmount, &G::MedAmount},
    {&P::knifeAmount, &G::KnifeAmount},
    {&P::grenadeAmount, &G::GrenadeAmount},
    {&P::bazookaAmount, &G::BazookaAmount},
    {&P::campMission, &G::CampMissions},
    {&P::campKnifekills, &G::CampKnifeKills},
    {&P::campGrenadeKills, &G::CampGrenadeKills},
    {&P::campBazookaKills, &G::CampBazookaKills},
    {&P::campKills, &G::CampKills},
    {&P::campHeadshots, &G::CampHeadshots},
    {&P::survMission, &G::SurvMissions},
    {&P::survKnifekills, &G::SurvKnifeKills},
    {&P::survGrenadeKills, &G::SurvGrenadeKills},
    {&P::survBazookaKills, &G::SurvBazookaKills},
    {&P::survKills, &G::SurvKills},
    {&P::survHeadshots, &G::SurvHeadshots},
    {&P::mulMatches, &G::MulMatches},
    {&P::mulWins, &G::MulWins},
    {&P::mulKills, &G::MulKills},
    {&P::mulDamage, &G::MulDamage},
    {&P::mulHeadshots, &G::MulHeadshots},
    {&P::swatPrice, &G::swatGold},
    {&P::swatGuyPrice, &G::swatGuyGold},
    {&P::gasMaskPrice, &G::gasMaskGold},
    {&P::medPrice, &G::medGold},
    {&P::knifePrice, &G::knifeGold},
    {&P::grenadePrice, &G::grenadeGold},
    {&P::bazookaPrice, &G::bazookaGold},
};

// The suffix is added from this amount on and the number itself is not capped: 99998 shows as
// "99998", 99999 as "99999+" and 150000 as "150000+".
constexpr std::int32_t kDiamondsShownWithPlus = 99999;

}  // namespace

// Reads the hub afresh on each call and keeps no copy, so a changed amount, owned flag or equipped
// slot appears at the next call without being announced. Without a hub the labels keep their last
// text.
void PlayerInventoryUI::UIReferences() {
  const G* hub = G::Instance();
  if (!hub) return;
  const BackendClient* backend = device().FindSubsystem<BackendClient>();
  // The guest name needs the backend's player id, so with no backend an empty display name is
  // written as it is.
  menu::Write(DisplayName, hub->displayName.empty() && backend ? menu::GuestName(backend->playerId()) : hub->displayName);
  for (const PlainLabel& l : kPlainLabels) menu::Write(this->*l.label, std::to_string(hub->*l.value));
  menu::Write(diamond, std::to_string(hub->DiamondAmount) + (hub->DiamondAmount >= kDiamondsShownWithPlus ? "+" : ""));
  // Whole-number average per match: 7 over 2 matches shows 3. The test for zero matches prevents a
  // division by zero.
  menu::Write(mulRank, std::to_string(hub->MulMatches == 0 ? 0 : hub->MulRank / hub->MulMatches));

  // Prices: ak101 and ak102 from their records, the store rifles from the price record.
  for (int i = 0; i < kRifleCount; ++i)
    menu::Write(weaponLabels[static_cast<std::size_t>(i)].priceWep, std::to_string(PriceOf(*hub, i)));

  // Characters 1..3: buy while not owned, equip once owned (entry 0 is always owned).
  for (std::int32_t c = 1; c <= 3 && c < static_cast<std::int32_t>(_characterItem.size()); ++c) {
    const bool owned = hub->*menu::CharacterOf(c)->owned == 1;
    CharacterItems& item = _characterItem[static_cast<std::size_t>(c)];
    menu::Show(item.purchase, !owned);
    menu::Show(item.equip, owned);
  }

  // Rifles: ak101's upgrade until level 4; the others buy until owned, then equip.
  const auto& slots = hub->equippedWeapon;
  // Stops at the shorter of the two lists, since the index serves both the scene's buttons and the
  // rifle catalogue.
  for (std::size_t i = 0; i < _weaponPurchaseButton.size() && i < RifleRows().size(); ++i) {
    WeaponPurchaseItems& item = _weaponPurchaseButton[i];
    const int index = static_cast<int>(i);
    if (index == 0) {
      // Agrees with OnWeaponUpgrade, which refuses a level above 3.
      menu::Show(item.purchaseWep, hub->ak101.Level < 4);
    } else {
      const bool owned = Owned(*hub, index);
      menu::Show(item.purchaseWep, !owned);
      menu::Show(item.equipWep, owned);
    }
    // The lookups below dereference the equip object, so an entry without one ends here.
    if (!item.equipWep) continue;
    // Being in any one of the slots is enough.
    const bool equipped = std::find(slots.begin(), slots.end(), index) != slots.end();
    if (Label* label = menu::LabelAt(*item.equipWep, "Image/Text")) {
      label->text = equipped ? "EQUIPPED" : "EQUIP";
      label->color = equipped ? tabTextDown : tabTextUp;
    }
    menu::Paint(menu::ImageAt(*item.equipWep, "Image"), equipped ? buttonTabDown : buttonTabUp);
  }
}

}  // namespace brakmoor
