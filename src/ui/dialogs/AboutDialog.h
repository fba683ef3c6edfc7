#pragma once

#include <QDialog>

class QLabel;

namespace quil {

// The About box: program icon, version, the team's homepage when one is set, and two memory
// figures that are filled afresh each time the box is shown.
class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(const QString& homepage, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* memoryInUse_;
    QLabel* memoryGrowth_;
};

} // namespace quil
