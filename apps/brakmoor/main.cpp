// brakmoor: the game client and its tools.

#include <cstdio>
#include <functional>

#include "commands.h"

int main(int argc, char** argv) {
  using namespace brakmoor::cli;
  CLI::App app{"Brakmoor, a third-person military shooter.", "brakmoor"};
  app.set_version_flag("--version", BRAKMOOR_VERSION_TEXT);
  // These functions own the variables the options write to, so they are kept alive across the
  // parse.
  const std::function<int()> play = AddPlayOptions(app);
  const std::function<int()> save = AddSaveCommands(app);
  const std::function<int()> backend = AddBackendCommands(app);
  try {
    // Help and version requests derive from ParseError in CLI11, so they are caught first;
    // otherwise --help would end as a usage error with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "brakmoor: %s\nTry 'brakmoor --help' for more information.\n", e.what());
    return kExitUsage;
  }
  try {
    // Without a subcommand the run is a game.
    if (app.got_subcommand("save")) return save();
    if (app.got_subcommand("backend")) return backend();
    return play();
  } catch (const std::exception& e) {
    // The commands report what they expect to fail; this is the last resort.
    std::fprintf(stderr, "brakmoor: %s\n", e.what());
    return kExitFailed;
  }
}
