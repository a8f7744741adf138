#include "platform/script/script_runner.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <sstream>

#include "platform/device.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {
namespace {

// Splits a line into words; "double quotes" keep spaces inside one word, and inside them
// \n, \t, \" and \\ stand for a line break, a tab, a quote and a backslash.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      cur += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else if (!quoted && c == '#') {
      break;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

std::optional<double> Number(const std::string& s) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<bool> Boolean(const std::string& s) {
  if (s == "true" || s == "on") return true;
  if (s == "false" || s == "off") return false;
  return std::nullopt;
}

struct Syntax {
  const char* command;
  std::size_t minArgs, maxArgs;
  const char* usage;
};
constexpr Syntax kCommands[] = {
    {"wait", 1, 1, "wait SECONDS"},
    {"wait-scene", 1, 2, "wait-scene NAME [TIMEOUT]"},
    {"wait-active", 1, 2, "wait-active PATH [TIMEOUT]"},
    {"click", 1, 1, "click PATH"},
    {"toggle", 2, 2, "toggle PATH on|off"},
    {"slider", 2, 2, "slider PATH VALUE"},
    {"dropdown", 2, 2, "dropdown PATH INDEX"},
    {"type", 2, 2, "type PATH TEXT"},
    {"joystick", 2, 2, "joystick X Y"},
    {"look", 2, 2, "look DX DY"},
    {"press", 1, 1, "press PATH"},
    {"release", 1, 1, "release PATH"},
    {"expect-text", 2, 2, "expect-text PATH TEXT"},
    {"expect-active", 2, 2, "expect-active PATH true|false"},
    {"expect-log", 1, 1, "expect-log TEXT"},
    {"tree", 0, 1, "tree [PATH]"},
    {"quit", 0, 0, "quit"},
};

const Syntax* Find(const std::string& command) {
  for (const auto& s : kCommands)
    if (command == s.command) return &s;
  return nullptr;
}

// Where `text` stops being text (UTF-8 without control characters other than tab, line
// feed and carriage return): the offset of the first byte that is not, or none.
std::optional<std::size_t> FirstNonTextByte(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return i;
      ++i;
      continue;
    }
    // Lead byte, the number of continuation bytes and the smallest code point it may start.
    std::size_t more = 0;
    std::uint32_t cp = 0, least = 0;
    if (c >= 0xc2 && c <= 0xdf) {
      more = 1, cp = c & 0x1fu, least = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
      more = 2, cp = c & 0x0fu, least = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
      more = 3, cp = c & 0x07u, least = 0x10000;
    } else {
      return i;
    }
    if (more >= n - i) return i;  // cut short at the end
    for (std::size_t k = 1; k <= more; ++k) {
      if ((p[i + k] & 0xc0u) != 0x80u) return i;
      cp = (cp << 6) | (p[i + k] & 0x3fu);
    }
    if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) || (cp >= 0x80 && cp < 0xa0)) return i;
    i += more + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TextOf(const GameObject& object) {
  if (auto* l = object.GetComponent<Label>()) return l->text;
  if (auto* f = object.GetComponent<InputField>()) return f->text();
  if (auto* d = object.GetComponent<Dropdown>()) return d->captionText();
  for (GameObject* child : object.transform().children())
    if (auto t = TextOf(*child)) return t;
  return std::nullopt;
}

ScriptRunner::ScriptRunner(Device& device, const std::string& text, std::string name)
    : device_(device), name_(std::move(name)), out_([](const std::string& s) { std::printf("%s\n", s.c_str()); }) {
  // Nothing of a file that is not text is shown: its bytes could be anything.
  if (const auto at = FirstNonTextByte(text)) {
    status_ = Status::Failed;
    error_ = name_ + ": not a text file (byte " + std::to_string(*at) + " is not text)";
    return;
  }
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    Line line{number, Words(raw)};
    if (line.words.empty()) continue;
    const Syntax* s = Find(line.words[0]);
    const std::size_t args = line.words.size() - 1;
    if (!s) {
      Fail(line, "unknown command \"" + line.words[0] + "\"");
      return;
    }
    if (args < s->minArgs || args > s->maxArgs) {
      Fail(line, std::string("usage: ") + s->usage);
      return;
    }
    lines_.push_back(std::move(line));
  }
}

bool ScriptRunner::Fail(const Line& line, const std::string& why) {
  status_ = Status::Failed;
  error_ = name_ + ":" + std::to_string(line.number) + ": " + why;
  return false;
}

