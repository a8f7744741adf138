#pragma once
// The real start of the game (MenuFixture) drawn in the window tests' window, its interface
// included, as the client draws it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu/menu_fixture.h"
#include "platform/render/rendering.h"
#include "platform/text/fonts.h"
#include "platform/ui/interface_writer.h"
#include "scenes/sprite_art.h"
#include "window/gl_window.h"

namespace brakmoor::test {

struct DrawnMenuFixture : MenuFixture {
  std::unique_ptr<InterfaceWriter> writer;
  Rendering* rendering = nullptr;

  void SetUp() override {
    BRAKMOOR_NEED_WINDOW();
    GlWindow::Get().Attach(device());
    rendering = &device().Subsystem<Rendering>();
    std::string error;
    auto fonts = Fonts::Open(Fonts::kDefaultFolder, &error);
    ASSERT_TRUE(fonts) << error;
    writer = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
    writer->Install(device());
  }
  void TearDown() override {
    t.reset();  // the device (and its drawing) before the writer
    writer.reset();
  }
};

}  // namespace brakmoor::test
