/*
 * Plays a text script against a device: it works widgets, waits for conditions, checks texts and
 * prints the scene tree. The constructor parses the whole text and checks each command's name and
 * argument count against kTable, so a malformed line fails the runner before anything has run.
 * Step then runs lines from next_ until a handler returns false, having set waiting_ or
 * framesToYield_, quit, or failed. A failure sets status_ and error_, and later steps do nothing.
 * framesToYield_ counts calls of Step, so Step has to be called once per frame.
 */
#include "platform/script/script_runner.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <sstream>

#include "platform/device.h"
#include "platform/render/rendering.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/scrolling_list.h"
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
  // `any` records that a word has begun, even an empty one. That is how a pair of quotes with
  // nothing between them becomes an empty word and not a gap.
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      // A character other than n and t stands for itself, which covers the quote and the
      // backslash. Outside quotes a backslash is an ordinary character.
      cur += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else if (!quoted && c == '#') {
      // A # outside quotes ends the line even in the middle of a word: abc#def gives abc. A # that
      // is part of a text has to be quoted.
      break;
    } else {
      cur += c;
      any = true;
    }
  }
  // Stores the last word, which no space follows. A quote left open simply runs to the end of the
  // line.
  if (any) out.push_back(cur);
  return out;
}

std::optional<double> Number(const std::string& s) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word must be used up: "2.5" is a number, while "3s" and an empty word are not.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Exact lower-case words only. The third result, none, lets the caller tell a wrong word from a
// plain false.
std::optional<bool> Boolean(const std::string& s) {
  if (s == "true" || s == "on") return true;
  if (s == "false" || s == "off") return false;
  return std::nullopt;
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
    // Bytes 0x80 to 0xbf continue a character and cannot start one; 0xc0 and 0xc1 could only start
    // overlong forms, and those above 0xf4 would pass the last code point.
    if (c >= 0xc2 && c <= 0xdf) {
      more = 1, cp = c & 0x1fu, least = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
      more = 2, cp = c & 0x0fu, least = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
      more = 3, cp = c & 0x07u, least = 0x10000;
    } else {
      return i;
    }
    // n - i counts the lead byte too. A lead that needs 2 more bytes with 2 left in total has just
    // one to follow, so 2 >= 2 reports it.
    if (more >= n - i) return i;  // cut short at the end
    for (std::size_t k = 1; k <= more; ++k) {
      if ((p[i + k] & 0xc0u) != 0x80u) return i;
      // Each continuation byte adds six bits. For c3 a9 the lead gives 3, and 3 shifted by six
      // plus 0x29 is 0xe9.
      cp = (cp << 6) | (p[i + k] & 0x3fu);
    }
    // Rejects overlong forms, values past the end of Unicode, surrogates and the control
    // characters from 0x80 to 0x9f. For example e0 80 80 decodes to 0, which is below its least
    // value 0x800.
    if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) || (cp >= 0x80 && cp < 0xa0)) return i;
    i += more + 1;
  }
  return std::nullopt;
}

}  // namespace

// The object's own widget answers before its children are searched, so an input field gives its
// text and not that of a label inside it. The children follow depth first, hidden ones included.
// An empty text is still a result; none means that no such widget was found.
std::optional<std::string> TextOf(const SceneObject& object) {
  if (auto* l = object.FindComponent<Label>()) return l->text;
  if (auto* f = object.FindComponent<InputField>()) return f->text();
  if (auto* d = object.FindComponent<Dropdown>()) return d->captionText();
  for (SceneObject* child : object.transform().children())
    if (auto t = TextOf(*child)) return t;
  return std::nullopt;
}

// Every handler gets the runner and its line (whose arguments the parser has counted) and
// returns whether the runner may go on to the next line in this frame.
struct ScriptRunner::Commands {
  using Handler = bool (*)(ScriptRunner& r, const Line& line);
  struct Syntax {
    const char* command;
    // Counted without the command word itself. Handlers read words[1] to words[minArgs] unchecked
    // on the strength of the parser's count.
    std::size_t minArgs, maxArgs;
    const char* usage;
    Handler run;
  };

  static const Syntax* Find(const std::string& command);

  // ---- Shared steps

  static Input& InputOf(ScriptRunner& r) { return r.device_.Subsystem<Input>(); }
  // Waits and timeouts count the frames' time as a player's clock would: game time while the
  // game runs, and on while it is paused or a settled level has stopped it.
  static double Now(const ScriptRunner& r) { return r.device_.time().unscaledTime; }

