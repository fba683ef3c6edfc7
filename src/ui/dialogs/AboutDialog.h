#pragma once

#include <QDialog>

class QLabel;

namespace quil {

// The About box: program icon, version, web address and two memory figures that are filled
// afresh each time the box is shown.
class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* memoryInUse_;
    QLabel* memoryGrowth_;
};

} // namespace quil
