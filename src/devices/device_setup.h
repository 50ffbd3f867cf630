// The settings of a pointing device: the driver's name, the size of the device's active area in
// inches and, for a device on a serial port, the port and the baud rate, each an entry of the
// configuration file's Environment section.
#pragma once

#include <cstdint>

struct DeviceEntry;

constexpr const char* kActiveAreaWidthKey = "vkx=";
constexpr const char* kActiveAreaHeightKey = "vky=";
constexpr const char* kSerialPortKey = "vkgicom=";
constexpr const char* kBaudRateKey = "vkb=";

// Characters of an active area dimension, and the value both prompts start with.
constexpr int16_t kDimensionWidth = 5;
constexpr const char* kDefaultDimension = "6.00";
// The dimensions a device can have, in inches.
constexpr double kSmallestDimension = 0.01;
constexpr double kLargestDimension = 64.0;

// Writes the driver entry and, unless the device has no driver files, asks for the active area
// and (for a serial device) the port and baud rate. 0, 5 when the user left a question with Esc,
// or the configuration file editor's result.
int16_t PointingDeviceSetup(const DeviceEntry& entry);
// Asks for the width and the height of the active area and writes both; nothing is written when
// either question is left with Esc (5).
int16_t ActiveAreaSetup();
// A text prompt validator: trims the field and accepts (1) digits and points whose value lies
// from kSmallestDimension to kLargestDimension; anything else is refused (0) after a message box
// that names it.
int16_t DimensionValidator(char* text);
// Asks for the COM port and the baud rate, writing each as soon as it is chosen. 0, 5 for Esc at
// either menu, or the configuration file editor's result.
int16_t SerialPortSetup();
