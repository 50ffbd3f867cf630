#include "pc/video/video.h"

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video/bios_data.h"
#include "pc/video/video_bios.h"

namespace pc {

namespace {

constexpr uint16_t kPageCells = uint16_t(kTextColumns) * kTextRows;
constexpr uint32_t kTextWindowBytes = uint32_t(kTextPages) * kTextPageBytes;

uint16_t DefaultShape(uint8_t mode) {
  return mode == kMonoTextMode ? kMonoCursorShape : kColourCursorShape;
}

}  // namespace

Video::Video(Machine& machine)
    : memory_(machine.memory()), profile_(ProfileFor(machine.config().video)) {
  for (const CardSpec& spec : profile_.cards) {
    auto adapter = std::make_unique<Adapter>(spec);
    adapter->ResetForText(DefaultShape(adapter->textMode()));
    ClearTextMemory(*adapter);
    machine.AttachPorts(adapter.get());
    adapters_.push_back(std::move(adapter));
  }
  if (!present()) return;
  if (profile_.bios == BiosLevel::Ega || profile_.bios == BiosLevel::Vga) {
    memory_.Write8(kBdaEgaInfo, profile_.egaInfo);
    memory_.Write8(kBdaEgaSwitches, profile_.egaSwitches);
  }
  SetMode(adapters_.front()->textMode());
}

Video::~Video() = default;

void Video::ClearTextMemory(const Adapter& adapter) {
  // The text window lies below 1 MiB, so it is one block of the machine's memory.
  uint8_t* text = memory_.Span(adapter.textBase(), kTextWindowBytes);
  for (uint32_t offset = 0; offset < kTextWindowBytes; offset += 2) {
    text[offset] = uint8_t(kBlankCell & 0xFF);
    text[offset + 1] = uint8_t(kBlankCell >> 8);
  }
}

void Video::HandleInt10(Regs& regs) {
  if (present()) CallVideoBios(*this, regs);
}

bool Video::SetMode(uint8_t mode) {
  uint8_t number = mode & ~kKeepMemoryBit;
  bool keep = (mode & kKeepMemoryBit) && profile_.bios != BiosLevel::System;
  size_t found = adapters_.size();
  for (size_t i = 0; i < adapters_.size(); ++i)
    if (adapters_[i]->textMode() == number) found = i;
  if (found == adapters_.size()) return false;

  active_ = found;
  Adapter& card = active();
  uint16_t shape = DefaultShape(number);
  card.ResetForText(shape);
  if (!keep) ClearTextMemory(card);

  memory_.Write8(kBdaVideoMode, number);
  memory_.Write16(kBdaColumns, kTextColumns);
  memory_.Write16(kBdaRegenLength, kTextPageBytes);
  memory_.Write16(kBdaPageStart, 0);
  for (uint8_t page = 0; page < kTextPages; ++page)
    memory_.Write16(kBdaCursorPositions + page * 2u, 0);
  memory_.Write16(kBdaCursorShape, shape);
  memory_.Write8(kBdaActivePage, 0);
  memory_.Write16(kBdaCrtcBase, card.crtcIndexPort());
  memory_.Write8(kBdaModeControl, kTextModeControl);
  if (number == kColourTextMode) memory_.Write8(kBdaPalette, kColourTextPalette);
  if (profile_.bios != BiosLevel::System) {
    memory_.Write8(kBdaRowsMinusOne, kTextRows - 1);
    memory_.Write16(kBdaCharHeight, card.spec().cellLines);
  }
  return true;
}

uint8_t Video::mode() const {
  return memory_.Read8(kBdaVideoMode);
}

uint8_t Video::columns() const {
  return uint8_t(memory_.Read16(kBdaColumns));
}

uint8_t Video::activePage() const {
  return memory_.Read8(kBdaActivePage);
}

void Video::SetCursorShape(uint16_t shape) {
  memory_.Write16(kBdaCursorShape, shape);
  active().SetCursorShape(uint8_t(shape >> 8), uint8_t(shape));
}

uint16_t Video::cursorShape() const {
  return memory_.Read16(kBdaCursorShape);
}

void Video::SetCursorPosition(uint8_t page, uint8_t row, uint8_t col) {
  page %= kTextPages;
  memory_.Write16(kBdaCursorPositions + page * 2u, uint16_t((row << 8) | col));
  if (page != activePage()) return;
  uint16_t cellOffset = uint16_t(memory_.Read16(kBdaPageStart) / 2);
  active().SetCursorAddress(uint16_t(cellOffset + row * columns() + col));
}

uint16_t Video::cursorPosition(uint8_t page) const {
  return memory_.Read16(kBdaCursorPositions + (page % kTextPages) * 2u);
}

uint16_t Video::ReadCell(uint8_t page) const {
  page %= kTextPages;
  uint16_t position = cursorPosition(page);
  uint32_t cell = uint32_t(position >> 8) * columns() + (position & 0xFF);
  uint32_t pageBase = active().textBase() + uint32_t(page) * memory_.Read16(kBdaRegenLength);
  return memory_.Read16(pageBase + cell * 2);
}

void Video::SetAttributeBlink(bool on) {
  active().SetAttributeBlink(on);
  uint8_t control = memory_.Read8(kBdaModeControl);
  memory_.Write8(kBdaModeControl,
                 uint8_t(on ? (control | kModeControlBlink) : (control & ~kModeControlBlink)));
}

uint8_t Video::egaInfo() const {
  return memory_.Read8(kBdaEgaInfo);
}

uint8_t Video::egaSwitches() const {
  return memory_.Read8(kBdaEgaSwitches);
}

DisplayState Video::Display() const {
  DisplayState state{};
  state.textBase = kColourTextBase;
  if (!present()) return state;
  const Adapter& card = active();
  state.present = true;
  state.textBase = card.textBase();
  state.monochrome = card.spec().monoDisplay;
  state.blinkEnabled = card.blinkEnabled();

  uint8_t start = card.crtc(kCrtcCursorStart);
  uint8_t end = card.crtc(kCrtcCursorEnd);
  state.cursorStart = start & kCursorLineMask;
  state.cursorEnd = end & kCursorLineMask;
  // On a 6845 bits 5-6 of the start register select the blink rate, 01b meaning no cursor; later
  // controllers have bit 5 alone as the off switch.
  bool switchedOff = card.is6845() ? (start & k6845CursorBlinkMask) == kCursorOffBit
                                   : (start & kCursorOffBit) != 0;
  uint16_t address = card.cursorAddress();
  bool onPage = address < kPageCells;
  state.cursorVisible = onPage && !switchedOff && state.cursorStart <= state.cursorEnd &&
                        state.cursorStart < card.spec().cellLines;
  if (onPage) {
    state.cursorRow = uint8_t(address / kTextColumns);
    state.cursorCol = uint8_t(address % kTextColumns);
  }
  return state;
}

}  // namespace pc
