/*
 * Builds a dropdown's option list out of scene objects each time it opens and destroys it on
 * closing. Clicks on the rows and the cover come back through a handle to the dropdown, into
 * Choose and Close. The open list is a snapshot: options or a value changed meanwhile show at the
 * next opening.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"

namespace brakmoor {

namespace {
constexpr Color kListColor{0.1f, 0.12f, 0.1f, 0.97f};
constexpr Color kRowColor{0.2f, 0.25f, 0.2f, 1};
constexpr Color kChosenColor{0.85f, 0.65f, 0.2f, 1};
constexpr Color kChosenTextColor{0.08f, 0.08f, 0.08f, 1};
constexpr float kGap = 4;  // between rows, and round them

UiRect& Placed(SceneObject& o, Vector2 anchor, Vector2 pivot, Vector2 size, Vector2 at) {
  auto& r = o.Attach<UiRect>();
  r.anchorMin = r.anchorMax = anchor;
  r.pivot = pivot;
  r.sizeOverAnchors = size;
  r.anchorOffset = at;
  return r;
}
}  // namespace

std::string Dropdown::captionText() const {
  // SetValueQuietly stores an index unchecked and `options` may shrink, so the value can lie
  // outside the list.
  if (value_ < 0 || value_ >= static_cast<int>(options.size())) return {};
  return options[static_cast<std::size_t>(value_)];
}

bool Dropdown::Choose(int index) {
  if (!acceptsInput || index < 0 || index >= static_cast<int>(options.size())) return false;
  // Choosing the current option again succeeds without running the change actions.
  if (index != value_) {
    value_ = index;
    changeActions.Run(value_);
  }
  return true;
}

void Dropdown::PointerClicked(const PointerEvent&) {
  if (isOpen())
    Close();
  else if (acceptsInput)
    Open();
}

void Dropdown::Open() {
  const Canvas* own = CanvasOf(sceneObject());
  ScreenRect at;
  if (isOpen() || options.empty() || !own || !ScreenRectOf(sceneObject(), &at)) return;
  World& w = world();
  SceneObject& list = w.CreateObject("OptionList", &sceneObject());
  auto& canvas = list.Attach<Canvas>();
  canvas.size = own->size;
  canvas.sortingOrder = own->sortingOrder + kListSortingOffset;
  // The cover: a tap beside the options closes the list.
  list.Attach<Image>().color = Color::clear();
  Ref<Dropdown> self(*this);
  list.Attach<Button>().clickActions.Add([self] {
    if (self) self->Close();
  });

  const float row = at.height(), n = static_cast<float>(options.size());
  // A gap above each row and one below the last: three rows of 40 pixels need 3 * 40 + 4 * 4 =
  // 136.
  const float height = n * row + (n + 1) * kGap;
  // A list that fits neither below nor above hangs below.
  const ScreenRect screen = canvas.screenRect();
  // Below the dropdown, or above it where the screen ends first.
  const bool below = at.yMin - height >= screen.yMin || at.yMax + height > screen.yMax;
  SceneObject& panel = w.CreateObject("Options", &list);
  Placed(panel, {0, 0}, {0, below ? 1.0f : 0.0f}, {at.width(), height}, {at.xMin, below ? at.yMin : at.yMax});
  panel.Attach<Image>().color = kListColor;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const bool chosen = static_cast<int>(i) == value_;
    SceneObject& option = w.CreateObject("Option" + std::to_string(i), &panel);
    // Row i starts kGap + i * (row + kGap) under the panel's top: with rows of 40 pixels, row 2
    // starts at 92.
    Placed(option, {0.5f, 1}, {0.5f, 1}, {at.width() - 2 * kGap, row},
           {0, -kGap - static_cast<float>(i) * (row + kGap)});
    option.Attach<Image>().color = chosen ? kChosenColor : kRowColor;
    const int index = static_cast<int>(i);
    option.Attach<Button>().clickActions.Add([self, index] {
      if (!self) return;
      self->Choose(index);
      self->Close();
    });
    SceneObject& text = w.CreateObject("Text", &option);
    auto& label = text.Attach<Label>();
    label.text = options[i];
    label.fontSize = std::clamp(row * 0.45f, 12.0f, 30.0f);
    label.color = chosen ? kChosenTextColor : Color::white();
  }
  list_ = Ref<SceneObject>(list);
}

// Reached from taps, choices and OnDisabled, so it must bear a list that is not open or is already
// being destroyed.
void Dropdown::Close() {
  // A destroyed list is neither drawn nor touched from now on.
  if (SceneObject* list = list_.get(); list && !list->destroying()) world().Destroy(*list);
  // Makes isOpen false at once, so the next tap can open a new list.
  list_.reset();
}

}  // namespace brakmoor
