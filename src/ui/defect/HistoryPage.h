#pragma once

#include <QWidget>

class QLabel;
class QTextEdit;

namespace quil {

struct DefectRecord;

// The "&History" page of the form: the defect's dates and its history log, read only.
class CHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit CHistoryPage(QWidget* parent = nullptr);

    void LoadPage(const DefectRecord& record);

private:
    void ShowHistory(const QString& history);

    QLabel* opened_;
    QLabel* modified_;
    QLabel* closed_;
    QLabel* read_;
    QTextEdit* history_;
};

} // namespace quil
