// How a choice group answers keys: moves along the neighbour links, Home and End, Enter, hot keys,
// Esc and the help key, and the loop that feeds it input events.
#include <cstdint>

#include "dialogs/choice_group.h"
#include "dialogs/choice_group_table.h"
#include "screen/input.h"

namespace {

enum class Direction { kUp, kDown, kLeft, kRight };

int16_t LinkOf(const Choice& c, Direction d) {
  switch (d) {
    case Direction::kUp:
      return c.up;
    case Direction::kDown:
      return c.down;
    case Direction::kLeft:
      return c.left;
    case Direction::kRight:
      break;
  }
  return c.right;
}

int16_t LeaveResult(Direction d) {
  switch (d) {
    case Direction::kUp:
      return kNavLeaveUp;
    case Direction::kDown:
      return kNavLeaveDown;
    case Direction::kLeft:
      return kNavLeaveLeft;
    case Direction::kRight:
      break;
  }
  return kNavLeaveRight;
}

void Refuse(uint16_t mode) {
  if ((mode & kModeSilent) == 0) ErrorBeep();
}

bool Available(ChoiceGroup& g, int16_t index) {
  const Choice* c = ChoiceAt(g, index);
  return c != nullptr && !IsUnavailable(*c);
}

// Where a move along direction d from the current choice ends, passing over unavailable choices.
// A walk that meets a refused link, or goes on longer than the group has choices (a ring of
// unavailable choices), is refused as a whole: it beeps and stays at the current choice. A way out
// met on the walk answers at once.
int16_t Walk(ChoiceGroup& g, Direction d, uint16_t mode, int16_t* target) {
  int16_t t = g.current;
  for (int steps = 0;; ++steps) {
    const int16_t link = LinkOf(g.choices[t], d);
    if (link == kLinkLeave) return LeaveResult(d);
    if (ChoiceAt(g, link) == nullptr || steps >= g.count) {
      Refuse(mode);
      t = g.current;
      break;
    }
    t = link;
    if (t == g.current || Available(g, t)) break;
  }
  *target = t;
  return kNavMoved;
}

// The first available choice from first towards last (step 1) or from last towards first (step
// -1); a group with none there refuses the key and stays.
int16_t Jump(ChoiceGroup& g, int step, uint16_t mode, int16_t* target) {
  const int16_t low = g.first < 0 ? 0 : g.first;
  const int16_t high = g.last >= g.count ? int16_t(g.count - 1) : g.last;
  for (int16_t t = step > 0 ? low : high; t >= low && t <= high; t = int16_t(t + step)) {
    if (Available(g, t)) {
      *target = t;
      return kNavMoved;
    }
  }
  Refuse(mode);
  *target = g.current;
  return kNavMoved;
}

int16_t HotKey(ChoiceGroup& g, uint8_t key, uint16_t mode) {
  for (int16_t i = 0; i < int16_t(g.count); ++i) {
    const Choice& c = g.choices[i];
    if (IsUnavailable(c)) continue;
    for (uint8_t stored : c.keys) {
      if (stored == 0) break;
      if (stored == key) {
        g.current = i;
        return kNavChosen;
      }
    }
  }
  Refuse(mode);
  return kNavNoMatch;
}

bool IsDirection(uint8_t key, Direction* d) {
  switch (key) {
    case kKeyUp:
      *d = Direction::kUp;
      return true;
    case kKeyDown:
      *d = Direction::kDown;
      return true;
    case kKeyLeft:
    case kKeyShiftTab:
      *d = Direction::kLeft;
      return true;
    case kKeyRight:
    case kKeyTab:
      *d = Direction::kRight;
      return true;
    default:
      return false;
  }
}

// Home (step 1) and End (step -1), plain or with Ctrl.
int JumpStep(uint8_t key) {
  switch (key) {
    case kKeyHome:
    case kKeyCtrlHome:
      return 1;
    case kKeyEnd:
    case kKeyCtrlEnd:
      return -1;
    default:
      return 0;
  }
}

// Every navigation result but a move and a made choice leaves the current choice as it was.
int16_t Navigate(int16_t number, ChoiceGroup& g, uint8_t key, uint16_t mode) {
  const bool hasCurrent = ChoiceAt(g, g.current) != nullptr;
  Direction d = Direction::kUp;
  const int step = JumpStep(key);
  if (step != 0 || IsDirection(key, &d)) {
    if (!hasCurrent) return kNavNotApplicable;
    int16_t target = g.current;
    const int16_t result = step != 0 ? Jump(g, step, mode, &target) : Walk(g, d, mode, &target);
    if (result != kNavMoved) return result;
    if (target == g.current && !Available(g, target)) return kNavNotApplicable;
    g.current = target;
    return kNavMoved;
  }
  switch (key) {
    case kKeyEnter:
      if (!hasCurrent) return kNavNotApplicable;
      return Available(g, g.current) ? kNavChosen : kNavNoMatch;
    case kKeyEsc:
      if (mode & kModeEscLeaves) return kNavLeave;
      break;
    case kKeyF1:
      if (HelpKeyHook hook = GetHelpKeyHook()) {
        if (mode & kModeNoDraw) return kNavNoMatch;
        return hook(kHelpFromChoiceGroup, number, g.current) != 0 ? kNavLeave : kNavNoMatch;
      }
      break;
    default:
      break;
  }
  return HotKey(g, key, mode);
}

}  // namespace

int16_t ChoiceGroupKey(int16_t group, KeyCode key, uint16_t mode) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  if (g == nullptr) return kNavNotApplicable;
  uint8_t k = uint8_t(key & 0xFF);
  if (k >= 'a' && k <= 'z') k = uint8_t(k - 'a' + 'A');

  const int16_t before = g->current;
  const int16_t result = Navigate(group, *g, k, mode);
  // Enter chooses without changing the current choice, so only moves and hot keys redraw.
  const bool changed = result == kNavMoved || (result == kNavChosen && k != kKeyEnter);
  if (changed && (mode & kModeNoDraw) == 0) {
    if (before != g->current && ChoiceAt(*g, before) != nullptr) ChoiceDraw(group, before, mode);
    ChoiceDraw(group, g->current, mode);
  }
  return result;
}

int16_t ChoiceGroupRun(int16_t group, uint16_t mode) {
  if (UsedChoiceGroup(group) == nullptr) return kNavNotApplicable;
  if ((mode & kModeNoDraw) == 0) ChoiceGroupDraw(group);
  for (;;) {
    if (PollEvent() == 0) continue;
    const KeyCode key = GetEventKey();
    if (key == 0) continue;
    const int16_t result = ChoiceGroupKey(group, key, uint16_t(mode & ~kModeNoDraw));
    if (result == kNavMoved) continue;
    if (result == kNavNoMatch && (mode & kModeReturnNoMatch) == 0) continue;
    return result;
  }
}
