#include "devices/device_setup.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "copying/copy_task_names.h"
#include "copying/file_copier.h"
#include "crt/format.h"
#include "devices/config_file_editor.h"
#include "devices/device_install.h"
#include "installer/data_file_reader_text.h"
#include "installer/install_data.h"
#include "installer/installer_utils.h"
#include "installer/menu_prompt.h"
#include "installer/text_prompt.h"

namespace {

constexpr const char* kAreaTitle = "Active Area Dimensions";
constexpr const char* kAreaNeedsLine = "%s needs to know the dimensions of the";
constexpr const char* kWidthQuestion = "What is the width (in inches) of this active area?";
constexpr const char* kHeightQuestion = "What is the height (in inches) of this active area?";
constexpr const char* kWidthLabel = "X Dimension (inches):";
constexpr const char* kHeightLabel = "Y Dimension (inches):";
constexpr const char* kDimensionCharacters = "0123456789.";

constexpr const char* kPortHeader[] = {"Select the com port you wish to use",
                                       "for your pointing device.", nullptr};
constexpr const char* kPorts[] = {"COM1", "COM2", "COM3", "COM4", nullptr};
constexpr const char* kBaudHeader[] = {"Select the appropriate baud rate",
                                       "for your pointing device.", nullptr};
constexpr const char* kBaudRates[] = {"9600", "4800", "2400", "1200", "600", "300", "110", nullptr};
// Ports are written as their number, counted from 1.
constexpr int16_t kFirstPortNumber = 1;

int16_t SetEnvironmentEntry(const char* key, const std::string& line) {
  return ReplaceAddIniLine(IniFilePath().c_str(), key, kEnvironmentSection, line.c_str());
}

}  // namespace

int16_t PointingDeviceSetup(const DeviceEntry& entry) {
  int16_t result = WriteDriverEntry(entry, kPointingDriverKey, kEnvironmentSection);
  if (SameName(entry.Files, kNoDriverFiles)) return result;
  if (result == kEditDone) result = ActiveAreaSetup();
  if (result == kEditDone && entry.DriverType == kSerialDriverType) result = SerialPortSetup();
  return result;
}

int16_t ActiveAreaSetup() {
  const std::string needsLine = crt::Format(kAreaNeedsLine, GetInstallData().ProgramName);
  const char* lines[] = {needsLine.c_str(),
                         "active area of your pointing device.  For a mouse, this corresponds",
                         "to the distance the mouse must be moved to traverse the screen.",
                         " ",
                         kWidthQuestion,
                         nullptr};
  constexpr size_t kQuestionLine = 4;

  char width[kDimensionWidth + 1];
  char height[kDimensionWidth + 1];
  CopyBounded(width, kDefaultDimension);
  CopyBounded(height, kDefaultDimension);
  if (!TextPrompt(kAreaTitle, lines, kDimensionWidth, kWidthLabel, width, DimensionValidator))
    return kCopyCancelled;
  lines[kQuestionLine] = kHeightQuestion;
  if (!TextPrompt(kAreaTitle, lines, kDimensionWidth, kHeightLabel, height, DimensionValidator))
    return kCopyCancelled;

  int16_t result =
      SetEnvironmentEntry(kActiveAreaWidthKey, std::string(kActiveAreaWidthKey) + width);
  if (result == kEditDone)
    result = SetEnvironmentEntry(kActiveAreaHeightKey, std::string(kActiveAreaHeightKey) + height);
  return result;
}

int16_t DimensionValidator(char* text) {
  TrimRight(text);
  // strtod reads the longest number at the start, so "1.2.3" counts as 1.2; signs, exponents
  // and blanks are kept out beforehand.
  const bool onlyDigitsAndPoints = std::strspn(text, kDimensionCharacters) == std::strlen(text);
  const double value = std::strtod(text, nullptr);
  if (onlyDigitsAndPoints && value >= kSmallestDimension && value <= kLargestDimension)
    return kValidatorAccept;

  const std::string refusal = crt::Format("\"%s\" is not a valid dimension.", text);
  const char* lines[] = {refusal.c_str(), "Please enter a number such as \"11.50\".", nullptr};
  ShowInfo(lines);
  return kValidatorRefuse;
}

int16_t SerialPortSetup() {
  const int16_t port = MenuPrompt("Port Number", kPortHeader, kPorts, 0, nullptr);
  if (port == kMenuLeft) return kCopyCancelled;
  const int16_t result = SetEnvironmentEntry(
      kSerialPortKey, crt::Format("%s%d", kSerialPortKey, port + kFirstPortNumber));
  if (result != kEditDone) return result;

  const int16_t baud = MenuPrompt("Baud Rate", kBaudHeader, kBaudRates, 0, nullptr);
  if (baud == kMenuLeft) return kCopyCancelled;
  return SetEnvironmentEntry(kBaudRateKey, std::string(kBaudRateKey) + kBaudRates[baud]);
}
