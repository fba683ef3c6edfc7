#pragma once

#include <QDialog>
#include <QHash>
#include <QSize>

class QAction;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace quil {

// The user guide in a window of its own, beside the main window: the Markdown text that ships
// inside the program, with its contents at the side, Back and Forward through the sections visited,
// a field that finds words in the text, and pictures no wider than the window.
class CHelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);
    // Goes to the section with this heading, as a click in the contents does; an empty or unknown
    // heading shows the start.
    void ShowSection(const QString& heading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the reader is: the section last gone to and how far the text is scrolled.
    struct Place {
        QString anchor;
        int scrolled = 0;
    };

    // Names each heading as a place to go to, and lists it in the contents.
    void IndexHeadings();
    // Shows the section and remembers where the reader came from.
    void GoTo(const QString& anchor);
    Place Here() const;
    // Back or Forward: the place leaves one list for the other.
    void Retrace(QList<Place>& from, QList<Place>& to);
    void UpdateHistoryButtons();
    // Marks the section in the contents.
    void ShowInContents(const QString& anchor);
    void FindNext();
    // Fits every picture into the width the text has now, never wider than it was made.
    void FitPictures();

    QTreeWidget* contents_;
    QTextBrowser* browser_;
    QAction* back_;
    QAction* forward_;
    QLineEdit* find_;
    QLabel* notFound_;
    // Each heading's text and the anchor it got, in the order of the text.
    QList<std::pair<QString, QString>> headings_;
    QHash<QString, QTreeWidgetItem*> itemOfAnchor_;
    QHash<QString, QSize> pictureSizes_;
    QString shownAnchor_;
    // The places Back returns to, the last one last, and those Forward returns to.
    QList<Place> visited_;
    QList<Place> retraced_;
};

// Shows the user guide at the section (the start for an empty one) in the one guide window of the
// program, made the first time beside the given window.
void ShowUserGuide(QWidget* parent, const QString& section);

} // namespace quil
