#include "installer/summary.h"

#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "pc/interface/video_bios.h"

namespace {

constexpr const char* kTitle = "Installation Summary";
constexpr uint8_t kLeft = 7;
constexpr uint8_t kWidth = 65;
// Rows besides one per hardcopy device; the dialog is centred a row above the screen's middle.
constexpr int16_t kFixedRows = 9;
constexpr int16_t kRaise = 1;
constexpr uint8_t kItemCapacity = 1;
// Texts besides one per hardcopy device.
constexpr int16_t kFixedTexts = 5;
constexpr uint16_t kDialogFlags = 0;
constexpr uint16_t kButtonFlags = 0;

constexpr const char* kOkButton = " OK ";
constexpr const char* kOkKeys = "oO\r";
constexpr uint8_t kOkColumn = 58;
constexpr int16_t kOkRowsFromBottom = 3;

struct SummaryText {
  uint8_t column, row;
  const char* text;
};
constexpr const char* kPointingLabel = "Pointing Device:";
constexpr const char* kDisplayLabel = "Display:";
constexpr const char* kHardcopyLabel = "Hardcopy Devices:";
constexpr uint8_t kLabelColumn = 2;
constexpr uint8_t kPointingColumn = 19;
constexpr uint8_t kDisplayColumn = 11;
constexpr uint8_t kPointingRow = 2;
constexpr uint8_t kDisplayRow = 4;
constexpr uint8_t kHardcopyRow = 6;
constexpr uint8_t kHardcopyNameColumn = 4;
constexpr uint8_t kFirstHardcopyNameRow = 7;

}  // namespace

void ShowSummary() {
  const InstallData& data = GetInstallData();
  const int16_t height = int16_t(data.HardcopyCount + kFixedRows);
  const int16_t top = int16_t((pc::kTextRows - height) / 2 - kRaise);
  int16_t d = kNoDialog;
  DialogCreate(&d, kTitle, kLeft, uint8_t(top), uint8_t(height), kWidth, kItemCapacity,
               kInstallerDialogColour, nullptr, uint16_t(data.HardcopyCount + kFixedTexts),
               kDialogFlags);
  DialogAddButton(d, kOkButton, kOkColumn, uint8_t(height - kOkRowsFromBottom), DialogAcceptAction,
                  kButtonFlags);
  const SummaryText texts[kFixedTexts] = {
      {kLabelColumn, kPointingRow, kPointingLabel},
      {kPointingColumn, kPointingRow, data.PointingDeviceName},
      {kLabelColumn, kDisplayRow, kDisplayLabel},
      {kDisplayColumn, kDisplayRow, data.DisplayDeviceName},
      {kLabelColumn, kHardcopyRow, kHardcopyLabel},
  };
  uint16_t slot = 0;
  for (const SummaryText& t : texts) DialogSetText(d, slot++, t.column, t.row, t.text);
  for (int16_t i = 0; i < data.HardcopyCount; ++i)
    DialogSetText(d, slot++, kHardcopyNameColumn, uint8_t(kFirstHardcopyNameRow + i),
                  data.HardcopyNames[i]);
  DialogSetItemKeys(d, kOkButton, kOkKeys, nullptr, nullptr, nullptr, nullptr);
  DialogOpen(d, nullptr);
  DialogRun();
  DialogDestroy(d);
}
