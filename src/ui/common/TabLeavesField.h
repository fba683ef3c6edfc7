#pragma once

#include <QObject>

class QPlainTextEdit;
class QTextEdit;

namespace quil {

// Tab and Shift+Tab leave a multi-line text field as they leave every other control, so the
// keyboard gets past a description; Ctrl+Tab types the tab character instead.
class TabLeavesField : public QObject {
    Q_OBJECT
public:
    static void Install(QTextEdit& field);
    static void Install(QPlainTextEdit& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TabLeavesField(QObject* parent) : QObject(parent) {}
};

} // namespace quil
