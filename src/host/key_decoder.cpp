#include "host/key_decoder.h"

#include <optional>

#include "host/bios_keys.h"
#include "host/code_page_437.h"

namespace host {

namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kDelByte = 0x7F;
constexpr uint8_t kBackspaceByte = 0x08;
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastPrintable = 0x7E;
constexpr uint8_t kFirstHighCode = 0x80;
constexpr uint8_t kFirstFinal = 0x40;
constexpr uint8_t kLastFinal = 0x7E;
constexpr uint8_t kLastParameter = 0x3F;

constexpr char kCsiIntroducer = '[';
constexpr char kSs3Introducer = 'O';
constexpr char kLinuxFunctionIntroducer = '[';  // ESC [ [ A..E: F1-F5 of the Linux console
constexpr int kLinuxFunctionKeys = 5;
constexpr char kRxvtShiftFinal = '$';  // rxvt ends Shift- and Ctrl- forms of "~" keys
constexpr char kRxvtCtrlFinal = '^';   // with these instead of "~"
constexpr char kRxvtCtrlShiftFinal = '@';
constexpr int kNoParameter = -1;
constexpr int kHostKeyNumber = 24;  // ESC [ 24 ~ is F12
// Ctrl-D opens the picker too, where a drop-down terminal takes F12; no screen of the program
// reads it.
constexpr uint8_t kSecondHostKeyByte = 0x04;

using keys::EditKey;

struct CursorFinalKey {
  char final;
  EditKey key;
};
// "ESC [ A" and "ESC O A" and their kin: the arrows, Home and End.
constexpr CursorFinalKey kCursorFinals[] = {
    {'A', EditKey::Up},   {'B', EditKey::Down}, {'C', EditKey::Right},
    {'D', EditKey::Left}, {'H', EditKey::Home}, {'F', EditKey::End},
};

struct TildeEditKey {
  int number;
  EditKey key;
};
// "ESC [ n ~": the editing block as VT220-style terminals number it; rxvt gives Home and End as
// 7 and 8.
constexpr TildeEditKey kTildeEditKeys[] = {
    {1, EditKey::Home}, {2, EditKey::Ins},  {3, EditKey::Del},  {4, EditKey::End},
    {5, EditKey::PgUp}, {6, EditKey::PgDn}, {7, EditKey::Home}, {8, EditKey::End},
};
// "ESC [ n ~" for F1 to F10, with the gaps of the VT220's numbering.
constexpr int kTildeFunctionKeys[keys::kFunctionKeys] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};

std::optional<EditKey> CursorFinal(char final) {
  for (const CursorFinalKey& c : kCursorFinals)
    if (c.final == final) return c.key;
  return std::nullopt;
}

std::optional<TerminalKey> TildeKey(int number, uint8_t modifiers) {
  if (number == kHostKeyNumber) return TerminalKey::Host();
  for (const TildeEditKey& e : kTildeEditKeys)
    if (e.number == number) return TerminalKey::Bios(keys::EditKeyWord(e.key, modifiers));
  for (int n = 0; n < keys::kFunctionKeys; ++n)
    if (kTildeFunctionKeys[n] == number)
      return TerminalKey::Bios(keys::FunctionKeyWord(n + 1, modifiers));
  return std::nullopt;
}

// xterm's modifier parameter: 1 + a bit mask of Shift, Alt and Ctrl.
uint8_t ModifiersOf(int parameter) {
  if (parameter <= 1) return 0;
  return uint8_t((parameter - 1) & (keys::kShift | keys::kAlt | keys::kCtrl));
}

