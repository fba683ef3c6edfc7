#pragma once

#include <QWidget>

class QLineEdit;
class QTextEdit;

namespace quil {

struct DefectRecord;

// A build number as the record keeps it: a whole number, an empty field meaning 0. False,
// with the value untouched, for any other text.
bool ReadBuildNumber(const QLineEdit& field, qint32& value);

// The "&Details" page of the form: how the defect was fixed.
class CSolutionPage : public QWidget {
    Q_OBJECT
public:
    explicit CSolutionPage(QWidget* parent = nullptr);

    void LoadPage(const DefectRecord& record);
    // Writes the page into the record; returns the field whose text is no whole number, and
    // then writes nothing, or nullptr.
    QLineEdit* SavePage(DefectRecord& record);

signals:
    // Any control changed, loading included; the form ignores what it causes itself.
    void changed();

private:
    QLineEdit* foundVersion_;
    QLineEdit* foundBuild_;
    QLineEdit* fixedVersion_;
    QLineEdit* fixedBuild_;
    QTextEdit* comments_;
};

} // namespace quil