  // Word `i` as a timeout in seconds, the default when it is missing; none (and the runner
  // failed) when it is not a number of seconds.
  static std::optional<double> Timeout(ScriptRunner& r, const Line& line, std::size_t i) {
    if (line.words.size() <= i) return kDefaultTimeout;
    auto v = Number(line.words[i]);
    if (!v || *v < 0) r.Fail(line, "bad timeout \"" + line.words[i] + "\"");
    return v;
  }
  // An input command lets one frame pass.
  static bool AfterInput(ScriptRunner& r) {
    // The command runs in one Step, the next Step only counts this down, and the one after that
    // runs the following line.
    r.framesToYield_ = 1;
    return false;
  }
  static bool Touch(ScriptRunner& r, const Line& line, SceneObject& o) {
    std::string why;
    if (!InputOf(r).Tap(o, &why)) return r.Fail(line, line.words[0] + " " + line.words[1] + ": " + why);
    return AfterInput(r);
  }

  // ---- Waiting

  static bool Wait(ScriptRunner& r, const Line& line) {
    auto s = Number(line.words[1]);
    if (!s || *s < 0) return r.Fail(line, "bad number of seconds \"" + line.words[1] + "\"");
    const double until = Now(r) + *s;
    // The condition alone is meant to end this wait. The deadline lies 1e9 seconds further on
    // because a Waiting needs one.
    r.waiting_ = Waiting{[&r, until] { return Now(r) >= until; }, until + 1e9, "wait"};
    return false;
  }
  static bool WaitScene(ScriptRunner& r, const Line& line) {
    auto t = Timeout(r, line, 2);
    if (!t) return false;
    // Copied because the condition is called in later steps, long after this handler has returned.
    const std::string scene = line.words[1];
    r.waiting_ = Waiting{[&r, scene] { return r.device_.scenes().activeSceneName() == scene; }, Now(r) + *t,
                         "wait-scene " + scene};
    return false;
  }
  static bool WaitActive(ScriptRunner& r, const Line& line) {
    auto t = Timeout(r, line, 2);
    if (!t) return false;
    const std::string path = line.words[1];
    r.waiting_ =
        Waiting{[&r, path] { return r.device_.world().Find(path) != nullptr; }, Now(r) + *t, "wait-active " + path};
    return false;
  }

  // ---- Widgets

