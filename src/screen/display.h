// Display adapter detection, the meaning of the attribute blink bit, and access to text-mode video
// memory: the segment chosen from the BIOS video mode and the plain or snow-free routines that
// every screen writer moves cells with.
#pragma once

#include <cstdint>

#include "pc/interface/regs.h"

// AdapterCode: the detected video adapter.
constexpr uint8_t kAdapterNone = 0;
constexpr uint8_t kAdapterMda = 1;
constexpr uint8_t kAdapterCga = 2;
constexpr uint8_t kAdapterEga = 3;
constexpr uint8_t kAdapterMcga = 4;
constexpr uint8_t kAdapterVga = 5;
constexpr uint8_t kAdapterHgc = 6;
constexpr uint8_t kAdapterHgcPlus = 7;
constexpr uint8_t kAdapterInColor = 8;

// DisplayCode: the display attached to an adapter.
constexpr uint8_t kDisplayNone = 0;
constexpr uint8_t kDisplayMonochrome = 1;
constexpr uint8_t kDisplayCgaColour = 2;
constexpr uint8_t kDisplayEgaColour = 3;
constexpr uint8_t kDisplayPs2Mono = 4;
constexpr uint8_t kDisplayPs2Colour = 5;

struct DisplayPair {
  uint8_t adapter = kAdapterNone;
  uint8_t display = kDisplayNone;
  constexpr bool operator==(const DisplayPair&) const = default;
};

// What the PC has: the active adapter first, then the other one (or none).
struct DisplayDetection {
  DisplayPair primary;
  DisplayPair secondary;
};

// Probes the BIOS and the adapters' ports. Stores nothing; DetectDisplay keeps the result.
DisplayDetection DetectDisplays();

// The detected adapter. The first call (or the first after a detection that found nothing) runs
// the detection and stores the primary adapter and display; later calls return what is stored.
uint16_t DetectDisplay();
// The stored display of the primary adapter, detecting first when no adapter is stored.
uint16_t GetDisplayType();
// Returns the stored adapter code and, when code is not 0, stores code instead.
uint16_t SetAdapterCode(uint16_t code);

// Attribute bit 7 means blinking (on) or a bright background (!on), programmed the way the
// stored adapter needs. Does nothing in the monochrome text mode; an adapter code it does not
// know prints "Mode not supported".
void SetBlink(bool on);

// One-time set-up of screen access: snow-free routines when VSCREEN is "slow" (any case), and the
// video base from the BIOS video mode. Later calls, and later changes of mode or environment, have
// no effect.
void ScreenInit();
// Whether the video mode was the monochrome text mode at initialisation.
bool IsMonoMode();
// The far address of the first cell of the text screen.
pc::FarPtr VideoBase();
// The text screen's cells as a host pointer into machine memory.
uint8_t* VideoBasePointer();

// Moves byteCount bytes (byteCount / 2 cells) from src to dest, correctly for overlapping areas;
// returns dest. Either side may be video memory, other machine memory (see HostPointer) or a
// host buffer.
void* VideoCopy(void* dest, const void* src, uint16_t byteCount);
// Stores cell (character low, attribute high) into cellCount consecutive cells from dest upwards.
void VideoFill(void* dest, uint16_t cell, uint16_t cellCount);
