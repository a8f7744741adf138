#pragma once
// Registers every scene and object template of the game in a catalog.

namespace brakmoor {

class Catalog;

// Build index 0: the first scene; build index 1: the main menu.
inline constexpr const char* kFirstScene = "Start";
inline constexpr const char* kMainMenuScene = "MainMenu";

void RegisterScenes(Catalog& catalog);

// The scenes one by one (each in its own source file).
void BuildFirstScene(class World& world);
void BuildMainMenuScene(class World& world);

}  // namespace brakmoor
