#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace quil {

class CDefectDoc;

// The "&Attachments" page of the form: the current defect's attachment folder.
class CAttachementsDialog : public QWidget {
    Q_OBJECT
public:
    explicit CAttachementsDialog(CDefectDoc& doc, QWidget* parent = nullptr);
    // Shows the current defect's folder, or "Create" and the hint when it has none.
    void LoadPage();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool HasDefect() const;
    // Runs a command that may change the folder, then shows the folder as it is now.
    void RunAndReload(const std::function<void()>& command);
    void OnCreate();
    void OnAdd();
    void PasteImage();
    void OpenItem(const QModelIndex& index);
    void UpdatePasteEnabled();

    CDefectDoc& doc_;
    QPushButton* add_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* pasteImage_ = nullptr;
    QLabel* createHint_ = nullptr;
    QFileSystemModel* folderModel_ = nullptr;
    QTreeView* folderView_ = nullptr;
    // The folder the view was last pointed at.
    QString shownPath_;
};

} // namespace quil
