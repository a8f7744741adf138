// The store's panels of the main menu: gold packs, the rifles with their tabs and the slot
// chooser, consumables and characters.

#include "menu/menu_tables.h"
#include "menu/player_inventory_ui.h"
#include "platform/camera.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scenes/main_menu_parts.h"
#include "state/rifle_catalogue.h"
#include "state/save_records.h"

namespace brakmoor::menu_scene {
namespace {

using ui::Place;

// Lays out five pack cards in a row. One index ties a card together: it picks the amount from the
// array, names the objects and goes to the click handler as its argument.
void BuildGoldStore(Context& c) {
  SceneObject& panel = ContentPanel(c, "StorePanel", "STORE");
  c.ui.storePanel = Ref<SceneObject>(panel);
  // What each pack holds, from the catalogue's prices.
  const AllPricesData prices;
  // The position in this array is the pack index that the buy button sends, so reordering it shows
  // amounts against the wrong packs. Its length must match the loop bound of 5.
  const std::int32_t gold[] = {prices.Pack0GoldAmount, prices.Pack1GoldAmount, prices.Pack2GoldAmount,
                               prices.Pack3GoldAmount, prices.Pack4GoldAmount};
  for (int i = 0; i < 5; ++i) {
    // Centres run -600, -300, 0, 300, 600; with cards 260 wide that leaves a gap of 40 between
    // neighbours.
    const float x = -600.0f + 300.0f * static_cast<float>(i);
    SceneObject& pack =
        ui::Panel(panel, "Pack" + std::to_string(i), Place::At({x, 0}, {260, 420}), {0.2f, 0.2f, 0.1f, 1});
    ui::Text(pack, "Text", "GOLD PACK " + std::to_string(i + 1), Place::At({0, 150}, {240, 50}), 26);
    ui::Picture(pack, "GoldIcon", "gold", Place::At({0, 40}, {110, 110})).catchesPointer = false;
    ui::Text(pack, "GoldAmount", std::to_string(gold[i]), Place::At({0, -50}, {240, 60}), 40);
    // The caption counts from 1 but the handler's argument counts from 0: the card titled GOLD
    // PACK 1 sends 0.
    Bind(ui::ButtonWith(pack, "Pack" + std::to_string(i) + "Buy", "BUY", Place::At({0, -150}, {200, 80})), c.ui,
         "OnGoldPackClick", {std::int32_t{i}});
  }
}

// Builds a tab and a detail panel per rifle in one pass over the catalogue. The tab, button and
// equipped-item lists each gain one entry per pass, so if they start empty, entry i in each
// belongs to rifle i. Skipping a rifle in only one of them would shift the rest.
void BuildWeapons(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  SceneObject& panel = ContentPanel(c, "WeaponPanel", "WEAPONS");
  ui.weaponPanel = Ref<SceneObject>(panel);
  for (int i = 0; i < kRifleCount; ++i) {
    // The row is dereferenced without a check, so RifleRowOf must have a row for each index below
    // kRifleCount.
    const RifleRow& rifle = *RifleRowOf(i);
    const std::string name(rifle.name);
    const std::string title(rifle.title);
    // The tab on the left, its panel on the right.
    Image& tab = ui::Picture(panel, name + "Tab", "tab",
                             Place::At({-620, 320.0f - 42.0f * static_cast<float>(i)}, {300, 38}), ui.tabUp);
    // Rifle 0 is the one open at the start: its tab alone has a filled centre, and its detail
    // panel alone is left active below. The two conditions have to agree.
    tab.fillCenter = i == 0;
    ui::Text(tab.sceneObject(), "Text", title, Place::Fill(), 22);
    Bind(tab.sceneObject().Attach<Button>(), ui, "OnWeaponTabClick", {std::int32_t{i}});
    SceneObject& detail = ui::Panel(panel, name + "Panel", Place::At({160, -30}, {1200, 700}), {0.12f, 0.14f, 0.12f, 1});
    detail.SetActive(i == 0);
    ui._weaponTab.push_back({Ref<Image>(tab), Ref<SceneObject>(detail)});

    // The rifle's catalogue name doubles as the picture's name, so renaming a row also changes
    // which image is asked for.
    ui::Picture(detail, name + "Sprite", name, Place::At({-280, 160}, {520, 260})).catchesPointer = false;
    ui::Text(detail, "Name", title, Place::At({280, 250}, {520, 60}), 40);
    // This is a reference into the UI's own table, so the assignments below land there directly.
    // The table needs a place for each rifle index.
    WeaponLabels& labels = ui.weaponLabels[static_cast<std::size_t>(i)];
    labels.Sprite = name;
    labels.Text = title;
    struct Stat {
      const char* caption;
      const char* suffix;
      // A pointer to member lets the one loop below store each label in its own field, instead of
      // repeating the layout code four times.
      Ref<Label> WeaponLabels::*label;
    };
    const Stat stats[] = {{"DAMAGE (MULTIPLAYER)", "MultiDamageWep", &WeaponLabels::MultiDamageWep},
                          {"DAMAGE", "DamageWep", &WeaponLabels::DamageWep},
                          {"FIRE RATE", "FireRateWep", &WeaponLabels::FireRateWep},
                          {"CLIP SIZE", "ClipSizeWep", &WeaponLabels::ClipSizeWep}};
    // Rows start at 170 and step down by 56, giving 170, 114, 58 and 2; the labels are 44 high,
    // which leaves 12 between them.
    float y = 170;
    for (const Stat& s : stats) {
      ui::Text(detail, std::string(s.suffix) + "Caption", s.caption, Place::At({200, y}, {360, 44}), 24);
      // The value label starts empty and only its reference is kept here; the number has to be
      // written later through WeaponLabels.
      labels.*s.label = Ref<Label>(ui::Text(detail, name + s.suffix, "", Place::At({460, y}, {160, 44}), 28));
      y -= 56;
    }
    ui::Text(detail, "PriceCaption", rifle.currency == Currency::Diamonds ? "DIAMONDS" : "GOLD",
             Place::At({-400, -140}, {200, 44}), 24);
    labels.priceWep = Ref<Label>(ui::Text(detail, name + "priceWep", "", Place::At({-220, -140}, {160, 44}), 30));
    // Rifles 0 and 1 get no status label, so code that walks the labels must expect an unset
    // Status for them.
    if (i >= 2)
      labels.Status = Ref<Label>(ui::Text(detail, name + "Status", "", Place::At({280, -140}, {400, 44}), 24));

    Button& buy =
        ui::ButtonWith(detail, name + "Purchase", i == 0 ? "UPGRADE" : "BUY", Place::At({-300, -260}, {300, 90}));
    // The two handlers count differently. Rifles 0 and 1 send their own index to OnWeaponUpgrade,
    // while the others send one less: rifle 2 sends 1 and rifle 3 sends 2. The equip button below
    // sends the unshifted index for all rifles.
    if (i <= 1)
      Bind(buy, ui, "OnWeaponUpgrade", {std::int32_t{i}});
    else
      Bind(buy, ui, "OnWeaponPurchaseButtonClick", {std::int32_t{i - 1}});
    Button& equip = ImageTextButton(detail, name + "Equip", "EQUIP", Place::At({300, -260}, {300, 90}));
    Bind(equip, ui, "OnWeaponEquipButtonClick", {std::int32_t{i}});
    ui._weaponPurchaseButton.push_back({Ref<SceneObject>(buy.sceneObject()), Ref<SceneObject>(equip.sceneObject())});
    ui._equippedWeaponItem.push_back({name, title});
  }

  // The slot chooser, over the weapon panel.
  SceneObject& chooser = Cover(c.canvas, "WeaponPriority", {0, 0, 0, 0.6f});
  SceneObject& box = ui::Panel(chooser, "Box", Place::At({0, 0}, {1000, 420}), {0.1f, 0.12f, 0.1f, 1});
  ui::Text(box, "Message", "CHOOSE A SLOT", Place::At({0, 130}, {800, 60}), 36);
  // Each slot has a handler of its own and passes no argument, so the order here is what ties the
  // button SLOT 1 to WeaponEquipped1, and so on.
  const char* slots[] = {"WeaponEquipped1", "WeaponEquipped2", "WeaponEquipped3"};
  for (int s = 0; s < 3; ++s)
    Bind(ui::ButtonWith(box, "Slot" + std::to_string(s + 1), "SLOT " + std::to_string(s + 1),
                        Place::At({-300.0f + 300.0f * static_cast<float>(s), -20}, {240, 110})),
         ui, slots[s]);
  Bind(ui::ButtonWith(box, "CloseButton", "X", Place::At({440, 160}, {80, 70})), ui, "CloseWeaponEquipped");
  ui.WeaponPriority = Ref<SceneObject>(chooser);
  // The chooser starts hidden; left active, it would lie over the menu from the start.
  chooser.SetActive(false);
}

// Builds four cards from a table that pairs each label's object name with the PlayerInventoryUI
// field that keeps it. Adding an item means a new row here, a matching entry in
// menu::Consumables() and a higher loop bound.
void BuildConsumables(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  SceneObject& panel = ContentPanel(c, "ConsumablePanel", "CONSUMABLES");
  ui.consumablePanel = Ref<SceneObject>(panel);
  struct Row {
    const char* title;
    const char* icon;
    const char* amount;
    const char* price;
    const char* status;
    Ref<Label> PlayerInventoryUI::*amountLabel;
    Ref<Label> PlayerInventoryUI::*priceLabel;
    Ref<Label> PlayerInventoryUI::*statusLabel;
  };
  using P = PlayerInventoryUI;
  // The rows must stand in the order of menu::Consumables(). The title and picture come from here,
  // but the card's and button's names come from that list at the same index, and the index is what
  // the buy button sends.
  const Row rows[] = {
      {"MEDICINE KIT", "medicine", "medicineAmount", "medPrice", "medicineStatus", &P::medicineAmount, &P::medPrice,
       &P::medicineStatus},
      {"KNIFE", "knife", "knifeAmount", "knifePrice", "knifeStatus", &P::knifeAmount, &P::knifePrice, &P::knifeStatus},
      {"GRENADE", "grenade", "grenadeAmount", "grenadePrice", "grenadeStatus", &P::grenadeAmount, &P::grenadePrice,
       &P::grenadeStatus},
      {"BAZOOKA ROUND", "bazooka", "bazookaAmount", "bazookaPrice", "bazookaStatus", &P::bazookaAmount, &P::bazookaPrice,
       &P::bazookaStatus},
  };
  for (int i = 0; i < 4; ++i) {
    const Row& r = rows[i];
    // Centres are -570, -190, 190 and 570, so cards 340 wide stand 40 apart.
    const float x = -570.0f + 380.0f * static_cast<float>(i);
    const std::string item = menu::Consumables()[static_cast<std::size_t>(i)].name;
    SceneObject& card = ui::Panel(panel, item + "Item", Place::At({x, -20}, {340, 600}), {0.12f, 0.14f, 0.12f, 1});
    ui::Text(card, "Name", r.title, Place::At({0, 250}, {320, 50}), 28);
    // The item's picture (the bazooka's is a long side view).
    const bool longIcon = i == 3;
    ui::Picture(card, "Icon", r.icon, Place::At({0, 140}, longIcon ? Vector2{280, 122} : Vector2{150, 150}))
        .catchesPointer = false;
    ui::Text(card, "OwnedCaption", "OWNED", Place::At({-60, 20}, {160, 40}), 22);
    // The owned count shows 0 until it is refreshed, while price and status begin blank.
    ui.*r.amountLabel = Ref<Label>(ui::Text(card, r.amount, "0", Place::At({80, 20}, {120, 50}), 32));
    ui::Text(card, "PriceCaption", "GOLD", Place::At({-60, -50}, {160, 40}), 22);
    ui.*r.priceLabel = Ref<Label>(ui::Text(card, r.price, "", Place::At({80, -50}, {120, 50}), 32));
    ui.*r.statusLabel = Ref<Label>(ui::Text(card, r.status, "", Place::At({0, -120}, {320, 40}), 22));
    Bind(ui::ButtonWith(card, item + "Buy", "BUY", Place::At({0, -220}, {260, 90})), ui, "OnConsumableItemClick",
         {std::int32_t{i}});
  }
}

// A character's page shows the character itself: its figure (the model its levels use) stands
// in a studio of its own far below the menu's ground, seen by a camera that draws into the
// page's picture. Both are under the page, so only the page shown is drawn.
void Portrait(Context& c, SceneObject& page, int character) {
  // This one string joins the two halves: the picture shows the image of that name and the camera
  // draws into it. The character index keeps the four views apart.
  const std::string view = "CharacterView" + std::to_string(character);
  ui::Picture(page, "Portrait", view, Place::At({-290, -20}, {440, 550})).catchesPointer = false;
  // Studios stand 12 apart, at x 0, 12, 24 and 36, so a camera close to its own figure keeps the
  // neighbours out of its narrow view.
  const Vector3 studio{12.0f * static_cast<float>(character), -500, 0};
  SceneObject* figure = c.world.Spawn(kMenuCharacterTemplates[character], studio, Quaternion::Euler(0, 155, 0));
  // Being under the page makes the figure hide with it. If the spawn gives nothing, only this step
  // is skipped and the page still gets its picture and camera.
  if (figure) figure->transform().SetParent(&page.transform());
  SceneObject& eye = c.world.CreateObject(view + "Camera", &page);
  // The eye is placed relative to the studio: for character 1 at (12, -500, 0) it stands at (12,
  // -498.95, -3.6).
  eye.transform().SetPosition(studio + Vector3{0, 1.05f, -3.6f});
  eye.transform().SetRotation(Quaternion::Euler(4, 0, 0));
  Camera& camera = eye.Attach<Camera>();
  camera.targetTexture = view;
  // 352 by 440 has the same 0.8 ratio as the 440 by 550 picture on the page, so the figure is not
  // stretched. Change the sizes and the aspect together.
  camera.targetWidth = 352, camera.targetHeight = 440;
  camera.aspect = 352.0f / 440.0f;
  camera.fieldOfView = 38;
  camera.farClipPlane = 20;
  camera.depth = -1;
  camera.sky = false;
  camera.background = {0.2f, 0.24f, 0.2f, 1};
}

// Makes a header tab and a page for each character. Rows with a counter also get a price, a status
// and a purchase button; the starting character gets only the equip button.
void BuildCharacters(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  SceneObject& panel = ContentPanel(c, "CharacterPanel", "CHARACTERS");
  ui.characterPanel = Ref<SceneObject>(panel);
  using P = PlayerInventoryUI;
  struct Info {
    const char* title;
    const char* counter;  // the label that also reports the purchase (Swat, SwatGuy)
    Ref<Label> P::*counterLabel;
    const char* price;
    Ref<Label> P::*priceLabel;
    const char* status;
    Ref<Label> P::*statusLabel;
  };
  // By character index: 0 the starting character, 1 Swat, 2 GasMask, 3 SwatGuy.
  const Info infos[] = {
      {"RANGER", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {"SWAT", "swat", &P::swat, "swatPrice", &P::swatPrice, "swatStatus", &P::swatStatus},
      {"GAS MASK", "gasMask", &P::gasMask, "gasMaskPrice", &P::gasMaskPrice, "gasMaskStatus", &P::gasMaskStatus},
      {"SWAT GUY", "swatGuy", &P::swatGuy, "swatGuyPrice", &P::swatGuyPrice, "swatGuyStatus", &P::swatGuyStatus}};
  ui.equippedCharacter = Ref<Label>(ui::Text(panel, "equippedCharacter", "", Place::At({-400, 360}, {300, 50}), 24));
  for (int i = 0; i < 4; ++i) {
    const Info& info = infos[i];
    Image& header = ui::Picture(panel, "CharacterTab" + std::to_string(i), "tab",
                                Place::At({-600, 240.0f - 110.0f * static_cast<float>(i)}, {320, 90}), ui.headerTabDown);
    // All four headers start alike, with the centre unfilled, because no character is chosen yet.
    header.fillCenter = false;
    ui::Text(header.sceneObject(), "Text", info.title, Place::Fill(), 28);
    Bind(header.sceneObject().Attach<Button>(), ui, "OnCharacterItemClick", {std::int32_t{i}});

    SceneObject& page = ui::Panel(panel, "Character" + std::to_string(i) + "Panel", Place::At({200, -30}, {1100, 700}),
                                 {0.12f, 0.14f, 0.12f, 1});
    // Unlike the weapon panels, no page starts active, so nothing shows here until a page is
    // switched on.
    page.SetActive(false);
    ui::Text(page, "Name", info.title, Place::At({0, 290}, {600, 60}), 40);
    Portrait(c, page, i);
    CharacterItems item{Ref<Image>(header), Ref<SceneObject>(page), {}, {}};
    // The counter stands for the whole row: when it is null the other names and member pointers
    // are null too, and applying a null member pointer is undefined. A row must therefore be
    // filled completely or not at all.
    if (info.counter) {
      ui.*info.counterLabel = Ref<Label>(ui::Text(page, info.counter, "", Place::At({250, 170}, {500, 44}), 26));
      ui::Text(page, "PriceCaption", "GOLD", Place::At({170, 80}, {160, 44}), 24);
      ui.*info.priceLabel = Ref<Label>(ui::Text(page, info.price, "", Place::At({330, 80}, {140, 44}), 30));
      ui.*info.statusLabel = Ref<Label>(ui::Text(page, info.status, "", Place::At({250, 0}, {500, 44}), 24));
      Button& buy = ui::ButtonWith(page, "Purchase", "BUY", Place::At({110, -250}, {260, 90}));
      Bind(buy, ui, "OnCharacterPurchaseButtonClick", {std::int32_t{i}});
      item.purchase = Ref<SceneObject>(buy.sceneObject());
    }
    Button& equip = ui::ButtonWith(page, "Equip", "EQUIP", Place::At({390, -250}, {260, 90}));
    Bind(equip, ui, "OnCharacterEquippedButtonclick", {std::int32_t{i}});
    item.equip = Ref<SceneObject>(equip.sceneObject());
    // The list takes a copy, so this must come after purchase and equip are set. For character 0
    // purchase stays empty, and users of the list have to allow for that.
    ui._characterItem.push_back(item);
    ui._characterEquip.push_back(
        {Ref<SceneObject>(equip.sceneObject()), Ref<Image>(equip.sceneObject().FindComponent<Image>())});
  }
}

}  // namespace

// The entry point: each builder hangs its panel in the same context and records references in the
// shared c.ui. Several of them append to lists, so a second call on the same UI would add
// duplicate entries and break the match between index and item.
void BuildStorePanels(Context& c) {
  BuildGoldStore(c);
  BuildWeapons(c);
  BuildConsumables(c);
  BuildCharacters(c);
}

}  // namespace brakmoor::menu_scene