GameObject* ScriptRunner::Resolve(const Line& line, const std::string& path, bool mustBeActive) {
  GameObject* o = mustBeActive ? device_.world().Find(path) : device_.world().FindAny(path);
  if (!o) Fail(line, line.words[0] + " " + path + ": " + (device_.world().FindAny(path) ? "hidden" : "no such object"));
  return o;
}

ScriptRunner::Status ScriptRunner::Step() {
  if (status_ != Status::Running) return status_;
  DeviceScope scope(device_);
  if (framesToYield_ > 0) {
    --framesToYield_;
    return status_;
  }
  if (waiting_) {
    if (!waiting_->done()) {
      if (device_.time().time >= waiting_->deadline) {
        Fail(lines_[next_ - 1], waiting_->what + ": timed out");
        return status_;
      }
      return status_;
    }
    waiting_.reset();
  }
  while (status_ == Status::Running && next_ < lines_.size()) {
    const Line& line = lines_[next_++];
    if (!Run(line)) break;
  }
  if (status_ == Status::Running && next_ >= lines_.size() && !waiting_ && framesToYield_ == 0)
    status_ = Status::Finished;
  return status_;
}

bool ScriptRunner::Run(const Line& line) {
  const auto& w = line.words;
  const std::string& cmd = w[0];
  Input& input = device_.Subsystem<Input>();
  const double now = device_.time().time;
  auto timeout = [&](std::size_t i) -> std::optional<double> {
    if (w.size() <= i) return kDefaultTimeout;
    auto v = Number(w[i]);
    if (!v || *v < 0) Fail(line, "bad timeout \"" + w[i] + "\"");
    return v;
  };
  auto afterInput = [&] {
    framesToYield_ = 1;
    return false;
  };
  auto touch = [&](GameObject& o) {
    std::string why;
    if (!input.Tap(o, &why)) {
      Fail(line, cmd + " " + w[1] + ": " + why);
      return false;
    }
    return afterInput();
  };

  if (cmd == "wait") {
    auto s = Number(w[1]);
    if (!s || *s < 0) return Fail(line, "bad number of seconds \"" + w[1] + "\"");
    const double until = now + *s;
    waiting_ = Waiting{[this, until] { return device_.time().time >= until; }, until + 1e9, "wait"};
    return false;
  }
  if (cmd == "wait-scene") {
    auto t = timeout(2);
    if (!t) return false;
    const std::string scene = w[1];
    waiting_ = Waiting{[this, scene] { return device_.scenes().activeSceneName() == scene; }, now + *t,
                       "wait-scene " + scene};
    return false;
  }
  if (cmd == "wait-active") {
    auto t = timeout(2);
    if (!t) return false;
    const std::string path = w[1];
    waiting_ = Waiting{[this, path] { return device_.world().Find(path) != nullptr; }, now + *t, "wait-active " + path};
    return false;
  }
  if (cmd == "click") {
    GameObject* o = Resolve(line, w[1], true);
    if (!o) return false;
    if (!o->GetComponent<Button>()) return Fail(line, "click " + w[1] + ": not a button");
    return touch(*o);
  }
  if (cmd == "toggle") {
    GameObject* o = Resolve(line, w[1], true);
    auto on = Boolean(w[2]);
    if (!o) return false;
    if (!on) return Fail(line, "toggle: say on or off");
    auto* t = o->GetComponent<Toggle>();
    if (!t) return Fail(line, "toggle " + w[1] + ": not a toggle");
    if (t->isOn() == *on) return true;
    return touch(*o);
  }
  if (cmd == "slider") {
    GameObject* o = Resolve(line, w[1], true);
    auto v = Number(w[2]);
    if (!o) return false;
    auto* s = o->GetComponent<Slider>();
    if (!s || !v) return Fail(line, !s ? "slider " + w[1] + ": not a slider" : "slider: bad value");
    std::string why = input.WhyUntouchable(*o);
    ScreenRect r;
    if (!why.empty() || !ScreenRectOf(*o, &r)) return Fail(line, "slider " + w[1] + ": " + why);
    const float span = s->maxValue - s->minValue;
    const float t = span == 0 ? 0 : static_cast<float>((*v - s->minValue) / span);
    const Vector2 at{r.xMin + r.width() * std::clamp(t, 0.0f, 1.0f), r.center().y};
    input.PointerDown(0, at);
    input.PointerUp(0, at);
    return afterInput();
  }
  if (cmd == "dropdown") {
    GameObject* o = Resolve(line, w[1], true);
    auto v = Number(w[2]);
    if (!o) return false;
    auto* d = o->GetComponent<Dropdown>();
    std::string why = input.WhyUntouchable(*o);
    if (!d) return Fail(line, "dropdown " + w[1] + ": not a dropdown");
    if (!why.empty()) return Fail(line, "dropdown " + w[1] + ": " + why);
    if (!v || !d->Choose(static_cast<int>(*v))) return Fail(line, "dropdown " + w[1] + ": no option " + w[2]);
    return afterInput();
  }
  if (cmd == "type") {
    GameObject* o = Resolve(line, w[1], true);
    if (!o) return false;
    auto* f = o->GetComponent<InputField>();
    std::string why = input.WhyUntouchable(*o);
    if (!f) return Fail(line, "type " + w[1] + ": not an input field");
    if (!why.empty() || !f->Type(w[2])) return Fail(line, "type " + w[1] + ": " + (why.empty() ? "not interactable" : why));
    return afterInput();
  }
  if (cmd == "joystick") {
    auto x = Number(w[1]), y = Number(w[2]);
    if (!x || !y || *x < -1 || *x > 1 || *y < -1 || *y > 1) return Fail(line, "joystick: axes are -1..1");
    Joystick* j = device_.world().FindObjectOfType<Joystick>();
    if (!j) return Fail(line, "joystick: none on screen");
    input.HoldJoystick(*j, {static_cast<float>(*x), static_cast<float>(*y)});
    return afterInput();
  }
  if (cmd == "look") {
    auto dx = Number(w[1]), dy = Number(w[2]);
    if (!dx || !dy) return Fail(line, "look: bad numbers");
    GameObject* area = nullptr;
    for (GameObject* root : device_.world().RootObjects()) {
      for (auto* c : root->GetComponentsInChildren<Component>())
        if (dynamic_cast<LookArea*>(c)) {
          area = &c->gameObject();
          break;
        }
      if (area) break;
    }
    if (!area) return Fail(line, "look: no look area on screen");
    auto at = input.TouchPoint(*area);
    if (!at) return Fail(line, "look: the look area is not on a canvas");
    constexpr int kLookPointer = 2;
    input.PointerDown(kLookPointer, *at);
    input.PointerMove(kLookPointer, *at + Vector2{static_cast<float>(*dx), static_cast<float>(*dy)});
    input.PointerUp(kLookPointer, *at + Vector2{static_cast<float>(*dx), static_cast<float>(*dy)});
    return afterInput();
  }
  if (cmd == "press" || cmd == "release") {
    GameObject* o = Resolve(line, w[1], cmd == "press");
    if (!o) return false;
    std::string why;
    if (cmd == "press" && !input.Press(*o, &why)) return Fail(line, "press " + w[1] + ": " + why);
    if (cmd == "release") input.Release(*o);
    return afterInput();
  }
  if (cmd == "expect-text") {
    GameObject* o = Resolve(line, w[1], false);
    if (!o) return false;
    auto text = TextOf(*o);
    if (!text) return Fail(line, "expect-text " + w[1] + ": has no text");
    if (*text != w[2]) return Fail(line, "expect-text " + w[1] + ": found \"" + *text + "\", expected \"" + w[2] + "\"");
    return true;
  }
  if (cmd == "expect-active") {
    auto want = Boolean(w[2]);
    if (!want) return Fail(line, "expect-active: say true or false");
    GameObject* o = device_.world().FindAny(w[1]);
    const bool active = o && o->activeInHierarchy();
    if (!o && *want) return Fail(line, "expect-active " + w[1] + ": no such object");
    if (active != *want) return Fail(line, "expect-active " + w[1] + ": is " + (active ? "active" : "hidden"));
    return true;
  }
  if (cmd == "expect-log") {
    if (!device_.log().Contains(w[1])) return Fail(line, "expect-log: no line \"" + w[1] + "\"");
    return true;
  }
  if (cmd == "tree") {
    if (w.size() > 1) {
      GameObject* o = Resolve(line, w[1], false);
      if (!o) return false;
      Tree(*o, 0);
    } else {
      for (GameObject* root : device_.world().RootObjects()) Tree(*root, 0);
    }
    return true;
  }
  if (cmd == "quit") {
    device_.app().Quit();
    next_ = lines_.size();
    return false;
  }
  return true;
}

void ScriptRunner::Tree(GameObject& o, int depth) {
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += o.name();
  if (!o.activeSelf()) line += " (hidden)";
  if (auto* l = o.GetComponent<Label>()) line += " \"" + l->text + "\"";
  out_(line);
  for (GameObject* child : o.transform().children()) Tree(*child, depth + 1);
}

}  // namespace brakmoor
