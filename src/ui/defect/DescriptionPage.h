#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QTextEdit;

namespace quil {

struct DefectRecord;
struct LookupLists;

// The "&Summary" page of the form: what the defect is and where it was found.
class CDescriptionPage : public QWidget {
    Q_OBJECT
public:
    explicit CDescriptionPage(QWidget* parent = nullptr);

    void LoadPage(const DefectRecord& record, const LookupLists& lists);
    // Writes the page into the record; returns the field whose text is no whole number, and
    // then writes nothing, or nullptr.
    QLineEdit* SavePage(DefectRecord& record);

signals:
    // Any control changed, loading included; the form ignores what it causes itself.
    void changed();

private:
    QComboBox* severity_;
    QComboBox* component_;
    QLineEdit* foundVersion_;
    QLineEdit* foundBuild_;
    QTextEdit* description_;
};

} // namespace quil
