#pragma once
// Fixed texts of the multiplayer game: room and member property keys and their values, team
// values, map values, and a few preferences keys the menu shares.

#include "platform/clients/room_client.h"

namespace brakmoor {

struct ConstantString {
  // The preferences key of the default-room map; not the room property below.
  static constexpr const char* DefaultRoomModeKey = "DefaultRoomMode";
  // The room property that makes a room a default room, and its one value.
  static constexpr const char* DefaultRoomProperty = "DefaultRoomModeKey";
  static constexpr const char* DefaultRoomPropertyValue = "DefaultRoomModeValue";
  static constexpr const char* CustomRoomModeKey = "CustomRoomMode";
  static constexpr const char* DefaultRoomModeMap1 = "DRMM1";
  static constexpr const char* DefaultRoomModeMap2 = "DRMM2";
  static constexpr const char* DefaultRoomModeMap3 = "DRMM3";
  static constexpr const char* DefaultRoomModeMap4 = "DRMM4";
  static constexpr const char* CustomRoomModeMap1 = "CRMM1";
  static constexpr const char* CustomRoomModeMap2 = "CRMM2";
  static constexpr const char* CustomRoomModeMap3 = "CRMM3";
  static constexpr const char* CustomRoomModeMap4 = "CRMM4";
  static constexpr const char* PlayerModeKey = "Player Mode";
  static constexpr const char* Solo = "SOLO";
  static constexpr const char* Duo = "DUO";
  static constexpr const char* Squad = "SQUAD";
  static constexpr const char* TeamKey = kTeamProperty;
  // Carries no number, unlike the DuoTeam values that follow, which run from 1 to 10 and not from
  // 0.
  static constexpr const char* SoloInDuoTeam = "SoloInDuoTeam";
  static constexpr const char* DuoTeam1 = "DuoTeam1";
  static constexpr const char* DuoTeam2 = "DuoTeam2";
  static constexpr const char* DuoTeam3 = "DuoTeam3";
  static constexpr const char* DuoTeam4 = "DuoTeam4";
  static constexpr const char* DuoTeam5 = "DuoTeam5";
  static constexpr const char* DuoTeam6 = "DuoTeam6";
  static constexpr const char* DuoTeam7 = "DuoTeam7";
  static constexpr const char* DuoTeam8 = "DuoTeam8";
  static constexpr const char* DuoTeam9 = "DuoTeam9";
  static constexpr const char* DuoTeam10 = "DuoTeam10";
  static constexpr const char* SoloInSquadTeam = "SoloInSquadTeam";
  static constexpr const char* SquadTeam1 = "SquadTeam1";
  static constexpr const char* SquadTeam2 = "SquadTeam2";
  static constexpr const char* SquadTeam3 = "SquadTeam3";
  static constexpr const char* SquadTeam4 = "SquadTeam4";
  static constexpr const char* SquadTeam5 = "SquadTeam5";
  static constexpr const char* PlayerSelectionKey = "Player";
  static constexpr const char* Kills = "Kills";
  static constexpr const char* MasterVol = "MasterVol";
  static constexpr const char* MusicVol = "MusicVol";
  static constexpr const char* SFXVol = "SFXVol";
  // The text differs from the constant's name, so search for the value when tracing where it is
  // used.
  static constexpr const char* ModeKey = "PlayerInventory";
  static constexpr const char* Multiplayer = "Multiplayer";
  static constexpr const char* Singleplayer = "Singleplayer";

  // The default-room map values by map number 0..3, and the custom-room ones.
  static constexpr const char* DefaultRoomModeMaps[4] = {DefaultRoomModeMap1, DefaultRoomModeMap2, DefaultRoomModeMap3,
                                                         DefaultRoomModeMap4};
  // Entry i holds the text ending in i + 1: index 0 is "CRMM1" and index 3 is "CRMM4". A map
  // number must be checked to lie in 0..3 before it is used here.
  static constexpr const char* CustomRoomModeMaps[4] = {CustomRoomModeMap1, CustomRoomModeMap2, CustomRoomModeMap3,
                                                        CustomRoomModeMap4};
};

}  // namespace brakmoor
