#pragma once
// The main menu scene is built in parts, one per group of panels; they share this context
// and a few widget helpers.

#include <functional>
#include <string>

#include "platform/call_table.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "scenes/ui_builder.h"

namespace brakmoor {

class Button;
class Catalog;
class ClipLibrary;
class GameManager;
class SceneObject;
class Image;
class Label;
class RoomController;
class PlayerInventoryUI;
class World;

namespace menu_scene {

struct Context {
  World& world;
  SceneObject& canvas;
  PlayerInventoryUI& ui;
  RoomController& roomController;
};

// The content area every content panel fills, right of the tab column.
inline constexpr Vector2 kContentCenter{160, 40};
inline constexpr Vector2 kContentSize{1580, 800};

// A content panel with its title and a close button (calling AllTabClose unless `close`
// says otherwise). Content panels start hidden.
SceneObject& ContentPanel(Context& c, const std::string& name, const std::string& title,
                         std::function<void()> close = {});
// A full-screen cover (loaders, popups' dimmed backgrounds).
SceneObject& Cover(SceneObject& parent, const std::string& name, Color color = {0, 0, 0, 0.75f});

// Binds a button to a menu operation by name (with its arguments).
void Bind(Button& button, PlayerInventoryUI& ui, const std::string& operation, CallArgs args = {});
// Binds a button to any action on the menu controller (operations taking scene objects).
void OnClick(Button& button, PlayerInventoryUI& ui, std::function<void(PlayerInventoryUI&)> action);
// A tab: a background image, a child "Image" with the label "Text" under it, the press and
// release highlight of TabDown / TabUp, and the operation its click calls.
SceneObject& TabButton(Context& c, SceneObject& parent, const std::string& name, const std::string& caption,
                      ui::Place place, const std::string& operation, CallArgs args = {});
// A button whose child "Image" holds its label "Text" (the store's equip buttons).
Button& ImageTextButton(SceneObject& parent, const std::string& name, const std::string& caption, ui::Place place);
// A scrolling list at `place`: its window "<name>View" (which scrolls and cuts the rows to
// itself) and the content object `name` under it, hanging from its top, sized to its rows.
SceneObject& ListContent(SceneObject& parent, const std::string& name, ui::Place place, float rowHeight);

void BuildStorePanels(Context& c);    // store, weapons, consumables, characters, slot chooser
void BuildLevelPanels(Context& c);    // campaign, survival, map selection
void BuildProfilePanels(Context& c);  // missions, leaderboards, friends, messages, settings, profile
void BuildRoomPanels(Context& c);     // custom rooms, room creation, inside a room
void BuildInvitePanel(Context& c);    // the friends to invite to the room (after the room panels)
// The rows of the room lists and of the room panel.
void RegisterRoomTemplates(Catalog& catalog);
// The rows of the message screen, the invite panel and the invitations received.
void RegisterChatTemplates(Catalog& catalog);

}  // namespace menu_scene

// The standing characters of the menu and the menu's list rows.
void RegisterMenuTemplates(Catalog& catalog);
// The menu's sounds: named on the state hub (in the first scene) and known to the clip library.
void SetMenuClips(GameManager& hub, ClipLibrary& clips);
inline constexpr const char* kMenuCharacterTemplates[4] = {"MenuCharacter0", "MenuCharacter1", "MenuCharacter2",
                                                           "MenuCharacter3"};

}  // namespace brakmoor
