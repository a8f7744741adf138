/*
 * Fills a scene catalog and manages uniquely named scratch folders.
 */
#include "support/test_device.h"

#include <cstdlib>
#include <stdexcept>

#include "scenes/scenes.h"

namespace brakmoor::test {

Catalog GameCatalog() {
  Catalog c;
  RegisterScenes(c);
  return c;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brakmoor-test-XXXXXX").string();
  // mkdtemp writes the real name over the X's in tmpl.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With ec, a failed removal is ignored instead of throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace brakmoor::test