// "1;5" gives {1, 5}; an empty field is kNoParameter. Anything but digits and ';' (private
// markers, intermediates) is no key sequence: nullopt.
std::optional<std::vector<int>> Parameters(const std::string& text) {
  std::vector<int> values{kNoParameter};
  for (char c : text) {
    if (c == ';') {
      values.push_back(kNoParameter);
    } else if (c >= '0' && c <= '9') {
      int& v = values.back();
      v = (v == kNoParameter ? 0 : v) * 10 + (c - '0');
      if (v > 0xFFFF) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return values;
}

}  // namespace

std::vector<TerminalKey> KeyDecoder::Feed(std::string_view bytes) {
  std::vector<TerminalKey> out;
  for (char b : bytes) Byte(uint8_t(b), out);
  return out;
}

std::vector<TerminalKey> KeyDecoder::Timeout() {
  std::vector<TerminalKey> out;
  const bool bare = params_.empty() && !overlong_;
  switch (state_) {
    case State::Escape:
      out.push_back(TerminalKey::Bios(keys::kEsc));
      break;
    case State::AltEscape:
      break;  // Alt-Esc: the BIOS has no word for it
    case State::Csi:
      if (bare) EscapeThen(kCsiIntroducer, out);
      break;
    case State::Ss3:
      if (bare) EscapeThen(kSs3Introducer, out);
      break;
    default:
      break;
  }
  state_ = State::Ground;
  alt_ = false;
  utf8_.Reset();  // a character cut short is dropped
  return out;
}

void KeyDecoder::Byte(uint8_t b, std::vector<TerminalKey>& out) {
  switch (state_) {
    case State::Ground:
      Ground(b, out);
      break;
    case State::Escape:
    case State::AltEscape:
      Escape(b, out);
      break;
    case State::Csi:
    case State::Ss3:
      Sequence(b, out);
      break;
    case State::LinuxFunction: {
      // One printable byte ends the sequence; only A to E (F1-F5) are keys.
      state_ = State::Ground;
      const uint8_t alt = alt_ ? keys::kAlt : 0;
      alt_ = false;
      if (b >= 'A' && b < 'A' + kLinuxFunctionKeys)
        out.push_back(TerminalKey::Bios(keys::FunctionKeyWord(b - 'A' + 1, alt)));
      else if (b < kFirstPrintable || b > kLastPrintable)
        Byte(b, out);
      break;
    }
  }
}

void KeyDecoder::Ground(uint8_t b, std::vector<TerminalKey>& out) {
  const bool afterCr = afterCr_;
  afterCr_ = false;
  if (utf8_.pending() || b >= kFirstHighCode) {
    Utf8Decoder::Step step = utf8_.Feed(b);
    if (step.codePoint && *step.codePoint >= kFirstHighCode) {
      // Only characters beyond ASCII come this way; those code page 437 lacks are dropped.
      std::optional<uint8_t> code = UnicodeToCp437(*step.codePoint);
      if (code && *code >= kFirstHighCode)
        out.push_back(TerminalKey::Bios(*keys::CharacterKeyWord(*code)));
    }
    if (step.reprocess) Byte(b, out);
    return;
  }
  switch (b) {
    case kEscByte:
      state_ = State::Escape;
      alt_ = false;
      return;
    case kSecondHostKeyByte:
      out.push_back(TerminalKey::Host());
      return;
    case '\r':
      afterCr_ = true;
      out.push_back(TerminalKey::Bios(keys::kEnter));
      return;
    case '\n':
      if (!afterCr) out.push_back(TerminalKey::Bios(keys::kEnter));
      return;
    case kBackspaceByte:
    case kDelByte:
      out.push_back(TerminalKey::Bios(keys::kBackspace));
      return;
    case '\t':
      out.push_back(TerminalKey::Bios(keys::kTab));
      return;
    default:
      break;
  }
  if (b < kFirstPrintable) {
    std::optional<uint16_t> word = keys::CtrlSymbolKeyWord(b);
    if (!word) word = keys::CtrlLetterKeyWord(char('A' + b - 1));
    out.push_back(TerminalKey::Bios(*word));
    return;
  }
  out.push_back(TerminalKey::Bios(*keys::CharacterKeyWord(b)));
}

void KeyDecoder::Escape(uint8_t b, std::vector<TerminalKey>& out) {
  const bool afterAlt = state_ == State::AltEscape;
  state_ = State::Ground;
  params_.clear();
  overlong_ = false;
  alt_ = afterAlt;
  if (b == kCsiIntroducer) {
    state_ = State::Csi;
  } else if (b == kSs3Introducer) {
    state_ = State::Ss3;
  } else if (afterAlt) {
    // Alt-Esc, which has no BIOS word, and then a key of its own.
    alt_ = false;
    Ground(b, out);
  } else if (b == '\t') {
    out.push_back(TerminalKey::Bios(keys::kShiftTab));
  } else if (b == kEscByte) {
    // Esc twice: Alt-Esc, or the Alt form of the sequence that follows (rxvt's Alt-arrows).
    state_ = State::AltEscape;
  } else if (b >= kFirstPrintable && b <= kLastPrintable) {
    EscapeThen(char(b), out);
  } else {
    out.push_back(TerminalKey::Bios(keys::kEsc));
    Ground(b, out);
  }
}

void KeyDecoder::EscapeThen(char c, std::vector<TerminalKey>& out) {
  if (std::optional<uint16_t> alt = keys::AltKeyWord(c)) out.push_back(TerminalKey::Bios(*alt));
}

void KeyDecoder::Sequence(uint8_t b, std::vector<TerminalKey>& out) {
  const bool csi = state_ == State::Csi;
  if (csi && b == kLinuxFunctionIntroducer && params_.empty() && !overlong_) {
    state_ = State::LinuxFunction;
    return;
  }
  const bool final = (b >= kFirstFinal && b <= kLastFinal) || (csi && b == kRxvtShiftFinal);
  if (final) {
    Finish(char(b), out);
    return;
  }
  if (b >= kFirstPrintable && b <= kLastParameter) {
    if (params_.size() < kMaxSequence)
      params_ += char(b);
    else
      overlong_ = true;
    return;
  }
  // A control or non-ASCII byte breaks the sequence off: what was read is dropped and the byte
  // counts on its own.
  state_ = State::Ground;
  Byte(b, out);
}

void KeyDecoder::Finish(char final, std::vector<TerminalKey>& out) {
  const bool csi = state_ == State::Csi;
  state_ = State::Ground;
  const uint8_t alt = alt_ ? keys::kAlt : 0;
  alt_ = false;
  if (overlong_) return;
  std::optional<std::vector<int>> p = Parameters(params_);
  if (!p) return;
  // The modifier is the second parameter ("1;5D"), or the only one in the older forms ("5D",
  // SS3 "5P").
  const int modifierParameter = p->size() >= 2 ? (*p)[1] : (*p)[0];
  const uint8_t modifiers = ModifiersOf(modifierParameter) | alt;
  std::optional<TerminalKey> key;

  if (std::optional<EditKey> cursor = CursorFinal(final)) {
    key = TerminalKey::Bios(keys::EditKeyWord(*cursor, modifiers));
  } else if (final >= 'P' && final <= 'S') {
    key = TerminalKey::Bios(keys::FunctionKeyWord(final - 'P' + 1, modifiers));
  } else if (final >= 'a' && final <= 'd') {
    // rxvt: Shift-arrows after CSI, Ctrl-arrows after SS3, in the order of A-D.
    const char plain = char(final - 'a' + 'A');
    key = TerminalKey::Bios(
        keys::EditKeyWord(*CursorFinal(plain), (csi ? keys::kShift : keys::kCtrl) | alt));
  } else if (csi && final == 'Z') {
    key = TerminalKey::Bios(keys::kShiftTab);
  } else if (!csi && final == 'M') {
    key = TerminalKey::Bios(keys::kEnter);  // Enter on the numeric pad in application mode
  } else if (csi) {
    const int number = (*p)[0];
    switch (final) {
      case '~':
        key = TildeKey(number, ModifiersOf(p->size() >= 2 ? (*p)[1] : kNoParameter) | alt);
        break;
      case kRxvtCtrlFinal:
        key = TildeKey(number, keys::kCtrl | alt);
        break;
      case kRxvtShiftFinal:
        key = TildeKey(number, keys::kShift | alt);
        break;
      case kRxvtCtrlShiftFinal:
        key = TildeKey(number, keys::kCtrl | keys::kShift | alt);
        break;
      default:
        break;
    }
  }
  if (key) out.push_back(*key);
}

}  // namespace host
