// The keyboard through the BIOS, a one-key push-back, the input event that dialog loops poll,
// and the speaker.
#pragma once

#include <cstdint>

#include "screen/key_codes.h"

// Event flag bit 0: the event is a key. No other kind of event exists.
constexpr uint32_t kEventKey = 0x00000001;
// GetEvent's kinds: bit 0 asks for keyboard events.
constexpr uint16_t kEventKindKeyboard = 0x0001;
constexpr uint16_t kEventKindsAll = 0x0003;

// The next BIOS key word (scan code high, ASCII low), the push-back slot first; waits for a key.
uint16_t GetKey();
// The push-back slot's value if it holds one, else 1 when the BIOS has a key waiting and 0 when
// not. Never takes a key.
uint16_t KeyReady();
// Puts key into the push-back slot and returns it; -1, storing nothing, when the slot is full.
int UngetKey(uint16_t key);
// The push-back slot's value if any, else one character from DOS direct console input (waits,
// no echo, no Ctrl-C check); an extended key comes as 0 and then its scan code.
uint16_t GetKeyDos();

// Takes one waiting event of the asked kinds into the current event without waiting: 1 when an
// event was taken, 0 when none was waiting. A pushed-back event comes first.
int GetEvent(uint16_t kinds);
int PollEvent();
// Saves the current event for the next GetEvent (overwriting any saved one) and clears it.
void PushBackEvent();
uint32_t GetEventFlags();
KeyCode GetEventKey();
// The BIOS scan code of the current key event; 0 for a key from the push-back slot.
uint8_t GetEventScanCode();
// Makes the current event carry key code; a code other than 0 also marks it as a key event.
void SetEventKey(KeyCode code);

// Sounds the speaker at frequency Hz for duration loop units (about 10 ms each on the original
// PC; 0 means 65536). Frequencies below 33 Hz make no sound.
void Tone(uint16_t frequency, uint16_t duration);
