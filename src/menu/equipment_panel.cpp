// Equipment: the three rifle slots and the character, the check that drops what the backend
// does not confirm as owned, the weapon tabs, the character list and the rifle statistics.

#include <algorithm>
#include <string>

#include "menu/menu_internal.h"
#include "menu/menu_tables.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "multiplayer/room_controller.h"
#include "platform/log.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {
namespace {

// Used for display only: a rifle with damage 50 is listed with 20 for multiplayer.
constexpr double kMultiplayerDamageDivisor = 2.5;
constexpr std::size_t kEquippedSlots = 3;
constexpr std::int32_t kLastCharacter = 3;  // characters 0 (the starting one) to 3

bool InSlots(const std::vector<std::int32_t>& slots, std::int32_t index) {
  return std::find(slots.begin(), slots.end(), index) != slots.end();
}

// A missing slot gives -1, which ShowWeaponInSlot ignores. Two missing slots compare equal and so
// count as a repeat.
std::int32_t Slot(const GameManager& hub, int n) {
  return n < static_cast<int>(hub.equippedWeapon.size()) ? hub.equippedWeapon[static_cast<std::size_t>(n)] : -1;
}

}  // namespace

// The save has to come first, so that the load reads back the new choice and not the previous one.
void PlayerInventoryUI::SaveAndReloadEquipped(GameManager& hub) {
  hub.SaveEquipped();
  hub.LoadEquipped();
}

// ---- Rifles

void PlayerInventoryUI::OnWeaponTabClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->InsideUI();
  // At most one tab matches; a number outside the list closes them all.
  for (std::size_t i = 0; i < _weaponTab.size(); ++i) {
    const bool chosen = static_cast<std::int32_t>(i) == mount;
    if (_weaponTab[i].TabImage) _weaponTab[i].TabImage->fillCenter = chosen;
    menu::Show(_weaponTab[i].WeaponPanel, chosen);
  }
}

void PlayerInventoryUI::OnWeaponEquipButtonClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->ButtonUI();
  menu::Show(WeaponPriority, true);
  // Here mount is a rifle index, not a slot. It waits in weaponIndex until one of the three
  // WeaponEquipped buttons supplies the slot.
  weaponIndex = mount;
}

void PlayerInventoryUI::WeaponEquipped1() { WeaponEquipped(0); }
void PlayerInventoryUI::WeaponEquipped2() { WeaponEquipped(1); }
void PlayerInventoryUI::WeaponEquipped3() { WeaponEquipped(2); }

// The slot must be 0 to 2, as the three callers above pass it, because it indexes the arrays below
// unchecked.
void PlayerInventoryUI::WeaponEquipped(int slot) {
  if (inventorySFX) inventorySFX->ButtonUI();
  // Closed before the checks, so the popup goes away even when the choice is refused.
  menu::Show(WeaponPriority, false);
  GameManager* hub = GameManager::Instance();
  if (!hub || hub->equippedWeapon.size() < 3) return;
  if (InSlots(hub->equippedWeapon, weaponIndex)) return;  // a rifle stands in one slot at most
  hub->equippedWeapon[static_cast<std::size_t>(slot)] = weaponIndex;
  SaveAndReloadEquipped(*hub);
  const Ref<Image>* images[] = {&Weapon1Image, &Weapon2Image, &Weapon3Image};
  const Ref<Label>* texts[] = {&Weapon1Text, &Weapon2Text, &Weapon3Text};
  const Ref<Image>& image = *images[slot];
  // The image may have been hidden because its slot repeated an earlier one.
  if (image && !image->sceneObject().activeFlag()) image->sceneObject().SetActive(true);
  // Reads the slot again after the reload, so the picture shows what the hub now holds.
  ShowWeaponInSlot(Slot(*hub, slot), image, *texts[slot]);
}

void PlayerInventoryUI::ShowWeaponInSlot(int weapon, const Ref<Image>& image, const Ref<Label>& text) {
  // An index without an item leaves the picture and text as they were.
  if (weapon < 0 || weapon >= static_cast<int>(_equippedWeaponItem.size())) return;
  const EquippedWeaponItems& item = _equippedWeaponItem[static_cast<std::size_t>(weapon)];
  if (image) image->sprite = item.WeaponSprite;
  menu::Write(text, item.WeaponString);
}

