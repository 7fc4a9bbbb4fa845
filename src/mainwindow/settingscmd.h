#pragma once
// "&Настройка" (F9): the settings window over the main window's graph settings.

namespace dovev {

class TForm4;

void RunSettingsCommand(TForm4& settings);

}  // namespace dovev
