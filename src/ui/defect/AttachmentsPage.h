#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace quil {

class CDefectDoc;
class UserPrompt;

// The "&Attachments" page of the form: the current defect's attachment folder.
class CAttachmentsPage : public QWidget {
    Q_OBJECT
public:
    CAttachmentsPage(CDefectDoc& doc, UserPrompt& prompt, QWidget* parent = nullptr);
    // Shows the current defect's folder, or "Create" and the hint when it has none, or where to
    // set the folder of a server database that has none.
    void LoadPage();
    // The picture on the clipboard as a new file in the folder: the frame's Paste command on
    // this page, and the "Paste image" button.
    bool CanPasteImage() const;
    void PasteImageFromClipboard();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool HasDefect() const;
    // Runs a command that may change the folder, then shows the folder as it is now.
    void RunAndReload(const std::function<void()>& command);
    void OnCreate();
    void OnAdd();
    void PasteImage();
    void OpenItem(const QModelIndex& index);
    void UpdatePasteEnabled();
    // The file view's own commands: its context menu and its keys.
    void AddFileCommands();
    void UpdateFileCommands();
    // The names of the selected items of the folder shown.
    QStringList SelectedNames() const;
    void OpenSelected();
    void OpenFolder();
    void RenameCurrent();
    bool RenameItem(const QModelIndex& index, const QString& newName);
    void TrashSelected();

    CDefectDoc& doc_;
    UserPrompt& prompt_;
    QPushButton* add_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* pasteImage_ = nullptr;
    QLabel* createHint_ = nullptr;
    // Where to set the folder, for a server database that has none.
    QLabel* noFolderHint_ = nullptr;
    QFileSystemModel* folderModel_ = nullptr;
    QTreeView* folderView_ = nullptr;
    QAction* open_ = nullptr;
    QAction* openFolder_ = nullptr;
    QAction* rename_ = nullptr;
    QAction* trash_ = nullptr;
    // The folder the view was last pointed at.
    QString shownPath_;
};

} // namespace quil
