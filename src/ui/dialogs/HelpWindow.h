#pragma once

#include <QDialog>

class QTextBrowser;

namespace quil {

// The user guide in a window of its own, beside the main window: the Markdown text that ships
// inside the program, opened at the section a command asks for.
class CHelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);
    // Scrolls to the section with this heading; an empty or unknown heading shows the start.
    void ShowSection(const QString& heading);

private:
    QTextBrowser* browser_;
};

// Shows the user guide at the section (the start for an empty one) in the one guide window of
// the program, made the first time beside the given window.
void ShowUserGuide(QWidget* parent, const QString& section);

} // namespace quil