  static bool Click(ScriptRunner& r, const Line& line) {
    const auto& w = line.words;
    SceneObject* o = r.Resolve(line, w[1], true);
    if (!o) return false;
    if (!o->FindComponent<Button>()) return r.Fail(line, "click " + w[1] + ": not a button");
    return Touch(r, line, *o);
  }
  static bool SetToggle(ScriptRunner& r, const Line& line) {
    const auto& w = line.words;
    SceneObject* o = r.Resolve(line, w[1], true);
    auto on = Boolean(w[2]);
    if (!o) return false;
    if (!on) return r.Fail(line, "toggle: say on or off");
    auto* t = o->FindComponent<Toggle>();
    if (!t) return r.Fail(line, "toggle " + w[1] + ": not a toggle");
    // A tap flips the toggle, so one that already has the wanted state is left alone, and the next
    // line can run in the same frame.
    if (t->isOn() == *on) return true;
    return Touch(r, line, *o);
  }
  static bool SetSlider(ScriptRunner& r, const Line& line) {
    const auto& w = line.words;
    Input& input = InputOf(r);
    SceneObject* o = r.Resolve(line, w[1], true);
    auto v = Number(w[2]);
    if (!o) return false;
    auto* s = o->FindComponent<Slider>();
    if (!s || !v) return r.Fail(line, !s ? "slider " + w[1] + ": not a slider" : "slider: bad value");
    std::string why = input.WhyUntouchable(*o);
    ScreenRect rect;
    if (!why.empty() || !ScreenRectOf(*o, &rect)) return r.Fail(line, "slider " + w[1] + ": " + why);
    // Turns the value into a point along the slider's width. For a range of 0 to 10 and a
    // rectangle from x = 100 to 300, the value 2.5 gives t = 0.25 and x = 150. An empty range
    // presses the left end, and values out of range press the nearer end.
    const float span = s->maxValue - s->minValue;
    const float t = span == 0 ? 0 : static_cast<float>((*v - s->minValue) / span);
    const Vector2 at{rect.xMin + rect.width() * std::clamp(t, 0.0f, 1.0f), rect.center().y};
    input.PointerDown(0, at);
    input.PointerUp(0, at);
    return AfterInput(r);
  }
  // The mouse wheel over a scrolling list (PATH names the list's window or anything in it):
  // UNITS down the list, up for negative ones.
  static bool Scroll(ScriptRunner& r, const Line& line) {
    const auto& w = line.words;
    SceneObject* o = r.Resolve(line, w[1], true);
    auto units = Number(w[2]);
    if (!o) return false;
    if (!units) return r.Fail(line, "scroll: bad number \"" + w[2] + "\"");
    ScrollingList* list = nullptr;
    // Climbs from the named object to the nearest list at or above it.
    for (Transform* t = &o->transform(); t && !list; t = t->parent()) list = t->sceneObject().FindComponent<ScrollingList>();
    if (!list) return r.Fail(line, "scroll " + w[1] + ": not in a scrolling list");
    const std::string why = InputOf(r).WhyUntouchable(list->sceneObject());
    if (!why.empty()) return r.Fail(line, "scroll " + w[1] + ": " + why);
    // The wheel counts notches with the opposite sign. For 120 units down at 40 units per notch it
    // turns by -3.
    InputOf(r).Wheel(*InputOf(r).TouchPoint(list->sceneObject()), static_cast<float>(-*units) / list->unitsPerNotch);
    return AfterInput(r);
  }
  static bool ChooseOption(ScriptRunner& r, const Line& line) {
    const auto& w = line.words;
    SceneObject* o = r.Resolve(line, w[1], true);
    auto v = Number(w[2]);
    if (!o) return false;
    auto* d = o->FindComponent<Dropdown>();
    // The option is chosen on the widget directly, without a tap, so whether a player could touch
    // it is asked separately here.
    std::string why = InputOf(r).WhyUntouchable(*o);
    if (!d) return r.Fail(line, "dropdown " + w[1] + ": not a dropdown");
    if (!why.empty()) return r.Fail(line, "dropdown " + w[1] + ": " + why);
    if (!v || !d->Choose(static_cast<int>(*v))) return r.Fail(line, "dropdown " + w[1] + ": no option " + w[2]);
    return AfterInput(r);
  }
  static bool Type(ScriptRunner& r, const Line& line) {
    const auto& w = line.words;
    SceneObject* o = r.Resolve(line, w[1], true);
    if (!o) return false;
    auto* f = o->FindComponent<InputField>();
    std::string why = InputOf(r).WhyUntouchable(*o);
    if (!f) return r.Fail(line, "type " + w[1] + ": not an input field");
    // The field gets the text only when it can be touched. An empty `why` after a failure
    // therefore means that the field itself refused it.
    if (!why.empty() || !f->Type(w[2]))
      return r.Fail(line, "type " + w[1] + ": " + (why.empty() ? "not accepting input" : why));
    return AfterInput(r);
  }

  // ---- Game-play controls

