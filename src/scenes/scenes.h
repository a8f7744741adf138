#pragma once
// Registers every scene and object template of the game in a catalog.

namespace brakmoor {

class Catalog;
class GameManager;
class World;
struct AudioClip;

// Build index 0: the first scene; build index 1: the main menu.
inline constexpr const char* kFirstScene = "Start";
inline constexpr const char* kMainMenuScene = "MainMenu";
// Loaded by name only: a walled arena where the equipped character can be tried out.
inline constexpr const char* kArenaScene = "Arena";
inline constexpr float kArenaSize = 40;

// The player character templates by character index (the state hub's Player1 to Player4).
inline constexpr const char* kPlayerTemplates[4] = {"Soldier", "Swat", "GasMask", "SwatGuy"};
// What the player's weapons make.
inline constexpr const char* kPlayerBulletTemplate = "PlayerBullet";
inline constexpr const char* kMuzzleFlashTemplate = "MuzzleFlash";
inline constexpr const char* kPlayerKnifeTemplate = "PlayerKnife";
inline constexpr const char* kPlayerGrenadeTemplate = "PlayerGrenade";
inline constexpr const char* kPlayerMissileTemplate = "PlayerMissile";

// The lobby avatars by character index, spawned through the room service in "PlayersLobby".
inline constexpr const char* kLobbyAvatarTemplates[4] = {"LobbySoldier", "LobbySwat", "LobbyGasMask", "LobbySwatGuy"};

// The match avatars by character index, spawned through the room service in "PlayerRoom".
inline constexpr const char* kMatchAvatarTemplates[4] = {"MatchSoldier", "MatchSwat", "MatchGasMask", "MatchSwatGuy"};

void RegisterScenes(Catalog& catalog);

// The scenes one by one (each in its own source file).
void BuildFirstScene(class World& world);
void BuildMainMenuScene(class World& world);
void BuildArenaScene(class World& world);
void BuildPlayersLobbyScene(class World& world);
void BuildPlayerRoomScene(class World& world);

// Templates by family.
void RegisterPlayerTemplates(Catalog& catalog);
void RegisterProjectileTemplates(Catalog& catalog);
void RegisterLobbyTemplates(Catalog& catalog);
void RegisterMatchTemplates(Catalog& catalog);
void BuildResultsScene(class World& world);
void RegisterResultTemplates(Catalog& catalog);

// The character templates and the combat sound clips, set on the state hub where it is
// built (the clips are added to the device's clip library).
void SetCombatAssets(GameManager& hub);

// The hit and death sounds of the characters and the enemies, added with the combat clips; a
// template takes its clip with CombatClip (none where the library has no such clip: a world
// built without the hub stays silent).
inline constexpr const char* kEnemyHitClip = "EnemyHit";
inline constexpr const char* kEnemyDeathClip = "EnemyDeath";
inline constexpr const char* kPlayerHitClip = "PlayerHit";
inline constexpr const char* kPlayerDeathClip = "PlayerDeath";
inline constexpr const char* kHitMarkerClip = "HitMarker";
inline constexpr const char* kHeadshotMarkerClip = "HeadshotMarker";
inline constexpr const char* kKillMarkerClip = "KillMarker";
AudioClip CombatClip(World& world, const char* name);

}  // namespace brakmoor
