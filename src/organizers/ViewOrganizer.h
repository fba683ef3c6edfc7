#pragma once

#include <QString>
#include <set>
#include <vector>

namespace quil {

namespace db {
class Session;
}

// A row of the organize views list: the view as it was read or last saved.
struct OrganizedView {
    qint32 id = 0;
    QString name;
    bool isPrivate = false;
};

// The organize views dialog without its window: the views the user may see, the two fields of
// the selected one, and copying, renaming, hiding and deleting them. View 1, the default view,
// can only be copied. Failures are thrown (contract checks, CHResult) with their operation
// contexts; the state stays usable afterwards.
class ViewOrganizer {
public:
    static constexpr qint32 kDefaultViewId = 1;

    ViewOrganizer(db::Session& session, qint32 loggedInId);

    // Fills the list and loads its first row.
    void Open();

    // Sorted by name, without regard to case.
    const std::vector<OrganizedView>& Rows() const { return rows_; }
    // The row loaded into the fields, -1 when none.
    int Selected() const { return selected_; }

    const QString& NameField() const { return name_; }
    bool PrivateField() const { return private_; }
    void SetNameField(const QString& name) { name_ = name; }
    void SetPrivateField(bool on) { private_ = on; }
    // The name field, "Private", "&Delete" and "&Save" take input only for a loaded row other
    // than the default view.
    bool FieldsEnabled() const;

    // A row gains the focus: it becomes the selected one and fills the fields.
    void LoadRow(int row);
    // A row loses the focus, or is saved by "&Save" or "&Exit": its fields are stored when they
    // differ from the row. Making a public view private asks first; No restores the fields.
    void SaveRow(int row);
    // Another row gains the focus: the selected row is saved first; when that fails it stays
    // the selected one, with what was typed.
    void SelectRow(int row);
    // "&Save" and "&Exit": saves the selected row, if any.
    void SaveSelected();
    // A private copy named "*" + the name field, with the source's columns, in one
    // transaction retried through RunInTransaction; then the list is read again with its first
    // row loaded. Nothing happens without a selected row, or when the copy fails.
    void Copy();
    // Asks, then deletes the selected view's columns and the view in one transaction, retried
    // through RunInTransaction; then the list is read again with its first row loaded. When it
    // fails, nothing is deleted.
    void Delete();

    // What the dialog did to which views, for the document afterwards.
    const std::set<qint32>& ChangedViews() const { return changed_; }
    const std::set<qint32>& DeletedViews() const { return deleted_; }

private:
    void Refill();
    bool ViewIsVisible(qint32 viewId);

    db::Session& session_;
    qint32 loggedInId_;
    std::vector<OrganizedView> rows_;
    int selected_ = -1;
    QString name_;
    bool private_ = false;
    std::set<qint32> changed_;
    std::set<qint32> deleted_;
};

} // namespace quil
