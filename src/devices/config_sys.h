// The CONFIG.SYS step of a graphics driver installation: the boot CONFIG.SYS (config.sys in the
// root of drive C:) must load the product's driver stub cgistub.sys instead of the GSS CGI
// drivers. The step is offered once per installation: it backs the file up as config.old in the
// destination directory, asks, and then rewrites the boot CONFIG.SYS (keeping a copy as
// config.new) or leaves it alone and writes a rewritten sample, config.new, instead.
#pragma once

#include <cstdint>

constexpr const char* kBootDrive = "C:";
constexpr const char* kBootConfigName = "config.sys";
constexpr const char* kConfigBackupName = "config.old";
constexpr const char* kConfigSampleName = "config.new";
constexpr const char* kCgiStubName = "cgistub.sys";
// Lines are read in pieces of this many characters.
constexpr int kConfigSysPieceLength = 79;

// Runs the step unless it has been dealt with (ConfigSysHandled) or is not needed; always 0.
// With the user's consent the boot CONFIG.SYS is rewritten only when config.old holds its exact
// bytes; a backup that could not be made is fatal, the boot file unchanged.
int16_t ConfigSysStep();
// 0 when the step is needed: no config.new in the destination directory yet, and a boot
// CONFIG.SYS with a line that loads gsscgi.sys, gssvdi.sys or vdi.sys. Else 1.
int16_t ConfigSysCheck();
// Rewrites drive + dir + file: every line in lower case, those loading a GSS CGI driver dropped
// and, when there were any, one line loading cgistub.sys from the destination directory added at
// the end. Sets ConfigSysModified. Every failure is fatal; the file is only ever replaced by a
// complete new copy.
void ModConfigSys(const char* drive, const char* dir, const char* file);
// Copies the boot CONFIG.SYS, when there is one, to name in the destination directory.
void BackupConfigSys(const char* name);
