// The level panels of the main menu: six chapter cards per mode with their arrows and level
// buttons (named by level name, each with its lock and three stars), and the map choice.

#include "combat/level/level_table.h"
#include "menu/player_inventory_ui.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scenes/main_menu_parts.h"

namespace brakmoor::menu_scene {
namespace {

using ui::Place;

void BuildChapters(Context& c, bool survival) {
  PlayerInventoryUI& ui = c.ui;
  const std::string mode = survival ? "Survival" : "Campaign";
  Ref<SceneObject> PlayerInventoryUI::*panelField =
      survival ? &PlayerInventoryUI::survivalPanel : &PlayerInventoryUI::campaignPanel;
  // The level panels close themselves (closeLoadLevel) rather than through AllTabClose.
  Ref<PlayerInventoryUI> target(ui);
  SceneObject& panel = ContentPanel(c, mode + "Panel", survival ? "SURVIVAL" : "CAMPAIGN", [target, panelField] {
    if (target && (target.get()->*panelField)) target->closeLoadLevel(*(target.get()->*panelField));
  });
  ui.*panelField = Ref<SceneObject>(panel);
  ChapterCards& cards = survival ? ui._survivalChapterItem : ui._campaignChapterItem;
  auto& chapters = survival ? ui._survivalChapter : ui._campaignChapter;
  for (int chapter = 1; chapter <= 6; ++chapter) {
    SceneObject& card = ui::Panel(panel, mode + "Chapter" + std::to_string(chapter), Place::At({0, -20}, {1240, 680}),
                                 {0.12f, 0.14f, 0.12f, 1});
    card.SetActive(chapter == 1);
    cards.Item.push_back({Ref<SceneObject>(card)});
    ui::Text(card, "Title", "CHAPTER " + std::to_string(chapter), Place::At({0, 290}, {600, 60}), 40);
    for (int level = 1; level <= 6; ++level) {
      const std::string name = LevelName({chapter, level, survival});
      const float x = -400.0f + 400.0f * static_cast<float>((level - 1) % 3);
      const float y = 100.0f - 260.0f * static_cast<float>((level - 1) / 3);
      // Each chapter's card shows its ground and landmark (Survival's at dusk).
      const std::string picture = (survival ? "survival" : "chapter") + std::to_string(chapter);
      Image& button = ui::Picture(card, name, picture, Place::At({x, y}, {340, 220}), {0.8f, 0.8f, 0.8f, 1});
      Label& number = ui::Text(button.sceneObject(), "Text", std::to_string(chapter) + "." + std::to_string(level),
                               Place::At({0, 40}, {300, 60}), 44);
      number.bold = true;
      for (int star = 1; star <= 3; ++star)
        ui::Picture(button.sceneObject(), "Mission" + std::to_string(star), "star",
                    Place::At({-80.0f + 80.0f * static_cast<float>(star - 1), -60}, {60, 60}), {0.3f, 0.3f, 0.3f, 1})
            .catchesPointer = false;
      // A locked card is greyed over, with a closed lock in its middle; the tap still reaches
      // the card (which says the level is locked).
      SceneObject& lock = ui::Panel(button.sceneObject(), "Lock", Place::Fill(), {0.25f, 0.25f, 0.25f, 0.72f});
      lock.FindComponent<Image>()->catchesPointer = false;
      ui::Picture(lock, "LockIcon", "lock", Place::At({0, 0}, {90, 90}), {0.85f, 0.85f, 0.85f, 1}).catchesPointer = false;
      chapters[static_cast<std::size_t>(chapter - 1)].push_back({Ref<SceneObject>(lock)});
      Ref<Image> image(button);
      OnClick(button.sceneObject().Attach<Button>(), ui, [image](PlayerInventoryUI& menu) {
        if (image) menu.LoadLevel(*image);
      });
    }
  }
  Button& left = ui::ButtonWith(panel, mode + "Left", "<", Place::At({-700, -20}, {100, 160}));
  Bind(left, ui, mode + "NavigationLeft");
  Button& right = ui::ButtonWith(panel, mode + "Right", ">", Place::At({700, -20}, {100, 160}));
  Bind(right, ui, mode + "NavigationRight");
  cards.navigationLeft = Ref<SceneObject>(left.sceneObject());
  cards.navigationRight = Ref<SceneObject>(right.sceneObject());
  left.sceneObject().SetActive(false);
}

// No close action is given, so this panel closes through AllTabClose, unlike the two level panels.
void BuildMapSelection(Context& c) {
  PlayerInventoryUI& ui = c.ui;
  SceneObject& panel = ContentPanel(c, "MapSelectionPanel", "CHOOSE A MAP");
  ui.mapSelectionPanel = Ref<SceneObject>(panel);
  // The addresses of the four separate fields let one loop fill them in order.
  Ref<SceneObject>* maps[] = {&ui._maps.map1, &ui._maps.map2, &ui._maps.map3, &ui._maps.map4};
  for (int i = 0; i < 4; ++i) {
    // The map images are named by their number: choosing one parses it.
    Image& map = ui::Picture(panel, std::to_string(i), "map" + std::to_string(i + 1),
                             Place::At({-570.0f + 380.0f * static_cast<float>(i), 0}, {340, 420}));
    // The object name counts from 0 but picture and caption count from 1: i = 2 gives object "2",
    // picture "map3" and caption "MAP 3" at x 190.
    ui::Text(map.sceneObject(), "Text", "MAP " + std::to_string(i + 1), Place::At({0, -170}, {300, 50}), 30);
    *maps[i] = Ref<SceneObject>(map.sceneObject());
    // The Ref is captured by value because the click comes long after this loop has ended.
    Ref<Image> image(map);
    OnClick(map.sceneObject().Attach<Button>(), ui, [image](PlayerInventoryUI& menu) {
      if (image) menu.OnMapSelectection(*image);
    });
  }
}

}  // namespace

void BuildLevelPanels(Context& c) {
  BuildChapters(c, false);
  BuildChapters(c, true);
  BuildMapSelection(c);
}

}  // namespace brakmoor::menu_scene