void PlayerInventoryUI::CloseWeaponEquipped() {
  if (inventorySFX) inventorySFX->InsideUI();
  menu::Show(WeaponPriority, false);
}

// ---- Showing the equipment

void PlayerInventoryUI::PaintEquipButton(CharacterEquipItems& item, bool equipped) {
  // The label is looked up under the image, so without an image there is nothing to paint.
  if (!item.image) return;
  item.image->color = equipped ? buttonTabDown : buttonTabUp;
  if (Label* label = menu::LabelAt(item.image->sceneObject(), "Text")) {
    label->color = equipped ? tabTextDown : tabTextUp;
    label->text = equipped ? "EQUIPPED" : "EQUIP";
  }
}

void PlayerInventoryUI::SetEquippedDataUI() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  // All buttons go back to EQUIP first, so that at most one reads EQUIPPED afterwards.
  for (CharacterEquipItems& item : _characterEquip) PaintEquipButton(item, false);
  if (hub->equippedAvatar >= 0 && hub->equippedAvatar < static_cast<std::int32_t>(_characterEquip.size()))
    PaintEquipButton(_characterEquip[static_cast<std::size_t>(hub->equippedAvatar)], true);

  ShowWeaponInSlot(Slot(*hub, 0), Weapon1Image, Weapon1Text);
  ShowWeaponInSlot(Slot(*hub, 1), Weapon2Image, Weapon2Text);
  ShowWeaponInSlot(Slot(*hub, 2), Weapon3Image, Weapon3Text);
  // A slot that repeats an earlier one is shown empty.
  auto empty = [](const Ref<Image>& image, const Ref<Label>& text) {
    menu::Show(image, false);
    menu::Write(text, "");
  };
  // Slots {0, 0, 0} show one rifle and two empty places. This runs after the three slots are
  // filled, or their pictures and names would overwrite the blanks.
  if (Slot(*hub, 1) == Slot(*hub, 0)) empty(Weapon2Image, Weapon2Text);
  if (Slot(*hub, 2) == Slot(*hub, 0) || Slot(*hub, 2) == Slot(*hub, 1)) empty(Weapon3Image, Weapon3Text);
}

// ---- Characters

void PlayerInventoryUI::ResetCharacterItems() {
  for (CharacterItems& item : _characterItem) {
    if (item.image) {
      item.image->fillCenter = false;
      menu::Paint(menu::LabelAt(item.image->sceneObject(), "Text"), tabTextUp);
    }
    menu::Show(item.panel, false);
  }
}

void PlayerInventoryUI::CharacterHeaderAndPanelActivation() {
  // Selecting an item does not close the others, so the reset has to come before it.
  ResetCharacterItems();
  GameManager* hub = GameManager::Instance();
  if (hub) OnCharacterItemSelected(hub->equippedAvatar);
}

void PlayerInventoryUI::OnCharacterItemClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->InsideUI();
  ResetCharacterItems();
  OnCharacterItemSelected(mount);
}

void PlayerInventoryUI::OnCharacterItemSelected(std::int32_t mount) {
  // An equipped character without an item leaves the list with nothing chosen, since the callers
  // have already reset it.
  if (mount < 0 || mount >= static_cast<std::int32_t>(_characterItem.size())) return;
  CharacterItems& item = _characterItem[static_cast<std::size_t>(mount)];
  if (item.image) {
    item.image->fillCenter = true;
    menu::Paint(menu::LabelAt(item.image->sceneObject(), "Text"), tabTextDown);
  }
  menu::Show(item.panel, true);
}

void PlayerInventoryUI::OnCharacterEquippedButtonclick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->ButtonUI();
  GameManager* hub = GameManager::Instance();
  if (!hub || mount < 0 || mount > 3) return;
  for (CharacterEquipItems& item : _characterEquip) PaintEquipButton(item, false);
  if (mount < static_cast<std::int32_t>(_characterEquip.size()))
    PaintEquipButton(_characterEquip[static_cast<std::size_t>(mount)], true);
  // The hub is updated before the save, and the standing character is replaced last because it is
  // read back from the hub.
  hub->equippedAvatar = mount;
  SaveAndReloadEquipped(*hub);
  ReplaceStandingCharacter();
}

