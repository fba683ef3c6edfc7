#pragma once

#include <QString>

class QWidget;

namespace quil {

// F1 in the window opens the user guide at the section about it. A dialog that waits for an
// answer blocks every other window, so there the guide opens as a window of the dialog's own.
void AddHelpKey(QWidget& window, const QString& section);

} // namespace quil
