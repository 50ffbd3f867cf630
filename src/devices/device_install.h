// Installing a device driver of one kind (pointing device, display, hardcopy device): the user
// picks a device from the installation data's list, its driver files (or configuration file
// sections) are copied from the distribution diskettes, a graphics driver is registered in cgi.cfg
// and the CONFIG.SYS step runs, the device's settings go into the product's configuration file,
// and one message box reports the outcome. An installed device is recorded for the completion
// file.
#pragma once

#include <cstdint>
#include <string>

struct DeviceEntry;

// The configuration file section every device setting is written to, and the sections a driver
// installation removes.
constexpr const char* kEnvironmentSection = "Environment";
constexpr const char* kDevicesSection = "devices";
constexpr const char* kPortsSection = "ports";

// Configuration file keys, the "=" included.
constexpr const char* kPointingDriverKey = "vkgrin=";
constexpr const char* kDisplayDriverKey = "display=";

// A device's DriverType containing this uses the graphics driver; exactly this marks a pointing
// device on a serial port. A device whose Files is kNoDriverFiles (any case) needs no file.
constexpr const char* kCgiDriverType = "cgi";
constexpr const char* kSerialDriverType = "port";
constexpr const char* kNoDriverFiles = "NUL";

// The main menu item that installs hardcopy device drivers, which the report of a hardcopy
// installation names.
constexpr const char* kHardcopyTaskName = "Install Hardcopy Device Driver";

// The index into DisplayMap of the detected video hardware: the adapter code (0 none, 1 MDA ...
// 8 InColor), except that an EGA with a monochrome display gives 9 and one with a CGA-type colour
// display 10.
int16_t DisplayMapIndex();

// The driver base name of a device: its DestFiles (or Files, when it has none) up to the first
// "+" and the first ".".
std::string DriverBaseName(const DeviceEntry& entry);
// The product's configuration file: IniFileName in the destination directory.
std::string IniFilePath();

// Lets the user pick a device of kind and installs it; reports the result in a message box and
// returns it: 0 installed (and recorded with UpdateCompleted), 1 or 6 a file error or a missing
// distribution file, 5 cancelled, 7 Esc during a copy, 9 no configuration file, 10 disk full.
int16_t InstallDeviceType(int16_t kind);

// Sets key + the device's driver base name in section of the configuration file; the
// ReplaceAddIniLine result.
int16_t WriteDriverEntry(const DeviceEntry& entry, const char* key, const char* section);
// For a graphics driver: registers it in cgi.cfg and then runs the CONFIG.SYS step; the
// AddCgiDriverLine result. Any other device needs neither: 0.
int16_t CgiDeviceSetup(const DeviceEntry& entry);
// Removes the "devices" and then the "ports" section from the configuration file; the first
// result that is not 0, else 0.
int16_t RemoveDeviceSections();