  static bool HoldJoystick(ScriptRunner& r, const Line& line) {
    auto x = Number(line.words[1]), y = Number(line.words[2]);
    // Values out of range are refused rather than clamped. Each axis is checked by itself, so 1 1
    // is accepted.
    if (!x || !y || *x < -1 || *x > 1 || *y < -1 || *y > 1) return r.Fail(line, "joystick: axes are -1..1");
    Joystick* j = r.device_.world().FindFirstInWorld<Joystick>();
    if (!j) return r.Fail(line, "joystick: none on screen");
    InputOf(r).HoldJoystick(*j, {static_cast<float>(*x), static_cast<float>(*y)});
    return AfterInput(r);
  }
  static bool Look(ScriptRunner& r, const Line& line) {
    auto dx = Number(line.words[1]), dy = Number(line.words[2]);
    if (!dx || !dy) return r.Fail(line, "look: bad numbers");
    SceneObject* area = nullptr;
    for (SceneObject* root : r.device_.world().RootObjects()) {
      // Searches without the inactive objects, so a hidden look area is passed over. The inner
      // break leaves just this loop, which is why `area` is tested again below.
      for (auto* c : root->FindComponentsBelow<Component>())
        if (dynamic_cast<LookArea*>(c)) {
          area = &c->sceneObject();
          break;
        }
      if (area) break;
    }
    if (!area) return r.Fail(line, "look: no look area on screen");
    Input& input = InputOf(r);
    auto at = input.TouchPoint(*area);
    if (!at) return r.Fail(line, "look: the look area is not on a canvas");
    // A different pointer from the 0 that the slider command uses, so the two do not share one
    // pointer's state.
    constexpr int kLookPointer = 2;
    const Vector2 to = *at + Vector2{static_cast<float>(*dx), static_cast<float>(*dy)};
    // A whole drag within one command: down at the area's touch point, moved by DX and DY, and
    // lifted there. The distance comes from the move, so lifting at the same point adds nothing.
    input.PointerDown(kLookPointer, *at);
    input.PointerMove(kLookPointer, to);
    input.PointerUp(kLookPointer, to);
    return AfterInput(r);
  }
  static bool Press(ScriptRunner& r, const Line& line) {
    SceneObject* o = r.Resolve(line, line.words[1], true);
    if (!o) return false;
    std::string why;
    if (!InputOf(r).Press(*o, &why)) return r.Fail(line, "press " + line.words[1] + ": " + why);
    return AfterInput(r);
  }
  static bool Release(ScriptRunner& r, const Line& line) {
    // Unlike press, this accepts a hidden object, so a control that disappeared while it was held
    // can still be let go.
    SceneObject* o = r.Resolve(line, line.words[1], false);
    if (!o) return false;
    InputOf(r).Release(*o);
    return AfterInput(r);
  }

  // ---- Checks and output

  static bool ExpectText(ScriptRunner& r, const Line& line) {
    const auto& w = line.words;
    SceneObject* o = r.Resolve(line, w[1], false);
    if (!o) return false;
    auto text = TextOf(*o);
    if (!text) return r.Fail(line, "expect-text " + w[1] + ": has no text");
    if (*text != w[2])
      return r.Fail(line, "expect-text " + w[1] + ": found \"" + *text + "\", expected \"" + w[2] + "\"");
    return true;
  }
  static bool ExpectActive(ScriptRunner& r, const Line& line) {
    const auto& w = line.words;
    auto want = Boolean(w[2]);
    if (!want) return r.Fail(line, "expect-active: say true or false");
    SceneObject* o = r.device_.world().FindAny(w[1]);
    // A missing object counts as not active: expecting false passes for it, while expecting true
    // fails with its own message.
    const bool active = o && o->activeInScene();
    if (!o && *want) return r.Fail(line, "expect-active " + w[1] + ": no such object");
    if (active != *want) return r.Fail(line, "expect-active " + w[1] + ": is " + (active ? "active" : "hidden"));
    return true;
  }
  static bool ExpectLog(ScriptRunner& r, const Line& line) {
    // Looks once and does not wait, so a line that is logged later needs a wait command before
    // this one.
    if (!r.device_.log().Contains(line.words[1])) return r.Fail(line, "expect-log: no line \"" + line.words[1] + "\"");
    return true;
  }
  static bool PrintTree(ScriptRunner& r, const Line& line) {
    if (line.words.size() > 1) {
      SceneObject* o = r.Resolve(line, line.words[1], false);
      if (!o) return false;
      r.Tree(*o, 0);
    } else {
      for (SceneObject* root : r.device_.world().RootObjects()) r.Tree(*root, 0);
    }
    return true;
  }
  static bool Screenshot(ScriptRunner& r, const Line& line) {
    // The picture of the frame drawn next; a headless run has none and goes on.
    std::string why;
    if (!r.device_.Subsystem<Rendering>().RequestScreenshot(line.words[1], &why))
      r.device_.log().Info("screenshot " + line.words[1] + " not taken: " + why);
    return true;
  }
  static bool Quit(ScriptRunner& r, const Line&) {
    r.device_.app().Quit();
    // Skips the remaining lines. Step then finds nothing left to run and nothing to wait for, and
    // reports Finished in the same call.
    r.next_ = r.lines_.size();
    return false;
  }

