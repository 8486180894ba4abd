#pragma once

#include "formats/KoExport.h"

// What Export, Export As and Export Copy As write, kept in the settings for
// every document and every run: the format chosen in the Export Format
// submenu (none chosen: the text frame format) and the frame rate of Export
// Options (0: the analysis hop when known, else 100 frames per second).
// Main thread only.
KoExportFormat KoExportFormatSetting();
void KoSetExportFormatSetting(KoExportFormat format);

double KoExportFrameRateSetting();
void KoSetExportFrameRateSetting(double framesPerSecond);
