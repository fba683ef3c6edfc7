#pragma once

#include <QWidget>

class QToolButton;
class QComboBox;

namespace quil {

class CDefectDoc;

// The bar below the toolbar: the view and filter selectors and the "On" and "My defects"
// switches. The document owns their meaning; the bar shows its state and passes choices on.
class CMyDialogBar : public QWidget {
    Q_OBJECT
public:
    explicit CMyDialogBar(CDefectDoc& doc, QWidget* parent = nullptr);

private:
    void FillViews();
    void FillFilters();

    CDefectDoc& doc_;
    QComboBox* views_;
    QComboBox* filters_;
    QToolButton* filterOn_;
    QToolButton* myDefects_;
};

} // namespace quil
