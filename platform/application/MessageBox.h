#pragma once

#include <QString>

namespace platform {

// The plain message box: modal, centred on the screen, titled with the
// application title, no icon, the text and one button "确定".
void ShowMessage(const QString& text);

} // namespace platform
