#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QTimer;
class QToolButton;

namespace quil {

class CDefectDoc;

// The bar below the toolbar: the view and filter selectors, the "On" and "My defects"
// switches and the quick search (Ctrl+F). The document owns their meaning; the bar shows its
// state and passes choices on.
class CMyDialogBar : public QWidget {
    Q_OBJECT
public:
    explicit CMyDialogBar(CDefectDoc& doc, QWidget* parent = nullptr);

signals:
    // Enter or Down in the search made the first defect found current: the list takes the
    // keys from here on.
    void leftForList();

private:
    void FillViews();
    void FillFilters();
    // Runs the search typed, unless it is the one the list already shows.
    void Search();
    // Searches what is typed, then makes the first defect of the list current.
    void GoToFirstHit();
    bool eventFilter(QObject* watched, QEvent* event) override;

    CDefectDoc& doc_;
    QComboBox* views_;
    QComboBox* filters_;
    QToolButton* filterOn_;
    QToolButton* myDefects_;
    QLineEdit* search_;
    QTimer* searchPause_;
    QString searched_;
};

} // namespace quil