  // The one list of commands, used by the parser and by Run. A new command needs a row here, with
  // minArgs covering each word its handler reads without checking.
  static constexpr Syntax kTable[] = {
      {"wait", 1, 1, "wait SECONDS", &Wait},
      {"wait-scene", 1, 2, "wait-scene NAME [TIMEOUT]", &WaitScene},
      {"wait-active", 1, 2, "wait-active PATH [TIMEOUT]", &WaitActive},
      {"click", 1, 1, "click PATH", &Click},
      {"toggle", 2, 2, "toggle PATH on|off", &SetToggle},
      {"slider", 2, 2, "slider PATH VALUE", &SetSlider},
      {"dropdown", 2, 2, "dropdown PATH INDEX", &ChooseOption},
      {"scroll", 2, 2, "scroll PATH UNITS", &Scroll},
      {"type", 2, 2, "type PATH TEXT", &Type},
      {"joystick", 2, 2, "joystick X Y", &HoldJoystick},
      {"look", 2, 2, "look DX DY", &Look},
      {"press", 1, 1, "press PATH", &Press},
      {"release", 1, 1, "release PATH", &Release},
      {"expect-text", 2, 2, "expect-text PATH TEXT", &ExpectText},
      {"expect-active", 2, 2, "expect-active PATH true|false", &ExpectActive},
      {"expect-log", 1, 1, "expect-log TEXT", &ExpectLog},
      {"tree", 0, 1, "tree [PATH]", &PrintTree},
      {"screenshot", 1, 1, "screenshot FILE", &Screenshot},
      {"quit", 0, 0, "quit", &Quit},
  };
};

const ScriptRunner::Commands::Syntax* ScriptRunner::Commands::Find(const std::string& command) {
  for (const Syntax& s : kTable)
    if (command == s.command) return &s;
  return nullptr;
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
    // Blank and comment lines are counted too, so the number in an error matches the line in the
    // script.
    ++number;
    // getline splits at the line feed alone, so text with CRLF line ends would otherwise keep a
    // carriage return in its last word.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    Line line{number, Words(raw)};
    if (line.words.empty()) continue;
    const Commands::Syntax* s = Commands::Find(line.words[0]);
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

// Returns false so that a handler can end with `return r.Fail(...)`, which also stops the loop in
// Step. The text has the form name:12: reason.
bool ScriptRunner::Fail(const Line& line, const std::string& why) {
  status_ = Status::Failed;
  error_ = name_ + ":" + std::to_string(line.number) + ": " + why;
  return false;
}

SceneObject* ScriptRunner::Resolve(const Line& line, const std::string& path, bool mustBeActive) {
  SceneObject* o = mustBeActive ? device_.world().Find(path) : device_.world().FindAny(path);
  // The second lookup, which counts hidden objects, runs just for the message: it tells a hidden
  // object from a path that leads nowhere.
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
    // The condition is asked before the deadline, so one that comes true in the very frame the
    // time runs out still counts as met.
    if (!waiting_->done()) {
      if (device_.time().unscaledTime >= waiting_->deadline) {
        // next_ has already moved past the waiting line, so the line to blame is the one before
        // it.
        Fail(lines_[next_ - 1], waiting_->what + ": timed out");
        return status_;
      }
      return status_;
    }
    waiting_.reset();
  }
  while (status_ == Status::Running && next_ < lines_.size()) {
    // Advanced before the command runs, because quit sets next_ itself and a timeout counts back
    // from it.
    const Line& line = lines_[next_++];
    if (!Run(line)) break;
  }
  // A wait or an input command on the last line still has to be served. After a final click,
  // framesToYield_ is 1: the next Step counts it down and the one after that finishes.
  if (status_ == Status::Running && next_ >= lines_.size() && !waiting_ && framesToYield_ == 0)
    status_ = Status::Finished;
  return status_;
}

bool ScriptRunner::Run(const Line& line) {
  device_.Subsystem<Input>();  // every command runs with the device's input in place
  const Commands::Syntax* s = Commands::Find(line.words[0]);
  return s ? s->run(*this, line) : true;  // the parser let only known commands through
}

void ScriptRunner::Tree(SceneObject& o, int depth) {
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += o.name();
  // Shows the object's own flag, so a child below a hidden parent is not marked unless it is
  // switched off itself.
  if (!o.activeFlag()) line += " (hidden)";
  if (auto* l = o.FindComponent<Label>()) line += " \"" + l->text + "\"";
  out_(line);
  // Two more spaces for each level, so a grandchild of the starting object is indented by four.
  for (SceneObject* child : o.transform().children()) Tree(*child, depth + 1);
}

}  // namespace brakmoor