void PlayerInventoryUI::ReplaceStandingCharacter() {
  GameManager* hub = GameManager::Instance();
  if (roomController && hub) roomController->PlaceStandingCharacter(hub->equippedAvatar);
}

// ---- The equipment check (once per visit, after the backend statistics arrived)

// Values no rifle or character has (a damaged or foreign equipped file: a missing or short
// slot array, an index outside the rifles, an unknown character) fall back to the starting
// equipment, with one line saying what was found.
void PlayerInventoryUI::RepairEquipment(GameManager& hub) {
  // The text is built before anything is repaired, so the log shows the bad values, for example
  // "rifles [0 25 3], character 7".
  std::string found = "rifles [";
  for (std::size_t i = 0; i < hub.equippedWeapon.size(); ++i) {
    if (i) found += ' ';  // appended, not (i ? " " : "") + ...: GCC 12 warns falsely on that at -O3
    found += std::to_string(hub.equippedWeapon[i]);
  }
  found += "], character " + std::to_string(hub.equippedAvatar);
  bool repaired = false;
  if (hub.equippedWeapon.size() != kEquippedSlots) {
    // A wrong count discards the whole array, valid entries included, because {5, 6} does not tell
    // which slot is missing.
    hub.equippedWeapon.assign(kEquippedSlots, 0);
    repaired = true;
  }
  for (std::int32_t& slot : hub.equippedWeapon) {
    // Only the bad slot is reset: {2, 99, 5} becomes {2, 0, 5}.
    if (slot < 0 || slot >= kRifleCount) {
      slot = 0;
      repaired = true;
    }
  }
  if (hub.equippedAvatar < 0 || hub.equippedAvatar > kLastCharacter) {
    hub.equippedAvatar = 0;
    repaired = true;
  }
  if (repaired) log().Error("Equipment out of range (" + found + "): the starting equipment is restored");
}

void PlayerInventoryUI::checkEquippedValidation() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  // Ranges are repaired first, so the ownership checks below work on known rifles and characters.
  // Saving, placing the character and painting follow once every correction is made.
  RepairEquipment(*hub);
  if (const menu::Character* c = menu::CharacterOf(hub->equippedAvatar); c && hub->*c->owned == 0)
    hub->equippedAvatar = 0;
  // Rifle 0 is exempt as the starting rifle and the fallback. If rifle 5 in {3, 5, 0} is not
  // owned, the slots become {3, 0, 0} and the third is then shown empty as a repeat.
  for (std::int32_t& slot : hub->equippedWeapon)
    if (slot >= 1 && slot < kRifleCount && !Owned(*hub, slot))
      slot = 0;
  SaveAndReloadEquipped(*hub);
  ReplaceStandingCharacter();
  SetEquippedDataUI();
}

// ---- Rifle statistics

void PlayerInventoryUI::ak101stats() {
  const GameManager* hub = GameManager::Instance();
  if (!hub) return;
  WeaponLabels& l = weaponLabels[0];
  const RifleStats s = StatsOf(*hub, 0);
  menu::Write(l.MultiDamageWep, menu::PlainNumber(static_cast<double>(s.damage) / kMultiplayerDamageDivisor));
  menu::Write(l.DamageWep, menu::PlainNumber(s.damage));
  menu::Write(l.FireRateWep, menu::PlainNumber(s.fireRate));
  menu::Write(l.ClipSizeWep, std::to_string(s.clipSize));
}

void PlayerInventoryUI::WeaponStats() {
  // Writes row 0, which is why the loop below starts at 1.
  ak101stats();
  const GameManager* hub = GameManager::Instance();
  if (!hub) return;
  for (int i = 1; i < kRifleCount; ++i) {
    // weaponLabels needs an entry for every rifle index, 0 to 16.
    WeaponLabels& l = weaponLabels[static_cast<std::size_t>(i)];
    const RifleStats s = StatsOf(*hub, i);
    menu::Write(l.MultiDamageWep, menu::PlainNumber(static_cast<double>(s.damage) / kMultiplayerDamageDivisor));
    menu::Write(l.DamageWep, menu::PlainNumber(s.damage));
    menu::Write(l.FireRateWep, menu::PlainNumber(s.fireRate));
    menu::Write(l.ClipSizeWep, std::to_string(s.clipSize));
  }
}

}  // namespace brakmoor
